/*
 * Drives the account forms and the profile screen as real widgets, with key presses and mouse
 * clicks, against a fake HTTP auth server and a secret store in memory. init() builds a fresh
 * server, secret store and UserStore for each test; open() then shows one form inside a Screen,
 * whose counters record the close and finish callbacks. A test scripts the server's answer, fills
 * the fields, triggers the action and waits with the QTRY macros, because answers come in through
 * the event loop. A test that needs a signed-in user puts a session into the secret store and
 * calls makeStore() again, since the session is read when a store starts. The last test saves
 * pictures of the screens in two palettes.
 */
#include "AccountTestSupport.h"
#include "FakeAuthServer.h"
#include "MemorySecretStore.h"
#include "support/DarkPalette.h"

#include "account/UserStore.h"
#include "account/views/LoginView.h"
#include "account/views/ProfileView.h"
#include "account/views/RegisterView.h"
#include "account/views/ResetPasswordView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using namespace AccountTest;

namespace {

// The query is part of the key: password sign-in and token refresh share one path and differ in
// grant_type, and profileFollowsStore() scripts both.
const char kSignInTarget[] = "POST /auth/v1/token?grant_type=password";

// One screen under test with counters for its two callbacks.
struct Screen {
    // Held by the common base class, so one set of helpers serves the three forms. ProfileView is
    // not opened through Screen; its tests build it directly.
    std::unique_ptr<AccountFormView> view;
    int closed = 0;
    int finished = 0;

    // Looks a child up by object name and type. The result is null when the form has no such
    // field, which type() accepts.
    QLineEdit *field(const char *name) const { return view->findChild<QLineEdit *>(name); }
    QLabel *errorLabel() const { return view->findChild<QLabel *>("errorLabel"); }
    QPushButton *button() const { return view->primaryButton(); }
};

} // namespace

// Qt Test runs the private slots in order, calling init() before and cleanup() after each one, and
// once per row where a slot of the same name ending in _data supplies rows.
class TestAccountViews : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeAuthServer> m_server;
    // Shared between the test and the stores built on it. It outlives a replaced m_store, which is
    // how a session put here reaches the next store.
    std::shared_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<UserStore> m_store;

    // A store whose stored session has been read.
    void makeStore()
    {
        // Replaces an earlier store. The server must be running by now, because its URL goes into
        // the configuration; the last value leaves the reset redirect unset.
        m_store = std::make_unique<UserStore>(AuthService::Config{m_server->url(), kAnonKey, std::nullopt}, m_secrets);
        // Read, and published when there was one.
        const bool stored = m_secrets->entry(kStorageKey).has_value();
        // Without an entry no user will appear, so the end of reading is enough. With one, the
        // user must have been published too, or a view built right after this could still see the
        // signed-out state. An entry that the client refuses would therefore run into the 10 s
        // limit.
        if (!QTest::qWaitFor([&] { return !m_store->auth().client()->isRestoring() && (!stored || m_store->user()); },
                             10000))
            qFatal("the stored session was not read in time");
    }

    // Shows the form named by kind and returns it once it has been given time to become active. A
    // kind other than "login" or "register" opens the reset form.
    std::unique_ptr<Screen> open(const QString &kind)
    {
        // Lives on the heap because the callbacks keep its raw address. Returning the unique_ptr
        // moves the pointer but not the Screen, so the counters stay where the callbacks expect
        // them.
        auto screen = std::make_unique<Screen>();
        Screen *s = screen.get();
        auto onClose = [s] { ++s->closed; };
        auto onFinished = [s] { ++s->finished; };
        if (kind == "login")
            screen->view = std::make_unique<LoginView>(m_store.get(), onClose, onFinished);
        else if (kind == "register")
            screen->view = std::make_unique<RegisterView>(m_store.get(), onClose, onFinished);
        else
            screen->view = std::make_unique<ResetPasswordView>(m_store.get(), onClose, onFinished);
        screen->view->show();
        // Keyboard focus and shortcuts need an active window, and the tests of Return and Escape
        // depend on both.
        QApplication::setActiveWindow(screen->view.get());
        if (!QTest::qWaitForWindowActive(screen->view.get()))
            qWarning("screen did not become active");
        return screen;
    }

    // Replaces the whole text in one step instead of typing keys. A null field is skipped, so data
    // rows can carry a value for a field that the form under test does not have.
    static void type(QLineEdit *field, const QString &text)
    {
        if (field)
            field->setText(text);
    }

private slots:
    // The server starts first because makeStore() needs its URL. If it cannot start, QVERIFY ends
    // init() and Qt Test does not run the test itself.
    void init()
    {
        m_server = std::make_unique<FakeAuthServer>();
        QVERIFY(m_server->start());
        m_secrets = std::make_shared<MemorySecretStore>();
        makeStore();
    }
    void cleanup()
    {
        // The store goes before the server, so its client does not outlive the address it talks
        // to. Resetting a server that a test has already dropped does nothing.
        m_store.reset();
        m_server.reset();
    }

    // ---- the three forms ----

    void enablement_data()
    {
        // Sign-in and registration need both e-mail and password, the reset form needs the e-mail
        // alone. A button without its input is drawn at opacity 0.6, an enabled one at 1.0.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("opacity");
        for (const char *kind : {"login", "register"}) {
            const QByteArray k(kind);
            QTest::newRow(k + ": all empty") << kind << "" << "" << "" << false << 0.6;
            QTest::newRow(k + ": no password") << kind << "a@b.c" << "" << "" << false << 0.6;
            QTest::newRow(k + ": no e-mail") << kind << "" << "pw" << "" << false << 0.6;
            // The texts are tested for being empty, not for being blank: a single space as e-mail
            // and two as password enable the button.
            QTest::newRow(k + ": spaces count") << kind << " " << "  " << "" << true << 1.0;
            QTest::newRow(k + ": filled") << kind << "a@b.c" << "pw" << "" << true << 1.0;
        }
        // The name is optional and does not stand in for the other two fields.
        QTest::newRow("register: name alone") << "register" << "" << "" << "Ann" << false << 0.6;
        QTest::newRow("reset: empty") << "reset" << "" << "" << "" << false << 0.6;
        QTest::newRow("reset: e-mail") << "reset" << "a@b.c" << "" << "" << true << 1.0;
    }
    void enablement()
    {
        QFETCH(QString, kind);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(double, opacity);
        auto screen = open(kind);
        type(screen->field("emailField"), email);
        type(screen->field("passwordField"), password);
        type(screen->field("nameField"), name);
        QCOMPARE(screen->button()->isEnabled(), enabled);
        // QCOMPARE compares doubles with a tolerance, so 0.6 need not match to the last bit.
        QCOMPARE(screen->view->primaryButtonOpacity(), opacity);
        // Filling fields must not start an action or bring up an error caption.
        QVERIFY(!screen->view->isShowingBusy());
        QVERIFY(screen->errorLabel()->isHidden());
    }

    void fieldsAsSpecified()
    {
        auto screen = open("register");
        QCOMPARE(screen->view->findChild<QLabel *>("titleLabel")->text(), QString("Register"));
        QCOMPARE(screen->view->findChild<QLabel *>("primaryButtonText")->text(), QString("Create account"));
        QCOMPARE(screen->field("emailField")->placeholderText(), QString("Email"));
        // Eight bullet characters, so the empty field already looks like a hidden password.
        QCOMPARE(screen->field("passwordField")->placeholderText(), QString(8, QChar(0x2022)));
        QCOMPARE(screen->field("passwordField")->echoMode(), QLineEdit::Password);
        QCOMPARE(screen->field("nameField")->placeholderText(), QString("Your name"));
        QCOMPARE(screen->view->findChild<QToolButton *>("closeButton")->toolTip(), QString("Close"));
        QVERIFY(screen->field("emailField")->text().isEmpty());
    }

    // Return in a field starts the action even with empty fields; the store's
    // error then shows in the caption and the screen stays.
    void returnWithEmptyFields_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("finishedCalls");
        QTest::newRow("login") << "login" << kSignInTarget << 0;
        QTest::newRow("register") << "register" << "POST /auth/v1/signup" << 0;
        // The reset form reports that it is finished after a failure as well, hence one call here
        // and none in the two rows above.
        QTest::newRow("reset") << "reset" << "POST /auth/v1/recover" << 1; // onDone in every case
    }
    void returnWithEmptyFields()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(int, finishedCalls);
        m_server->setResponse(target, 400, {{"msg", "missing email or phone"}});
        auto screen = open(kind);
        QLineEdit *email = screen->field("emailField");
        email->setFocus();
        // The press goes to the field while the button is disabled, so the request below can come
        // only from the field's own handling of Return.
        QVERIFY(!screen->button()->isEnabled());
        QTest::keyClick(email, Qt::Key_Return);
        QTRY_COMPARE(m_server->requests().size(), 1);
        // The empty e-mail is sent as an empty text, not left out; refusing it is the server's
        // job.
        QCOMPARE(m_server->requests().first().json()["email"], Json::Value(""));
        QTRY_COMPARE(screen->errorLabel()->text(), QString("missing email or phone"));
        QVERIFY(!screen->errorLabel()->isHidden());
        // Waits for the reset row's single call. For the rows that expect 0 this passes at once
        // and shows that nothing has finished by the time the error is visible.
        QTRY_COMPARE(screen->finished, finishedCalls);
        QVERIFY(!m_store->isBusy());
    }

    // Holds the server's answers back to look at the form while a sign-in is running, then
    // releases them and checks that it returns to normal.
    void busyState()
    {
        m_server->setResponse(kSignInTarget, 200, sessionJson("access-1", "refresh-1"));
        auto screen = open("login");
        type(screen->field("emailField"), "ann@example.com");
        type(screen->field("passwordField"), "pw");
        // Must come before the click; otherwise the answer could arrive and end the busy state
        // before it is checked.
        m_server->setHolding(true);
        QTest::mouseClick(screen->button(), Qt::LeftButton);
        // Checked without waiting: the click itself raises the busy state, before the request has
        // been answered.
        QVERIFY(m_store->isBusy());
        QVERIFY(!screen->button()->isEnabled());
        // The button is disabled here as with empty fields, yet stays at full opacity, because
        // busy has its own look and is not shown as missing input.
        QCOMPARE(screen->view->primaryButtonOpacity(), 1.0);
        QVERIFY(screen->view->isShowingBusy());

        // The disabled button ignores clicks; a field's Return still starts one.
        QTest::mouseClick(screen->button(), Qt::LeftButton);
        QTRY_COMPARE(m_server->heldCount(), 1);
        screen->field("passwordField")->setFocus();
        QTest::keyClick(screen->field("passwordField"), Qt::Key_Return);
        // One request from the first click and one from Return. The click on the disabled button
        // adds none.
        QTRY_COMPARE(m_server->heldCount(), 2);

        m_server->releaseAll();
        QTRY_VERIFY(!m_store->isBusy());
        QVERIFY(!screen->view->isShowingBusy());
        QVERIFY(screen->button()->isEnabled());
        // Each of the two sign-ins reports its own end, so overlapping actions give two calls.
        QTRY_COMPARE(screen->finished, 2);
    }

    // One Return press in a field starts the action once, not once for the
    // field and again for the button's shortcut. Shown with a store whose
    // actions end at once (no backend configured), so the button is enabled
    // again when the press reaches it.
    void oneReturnOneAction()
    {
        // Replaces the store from init(). An empty URL and key make each action fail without a
        // request, so there is no network delay to hide a second action.
        m_store = std::make_unique<UserStore>(AuthService::Config{QString(), QString(), std::nullopt}, m_secrets);
        auto screen = open("login");
        type(screen->field("emailField"), "ann@example.com");
        type(screen->field("passwordField"), "pw");
        // Created after the screen is open, so it counts the changes caused by the key press and
        // not those from opening.
        QSignalSpy busy(m_store.get(), &UserStore::isBusyChanged);
        screen->field("passwordField")->setFocus();
        QTest::keyClick(screen->field("passwordField"), Qt::Key_Return);
        QTRY_VERIFY(!screen->errorLabel()->isHidden());
        // A second action would need a moment to show up; without this wait the count below could
        // be taken too early. Two actions would give 4 signals instead of 2.
        QTest::qWait(50);
        QCOMPARE(busy.count(), 2); // raised and lowered once
        QVERIFY(screen->errorLabel()->text().startsWith("The account service is not configured"));
    }

    // Return outside the fields is the button's shortcut: on the sign-in and
    // registration screens only, and only while the button is enabled.
    void buttonReturnShortcut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("requests");
        QTest::newRow("login, filled") << "login" << true << 1;
        QTest::newRow("login, empty") << "login" << false << 0;
        QTest::newRow("register, filled") << "register" << true << 1;
        // The reset form sends nothing here although its button is enabled: it lacks the shortcut
        // that the other two forms have.
        QTest::newRow("reset, filled") << "reset" << true << 0;
    }
    void buttonReturnShortcut()
    {
        QFETCH(QString, kind);
        QFETCH(bool, filled);
        QFETCH(int, requests);
        // Each form gets a refusal as its answer, so a request that does go out ends in an
        // ordinary error whichever form is open.
        m_server->setResponse(kSignInTarget, 400, {{"msg", "no"}});
        m_server->setResponse("POST /auth/v1/signup", 400, {{"msg", "no"}});
        m_server->setResponse("POST /auth/v1/recover", 400, {{"msg", "no"}});
        auto screen = open(kind);
        if (filled) {
            type(screen->field("emailField"), "ann@example.com");
            type(screen->field("passwordField"), "pw");
        }
        // Takes the focus out of the text fields, whose own Return handling would otherwise start
        // the action and hide whether the shortcut works.
        screen->button()->setFocus();
        QTest::keyClick(screen->view.get(), Qt::Key_Return);
        // A fixed wait, because two rows expect no request. QTRY_COMPARE with 0 would pass before
        // a wrong request had time to arrive.
        QTest::qWait(100);
        QCOMPARE(m_server->requests().size(), requests);
    }

    // Runs both attempts on one open form, to show that a failure leaves it usable and that a
    // later success clears the error.
    void failedSignInThenSuccess()
    {
        m_server->setResponse(kSignInTarget, 400, {{"msg", "Invalid login credentials"}});
        auto screen = open("login");
        type(screen->field("emailField"), "ann@example.com");
        type(screen->field("passwordField"), "wrong");
        QTest::mouseClick(screen->button(), Qt::LeftButton);
        QTRY_COMPARE(screen->errorLabel()->text(), QString("Invalid login credentials"));
        QCOMPARE(screen->finished, 0);
        // Both texts survive the failure, so the user can correct the password without typing
        // everything again.
        QCOMPARE(screen->field("emailField")->text(), QString("ann@example.com"));
        QCOMPARE(screen->field("passwordField")->text(), QString("wrong"));

        // Replaces the refusal set for the same target; the next sign-in gets a session.
        m_server->setResponse(kSignInTarget, 200, sessionJson("access-1", "refresh-1"));
        type(screen->field("passwordField"), "right");
        QTest::mouseClick(screen->button(), Qt::LeftButton);
        QTRY_COMPARE(screen->finished, 1);
        QVERIFY(screen->errorLabel()->isHidden());
        QCOMPARE(m_server->requests().last().json()["password"], Json::Value("right"));
    }

    void registrationName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty: no name") << "" << "ann";
        QTest::newRow("spaces are a name") << "  " << "  ";
        QTest::newRow("name") << "Ann B" << "Ann B";
    }
    void registrationName()
    {
        QFETCH(QString, name);
        QFETCH(QString, sent);
        m_server->setResponse("POST /auth/v1/signup", 200, sessionJson("access-1", "refresh-1"));
        auto screen = open("register");
        type(screen->field("emailField"), "ann@example.com");
        type(screen->field("passwordField"), "pw");
        type(screen->field("nameField"), name);
        QTest::mouseClick(screen->button(), Qt::LeftButton);
        QTRY_COMPARE(screen->finished, 1);
        QCOMPARE(m_server->requests().first().json()["data"]["display_name"], Json::Value(sent.toStdString()));
    }

    void registrationNeedsConfirmation()
    {
        // A user without a session is the server's way of saying that the address must be
        // confirmed first. The form shows this as an error text and stays open.
        m_server->setResponse("POST /auth/v1/signup", 200, userJson(QString("new@example.com")));
        auto screen = open("register");
        type(screen->field("emailField"), "new@example.com");
        type(screen->field("passwordField"), "pw");
        QTest::mouseClick(screen->button(), Qt::LeftButton);
        QTRY_COMPARE(screen->errorLabel()->text(),
                     QString("Email confirmation required for new@example.com. Please check your inbox."));
        QCOMPARE(screen->finished, 0);
        QCOMPARE(screen->closed, 0);
    }

    // The form finishes even though the server failed. The reason is then read from the store,
    // which keeps it after the form has reported its end.
    void failedResetStillFinishes()
    {
        m_server->setResponse("POST /auth/v1/recover", 500, {{"msg", "Error sending recovery email"}});
        auto screen = open("reset");
        type(screen->field("emailField"), "ann@example.com");
        QTest::mouseClick(screen->button(), Qt::LeftButton);
        QTRY_COMPARE(screen->finished, 1);
        QCOMPARE(m_store->lastError(), std::optional<QString>("Error sending recovery email"));
    }

    // Closing never cancels: the store still finishes, and the screen's last
    // step still runs while the screen exists.
    void closeWhileBusy_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("Escape") << true;
    }
    void closeWhileBusy()
    {
        QFETCH(bool, escape);
        m_server->setResponse(kSignInTarget, 200, sessionJson("access-1", "refresh-1"));
        auto screen = open("login");
        type(screen->field("emailField"), "ann@example.com");
        type(screen->field("passwordField"), "pw");
        m_server->setHolding(true);
        QTest::mouseClick(screen->button(), Qt::LeftButton);
        // Makes sure the request is in flight before closing, so the test covers an action that
        // has really begun.
        QTRY_COMPARE(m_server->heldCount(), 1);
        if (escape) {
            // Escape is pressed inside a text field, where a user's focus normally is, and must
            // still reach the form's close handling.
            screen->field("emailField")->setFocus();
            QTest::keyClick(screen->field("emailField"), Qt::Key_Escape);
        } else {
            QTest::mouseClick(screen->view->findChild<QToolButton *>("closeButton"), Qt::LeftButton);
        }
        // The callback here only counts, so the form object stays alive after closing. That is why
        // its finish step can still be checked below.
        QCOMPARE(screen->closed, 1);
        m_server->releaseAll();
        QTRY_VERIFY(m_store->user());
        QTRY_COMPARE(screen->finished, 1);
    }

    // The caption shows the store's error as it is when the screen opens, as
    // plain text.
    void captionShowsStoreErrorAsText()
    {
        m_server->setResponse(kSignInTarget, 400, {{"msg", "<b>bad</b> & wrong"}});
        // Awaited before a form exists, so the error is already in the store when the form opens.
        // It comes from a sign-in but appears on the reset form, because the forms share the
        // store's error.
        await(m_store->signIn("a@b.c", "x"));
        auto screen = open("reset");
        QVERIFY(!screen->errorLabel()->isHidden());
        QCOMPARE(screen->errorLabel()->text(), QString("<b>bad</b> & wrong"));
        // text() returns the raw string whether or not markup is rendered, so the format has to be
        // checked separately.
        QCOMPARE(screen->errorLabel()->textFormat(), Qt::PlainText);
    }

    // ---- profile ----

    void profileSignedOut()
    {
        int closed = 0;
        ProfileView view(m_store.get(), [&] { ++closed; });
        view.show();
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *content = view.findChild<QStackedWidget *>("content");
        QCOMPARE(content->currentWidget()->objectName(), QString("signedOutPage"));
        QCOMPARE(view.findChild<QLabel *>("noticeLabel")->text(), QString("Please login to view profile."));
        QTest::mouseClick(view.findChild<QPushButton *>("closeTextButton"), Qt::LeftButton);
        QTest::mouseClick(view.findChild<QToolButton *>("closeButton"), Qt::LeftButton);
        QTest::keyClick(&view, Qt::Key_Escape);
        // One call each from the text button, the corner button and Escape, counted without
        // waiting because the callbacks run within the events.
        QCOMPARE(closed, 3);
    }

    void profileShowsUser_data()
    {
        QTest::addColumn<QByteArray>("metadata");
        QTest::addColumn<QString>("name");
        QTest::newRow("display name") << QByteArray(R"({"display_name":"Ann <i>B</i>"})") << "Ann <i>B</i>";
        // A missing name is shown as a dash, while a name that is present but empty is shown as it
        // is.
        QTest::newRow("no display name") << QByteArray("{}") << QString::fromUtf8("\u2014");
        QTest::newRow("empty display name") << QByteArray(R"({"display_name":""})") << "";
    }
    void profileShowsUser()
    {
        QFETCH(QByteArray, metadata);
        QFETCH(QString, name);
        // The document names the server it belongs to; a session for another project would be
        // refused. The store from init() has already done its reading, so a new one is built next.
        m_secrets->put(kStorageKey, storedSession(m_server->url(),
                                                  sessionJson("a", "r", 3600, userJson(QString("ann@example.com"),
                                                                                        Json::Value::parse(metadata.toStdString())))));
        makeStore();
        // The view is not shown: the right page and texts must be in place as soon as it is built.
        ProfileView view(m_store.get(), [] {});
        QCOMPARE(view.findChild<QStackedWidget *>("content")->currentWidget()->objectName(), QString("signedInPage"));
        QCOMPARE(view.findChild<QLabel *>("nameLabel")->text(), name);
        QCOMPARE(view.findChild<QLabel *>("nameLabel")->textFormat(), Qt::PlainText);
        QCOMPARE(view.findChild<QLabel *>("emailLabel")->text(), QString("ann@example.com"));
        QCOMPARE(view.findChild<QToolButton *>("logoutButton")->toolTip(), QString("Logout"));
    }

    void profileLogoutConfirmation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("cancel") << "cancelLogout" << false;
        QTest::newRow("logout") << "confirmLogout" << true;
    }
    void profileLogoutConfirmation()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signedOut);
        // The server is down: sign-out must work anyway.
        const QString deadUrl = m_server->url();
        m_secrets->put(kStorageKey, storedSession(deadUrl, sessionJson("a", "r")));
        // Must run before the server is dropped, as makeStore() takes the URL from m_server.
        // Restoring needs no network, so the session is there when the server goes.
        makeStore();
        m_server.reset();
        ProfileView view(m_store.get(), [] {});
        view.show();
        QVERIFY(!view.showLogoutConfirm());
        QTest::mouseClick(view.findChild<QToolButton *>("logoutButton"), Qt::LeftButton);
        // The box opens without blocking the test, which can then wait for it, read its text and
        // press its buttons.
        QTRY_VERIFY(view.showLogoutConfirm());
        QMessageBox *box = view.logoutConfirmation();
        QCOMPARE(box->text(), QString("Are you sure you want to logout?"));
        box->findChild<QPushButton *>(answer)->click();
        QTRY_VERIFY(!view.showLogoutConfirm());
        // After "confirmLogout" this waits for the user to go. After "cancelLogout" the user is
        // still there and it passes at once.
        QTRY_COMPARE(!m_store->user(), signedOut);
        // The request to the dead server still has to fail before the store is idle; the page is
        // checked after that.
        QTRY_VERIFY(!m_store->isBusy());
        QCOMPARE(view.findChild<QStackedWidget *>("content")->currentWidget()->objectName(),
                 QString(signedOut ? "signedOutPage" : "signedInPage"));
    }

    // The screen follows the store: an event without a session shows the notice,
    // a sign-in brings the card back.
    void profileFollowsStore()
    {
        m_secrets->put(kStorageKey, storedSession(m_server->url(), sessionJson("a", "r")));
        makeStore();
        ProfileView view(m_store.get(), [] {});
        auto *content = view.findChild<QStackedWidget *>("content");
        QCOMPARE(content->currentWidget()->objectName(), QString("signedInPage"));
        // A refresh token refused with status 400 ends the session, which is the event without a
        // session that the view has to follow.
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", 400, {{"msg", "Invalid Refresh Token"}});
        await(m_store->auth().client()->refreshSession());
        QTRY_COMPARE(content->currentWidget()->objectName(), QString("signedOutPage"));
        m_server->setResponse(kSignInTarget, 200, sessionJson("a2", "r2"));
        await(m_store->signIn("ann@example.com", "pw"));
        // Checked without waiting, unlike the page above: once the awaited sign-in has ended, the
        // view must already have changed.
        QCOMPARE(content->currentWidget()->objectName(), QString("signedInPage"));
    }

    // ---- pictures ----

    // Under the desktop's light palette and under a dark one.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void screenshots()
    {
        QFETCH(bool, dark);
        // The environment variable chooses the folder; without it the pictures go below the
        // system's temporary folder.
        const QString folder = qEnvironmentVariable("QUORVEL_SHOTS_DIR",
                                                    QDir::tempPath() + QStringLiteral("/quorvel-shots/account"));
        QVERIFY(QDir().mkpath(folder));
        // Kept by name, because QApplication deletes the old style object when another one is set.
        const QString savedStyle = QApplication::style()->name();
        const QPalette savedPalette = QApplication::palette();
        if (dark) {
            // Fusion draws from the palette, while a native style may take its colours from the
            // platform and ignore the dark one.
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(quorvel::test::darkPalette());
        }
        // Runs on each way out, including the early return of a failed QVERIFY, so the dark look
        // does not leak into the next row.
        const auto restore = qScopeGuard([&] {
            QApplication::setStyle(savedStyle);
            QApplication::setPalette(savedPalette);
        });
        // A failed QVERIFY in here returns from the lambda only: the test is marked as failed but
        // goes on to the next picture. In the dark row "login" is saved as login-dark.png.
        auto save = [&](QWidget &widget, const QString &name) {
            widget.show();
            QTest::qWait(30);
            const QString file = name + (dark ? QStringLiteral("-dark") : QString()) + QStringLiteral(".png");
            QVERIFY(widget.grab().save(folder + QLatin1Char('/') + file));
        };
        {
            auto login = open("login");
            login->view->resize(login->view->sizeHint());
            type(login->field("emailField"), "ann@example.com");
            type(login->field("passwordField"), "secret");
            save(*login->view, "login");
        }
        {
            // The pending confirmation gives an error caption without a failed request, so the
            // picture shows a long message.
            m_server->setResponse("POST /auth/v1/signup", 200, userJson(QString("new@example.com")));
            auto reg = open("register");
            reg->view->resize(reg->view->sizeHint());
            type(reg->field("emailField"), "new@example.com");
            type(reg->field("passwordField"), "secret");
            QTest::mouseClick(reg->button(), Qt::LeftButton);
            QTRY_VERIFY(!reg->errorLabel()->isHidden());
            save(*reg->view, "register-error");
        }
        {
            // Keeps the request open so that the picture catches the busy look. Holding is
            // switched off before the release, and the store must be idle before the form is
            // destroyed.
            m_server->setHolding(true);
            auto reset = open("reset");
            reset->view->resize(reset->view->sizeHint());
            type(reset->field("emailField"), "ann@example.com");
            QTest::mouseClick(reset->button(), Qt::LeftButton);
            save(*reset->view, "reset-busy");
            m_server->setHolding(false);
            m_server->releaseAll();
            QTRY_VERIFY(!m_store->isBusy());
        }
        m_secrets->put(kStorageKey, storedSession(m_server->url(), sessionJson("a", "r")));
        makeStore();
        {
            ProfileView profile(m_store.get(), [] {});
            profile.resize(460, 250);
            save(profile, "profile");
        }
        {
            // A separate store with its own empty secret store, so this picture shows the notice
            // while m_store remains signed in. It is declared before the view that points to it
            // and is therefore destroyed after it.
            UserStore signedOut(AuthService::Config{m_server->url(), kAnonKey, std::nullopt},
                                std::make_shared<MemorySecretStore>());
            ProfileView profile(&signedOut, [] {});
            profile.resize(460, 250);
            save(profile, "profile-signed-out");
        }
    }
};

// Creates a full QApplication, which widgets need. The moc output is included below because the
// class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestAccountViews)
#include "test_account_views.moc"
