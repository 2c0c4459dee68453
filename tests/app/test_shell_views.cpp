/*
 * Drives the main window through mouse clicks, key presses and direct state changes, and checks
 * the widgets the user would then see. Two loopback HTTP servers stand in for the account service
 * and the update feed; a test sets the answer they give, acts, and waits in the event loop until
 * the stores and views have followed. The stores, servers and window are members rebuilt by init()
 * before each test and each data row, so no test depends on another. Links go to a recording
 * callback instead of a browser. Some tests also save pictures under /tmp, which play no part in
 * the result.
 */
#include "LoopbackHttpServer.h"
#include "account/MemorySecretStore.h"
#include "support/DarkPalette.h"

#include "account/UserStore.h"
#include "store/ObjectStore.h"
#include "app/VersionStore.h"
#include "app/WebLinks.h"
#include "app/views/ContentView.h"
#include "app/views/MainWindow.h"
#include "app/views/SideMenuView.h"
#include "app/views/StartupFailure.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace quorvel;
using Screen = ContentView::AccountScreen;

namespace {

const QString kSite = QStringLiteral("https://quorvel.example");

// Builds the JSON body that the account server returns for a successful sign-in or sign-up. An
// empty displayName leaves the "display_name" key out altogether, while "user_metadata" is still
// present as an empty object; that is the case of an account without a name.
QByteArray sessionAnswer(const QString &email, const std::optional<QString> &displayName)
{
    QJsonObject metadata;
    if (displayName)
        metadata.insert(QStringLiteral("display_name"), *displayName);
    const QJsonObject user{{QStringLiteral("id"), QStringLiteral("6f1c2a4e-9a43-4f53-8a62-1f2d3c4b5a69")},
                           {QStringLiteral("aud"), QStringLiteral("authenticated")},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("user_metadata"), metadata}};
    // Both forms of the expiry agree: 3600 seconds from now, and the matching absolute time in
    // seconds since the epoch. It is computed at each call, so the session is an hour from expiry
    // whenever the test runs.
    const QJsonObject session{{QStringLiteral("access_token"), QStringLiteral("access-token")},
                              {QStringLiteral("refresh_token"), QStringLiteral("refresh-token")},
                              {QStringLiteral("token_type"), QStringLiteral("bearer")},
                              {QStringLiteral("expires_in"), 3600},
                              {QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + 3600},
                              {QStringLiteral("user"), user}};
    return QJsonDocument(session).toJson(QJsonDocument::Compact);
}

// The one widget named `name` that is shown on screen (several pages may hold
// a control of the same name).
template <class T>
T *shown(QWidget *root, const QString &name)
{
    // isVisible() is true only when the widget's ancestors are shown too, so a control on a hidden
    // page of a stack is passed over even though it is not hidden itself.
    for (T *widget : root->findChildren<T *>(name)) {
        if (widget->isVisible())
            return widget;
    }
    // Null means that no such control is on screen. Tests use this to prove absence, so a caller
    // that needs the widget must expect it to be visible.
    return nullptr;
}

// Collects the whole text of each visible, non-empty label. A contains() on the result therefore
// matches a complete label, not a part of one: "Up to date" is not found in a label that reads "Up
// to date now".
QStringList visibleTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// The update block the App section shows now.
QString shownPage(QWidget *menu)
{
    // Names are collected rather than returned at the first hit, so two pages shown at once give
    // "checkingPage,upToDatePage" and fail the comparison with a single name. All four pages must
    // exist in the menu, hidden or not, because the lookup result is used directly.
    QStringList names;
    for (const char *name : {"checkingPage", "upToDatePage", "checkFailedPage", "updateAvailablePage"}) {
        if (menu->findChild<QWidget *>(QString::fromLatin1(name))->isVisible())
            names << QString::fromLatin1(name);
    }
    return names.join(QLatin1Char(','));
}

// Saves a picture of one widget and its children. The folder is created on demand, and a picture
// of the same name from an earlier run is replaced.
void saveShot(QWidget *widget, const QString &name)
{
    QCoreApplication::processEvents(); // let pending layouts settle, as a paint would
    const QString folder = QStringLiteral("/tmp/quorvel-shots/shell");
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name));
}

// The window as the user sees it: popups and boxes are windows of their own,
// which a grab of the main window leaves out, so they are drawn over it.
void saveComposedShot(QWidget *window, const QList<QWidget *> &over, const QString &name)
{
    QCoreApplication::processEvents();
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    // Global positions are subtracted to place each window relative to the main one: with the
    // window at (100, 50) and a popover at (160, 250), it is drawn at (60, 200). Later entries
    // cover earlier ones, so callers list the popover before the box that lies over it.
    for (QWidget *widget : over)
        painter.drawPixmap(widget->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), widget->grab());
    // The painter has to release the pixmap before it is saved; it would otherwise stay active on
    // it until the end of the function.
    painter.end();
    const QString folder = QStringLiteral("/tmp/quorvel-shots/shell");
    QDir().mkpath(folder);
    picture.save(QDir(folder).filePath(name));
}

// Fusion with a dark palette while alive, as a dark desktop shows the app.
class DarkFusion {
public:
    // The initialiser list records the current style and palette before the body replaces them, so
    // the destructor can put them back. The effect is application-wide and reaches windows that
    // already exist, not just those made later.
    DarkFusion() : m_style(QApplication::style()->name()), m_palette(QApplication::palette())
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(quorvel::test::darkPalette());
    }
    ~DarkFusion()
    {
        // Same order as in the constructor, style first and palette second, so that the palette
        // set explicitly is the last word whatever the style change does to the colours.
        QApplication::setStyle(m_style);
        QApplication::setPalette(m_palette);
    }

private:
    QString m_style;
    QPalette m_palette;
};

} // namespace

// Qt Test runs the private slots as tests, except for init() and cleanup(), which it calls around
// each of them, and the slots ending in _data, which supply the rows for the test of the same
// name. A test with rows gets a fresh init() and cleanup() per row.
class TestShellViews : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the pointer deletes the previous test's directory. cleanup() has closed the
        // store by then, so no open database lies in it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        auto store = ObjectStore::open(m_dir->filePath(QStringLiteral("quorvel.sqlite")));
        QVERIFY(store);
        m_objectStore = std::move(store.value());

        // The handler reads m_signInAnswer when a request arrives, not when the server is made. A
        // test can therefore assign another answer after init() and have the next sign-in or
        // sign-up receive it.
        m_auth = std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request &request) {
            if (request.target.startsWith("/auth/v1/token?grant_type=password") || request.target == "/auth/v1/signup")
                return m_signInAnswer;
            if (request.target == "/auth/v1/recover")
                return LoopbackHttpServer::Response{200, "{}"};
            // Matched by prefix, so a query string after the path does not matter. Sign-out gets a
            // 204 with no body.
            if (request.target.startsWith("/auth/v1/logout"))
                return LoopbackHttpServer::Response{204, {}};
            // A request to any other path gets a 404, so an unexpected endpoint shows up as a
            // failure instead of passing for a success.
            return LoopbackHttpServer::Response{404, "{}"};
        });
        m_signInAnswer = {200, sessionAnswer(QStringLiteral("ada@quorvel.example"), QStringLiteral("Ada Lovelace"))};
        // The store gets a new secret store each time, so a session signed in by one test is not
        // handed to the next.
        m_userStore = std::make_unique<UserStore>(
            AuthService::Config{m_auth->url(QString()).toString(), QStringLiteral("anon-key"), std::nullopt},
            std::make_shared<MemorySecretStore>());

        // Answers any path with status 200 and the current m_feedAnswer. Failed checks are thus
        // provoked by the content of the body, not by the HTTP status.
        m_feed = std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response{200, m_feedAnswer};
        });
        m_feedAnswer = "{\"version\": \"1.2.0\"}";
        // The running version equals the one in the default feed answer, 1.2.0, so the first check
        // ends in "up to date". Tests that want an update put a higher number into m_feedAnswer.
        m_versionStore = std::make_unique<VersionStore>(QStringLiteral("1.2.0"), m_feed->url(QStringLiteral("/feed.json")));

        // The test object lives through the whole run, so addresses recorded by an earlier test
        // have to be dropped here.
        m_opened.clear();
        m_window = std::make_unique<MainWindow>(ContentEnvironment{m_objectStore.get(), m_userStore.get()},
                                                m_versionStore.get(), WebLinks::siteLinks(kSite),
                                                [this](const QUrl &url) { m_opened.append(url); });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Waits for the check that runs without any call from here. Were it still under way, its
        // answer could overwrite a status that a test sets by hand, and its request could upset
        // the tests that count requests.
        QTRY_COMPARE_WITH_TIMEOUT(m_versionStore->status(), VersionStore::Status::upToDate(), 10000);
    }

    void cleanup()
    {
        // The window goes first because it was given plain pointers to the stores. The stores go
        // next, while the servers they talk to and the directory that holds the database still
        // exist; those are replaced by the next init().
        m_window.reset();
        m_versionStore.reset();
        m_userStore.reset();
        m_objectStore.reset();
    }

    void windowOpensOnTheSessionTab()
    {
        QCOMPARE(m_window->size(), QSize(1100, 800));
        QTabWidget *tabs = m_window->contentView()->tabs();
        QStringList titles;
        // The icon check names the tab in its message, so a failure tells which of the six has
        // none. The titles are compared as one list, which fixes their order as well.
        for (int i = 0; i < tabs->count(); ++i) {
            titles << tabs->tabText(i);
            QVERIFY2(!tabs->tabIcon(i).isNull(), qPrintable(tabs->tabText(i)));
        }
        QCOMPARE(titles, (QStringList{"Session", "Tracker", "Annotator", "Converter", "Combiner", "Guide"}));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!m_window->contentView()->isSidebarVisible());

        // Resized by the user, the window opens at its size again when shown anew.
        m_window->resize(700, 500);
        m_window->hide();
        m_window->show();
        QCOMPARE(m_window->size(), QSize(1100, 800));
    }

    // The Annotator's folder dialog opens in the folder the Session tab saves
    // its snapshots to, under the user's data folder.
    void annotatorFolderDialogOpensAtTheSnapshots()
    {
        const QString snapshots =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("Quorvel_Dataset");
        // The folder is created first, since the dialog can only open in a directory that exists.
        // This is the data location of the account running the tests, not the temporary directory.
        QVERIFY(QDir().mkpath(snapshots));
        QTabWidget *tabs = m_window->contentView()->tabs();
        QWidget *annotator = tabs->findChild<QWidget *>(QStringLiteral("annotatorTab"));
        QVERIFY(annotator);
        // Clicks the middle of the tab's rectangle in the tab bar, as a user would, instead of
        // setting the current index. The index is looked up from the page, so the test survives a
        // change in the tab order.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(annotator)).center());
        QCOMPARE(tabs->currentWidget(), annotator);
        auto *button = annotator->findChild<QAbstractButton *>(QStringLiteral("datasetFolderButton"));
        QVERIFY(button && button->isVisible());
        QString shown;
        // Queued before the click because the click does not return while the modal dialog is
        // open. The timer fires inside the dialog's own event loop, notes the folder and rejects
        // the dialog, which lets the click return. Without it the test would hang there.
        QTimer::singleShot(0, this, [&shown] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // Had the callback found no file dialog, the string would still be empty and this
        // comparison would fail.
        QCOMPARE(shown, snapshots);
    }

    void sidebarTogglesAndHidesOnReappearance()
    {
        ContentView *content = m_window->contentView();
        content->toggleSidebarAction()->trigger();
        QVERIFY(content->isSidebarVisible());
        QWidget *sidebar = content->findChild<QWidget *>(QStringLiteral("sidebarColumn"));
        QVERIFY(sidebar->width() >= ContentView::sidebarMinimumWidth);
        QVERIFY(sidebar->width() <= ContentView::sidebarMaximumWidth);

        // Going to another tab and back must leave the sidebar open; hiding and showing the
        // window, further down, is what closes it.
        content->tabs()->setCurrentIndex(3);
        content->tabs()->setCurrentIndex(0);
        QVERIFY(content->isSidebarVisible());

        m_window->hide();
        m_window->show();
        QVERIFY(!content->isSidebarVisible());
    }

    void signedOutAccountOpensTheSignInPopover()
    {
        ContentView *content = m_window->contentView();
        content->setSidebarVisible(true);
        SideMenuView *menu = content->sideMenu();
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("You are not signed in.")));
        QVERIFY(!menu->findChild<QPushButton *>(QStringLiteral("profileButton"))->isVisible());
        saveShot(m_window.get(), QStringLiteral("window-side-menu-signed-out.png"));

        struct Entry {
            const char *button;
            Screen screen;
        };
        // Spelling out Entry for the elements gives the braced list one type, which the range-for
        // needs. Each round leaves its popover closed, so the next button can be clicked again.
        for (const Entry &entry : {Entry{"loginButton", Screen::login}, Entry{"registerButton", Screen::registration},
                                   Entry{"forgotPasswordButton", Screen::reset}}) {
            auto *button = menu->findChild<QPushButton *>(QString::fromLatin1(entry.button));
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(content->isShowing(entry.screen));
            AccountPopover *popover = content->popover(entry.screen);
            QVERIFY(popover->isVisible());
            const QSize minimum = ContentView::popoverMinimumSize(entry.screen);
            QVERIFY(popover->width() >= minimum.width() && popover->height() >= minimum.height());
            // Opening a popover must not close the sidebar it was opened from.
            QVERIFY(content->isSidebarVisible());
            if (entry.screen == Screen::login)
                saveShot(popover, QStringLiteral("popover-login.png"));
            // Escape (or a click outside) closes the popup and clears its flag.
            QTest::keyClick(popover, Qt::Key_Escape);
            // Polled rather than checked at once, since the flag may be cleared only after further
            // events have been handled.
            QTRY_VERIFY(!content->isShowing(entry.screen));
        }
    }

    void signedInAccountShowsTheUser_data()
    {
        // The type of a column must match both the value streamed into it and the type given to
        // QFETCH. That is why the rows wrap the name in std::optional<QString> explicitly, also
        // for the empty case.
        QTest::addColumn<std::optional<QString>>("displayName");
        QTest::addColumn<QString>("headline");
        QTest::newRow("with a display name") << std::optional<QString>(QStringLiteral("Ada Lovelace")) << "Ada Lovelace";
        // Without a name the address shows twice: as the headline and below it.
        QTest::newRow("without a display name") << std::optional<QString>() << "ada@quorvel.example";
    }

    void signedInAccountShowsTheUser()
    {
        QFETCH(std::optional<QString>, displayName);
        QFETCH(QString, headline);
        m_signInAnswer = {200, sessionAnswer(QStringLiteral("ada@quorvel.example"), displayName)};
        ContentView *content = m_window->contentView();
        content->setSidebarVisible(true);
        // Signs in through the store rather than the form, since this test is about what the menu
        // shows afterwards. The wait keeps the event loop running, which the network answer needs
        // to arrive.
        QFuture<void> signedIn = m_userStore->signIn(QStringLiteral("ada@quorvel.example"), QStringLiteral("pw"));
        QTRY_VERIFY_WITH_TIMEOUT(signedIn.isFinished(), 10000);
        QVERIFY(m_userStore->user());

        SideMenuView *menu = content->sideMenu();
        auto *profile = menu->findChild<QPushButton *>(QStringLiteral("profileButton"));
        // Checked without waiting: once the future has finished, the menu must already have
        // changed from the signed-out area to the profile button.
        QVERIFY(profile->isVisible());
        QVERIFY(!menu->findChild<QWidget *>(QStringLiteral("signedOutArea"))->isVisible());
        QCOMPARE(menu->findChild<QLabel *>(QStringLiteral("profileName"))->text(), headline);
        QCOMPARE(menu->findChild<QLabel *>(QStringLiteral("profileEmail"))->text(), QStringLiteral("ada@quorvel.example"));
        if (displayName)
            saveShot(m_window.get(), QStringLiteral("window-side-menu-signed-in.png"));

        QTest::mouseClick(profile, Qt::LeftButton);
        QVERIFY(content->isShowing(Screen::profile));
        QVERIFY(content->popover(Screen::profile)->width() >= 460);
        content->setShowing(Screen::profile, false);
        // After closing, popover() has to return null, so the view must forget the popover and not
        // merely hide it.
        QTRY_VERIFY(!content->popover(Screen::profile));
    }

    // Each form, opened from the side menu, does its work inside its popover and
    // the popover closes when it is done.
    void accountFormsFinishInTheirPopovers_data()
    {
        QTest::addColumn<QString>("menuButton");
        // The screen travels as an int and is cast back to the enum in the test, which spares the
        // enum a place of its own in the data table.
        QTest::addColumn<int>("screen");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("login") << "loginButton" << int(Screen::login) << QStringList{"emailField", "passwordField"}
                               << QByteArray("/auth/v1/token?grant_type=password") << true;
        QTest::newRow("register") << "registerButton" << int(Screen::registration)
                                  << QStringList{"emailField", "passwordField", "nameField"}
                                  << QByteArray("/auth/v1/signup") << true;
        QTest::newRow("reset") << "forgotPasswordButton" << int(Screen::reset) << QStringList{"emailField"}
                               << QByteArray("/auth/v1/recover") << false;
    }

    void accountFormsFinishInTheirPopovers()
    {
        QFETCH(QString, menuButton);
        QFETCH(int, screen);
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, request);
        QFETCH(bool, signsIn);
        ContentView *content = m_window->contentView();
        content->setSidebarVisible(true);
        QTest::mouseClick(content->sideMenu()->findChild<QPushButton *>(menuButton), Qt::LeftButton);
        // A QPointer turns null when the object is destroyed. The later wait for !popover
        // therefore proves that the popover was deleted, which a plain pointer could not show.
        QPointer<AccountPopover> popover = content->popover(Screen(screen));
        QVERIFY(popover && popover->isVisible());
        // The popover must be a real popup window, as only those are reported here; that is also
        // what lets Escape or a click outside dismiss it.
        QCOMPARE(QApplication::activePopupWidget(), popover.data());
        for (const QString &name : fields) {
            auto *field = popover->findChild<QLineEdit *>(name);
            QVERIFY2(field && field->isVisible(), qPrintable(name));
            // Only the address has to look like one. The server does not examine the credentials,
            // so the password and the name both get the same filler text.
            QTest::keyClicks(field, name == "emailField" ? QStringLiteral("ada@quorvel.example") : QStringLiteral("typed"));
        }
        QTest::mouseClick(popover->findChild<QPushButton *>(QStringLiteral("primaryButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!popover, 10000);
        QVERIFY(!content->isShowing(Screen(screen)));
        // The last request shows which endpoint the form used. For the reset form it is the
        // recover path, and the next check then expects that nobody is signed in.
        QCOMPARE(m_auth->requests().last().target, request);
        QCOMPARE(bool(m_userStore->user()), signsIn);
    }

    // Profile and sign-out as the user meets them: the profile opens in its
    // popover from the side menu, the confirmation comes up over it, and after
    // "Logout" the popover stays, showing the signed-out notice.
    void signOutThroughTheProfilePopover()
    {
        ContentView *content = m_window->contentView();
        content->setSidebarVisible(true);
        SideMenuView *menu = content->sideMenu();
        QFuture<void> signedIn = m_userStore->signIn(QStringLiteral("ada@quorvel.example"), QStringLiteral("pw"));
        QTRY_VERIFY_WITH_TIMEOUT(signedIn.isFinished(), 10000);
        QVERIFY(m_userStore->user());

        QTest::mouseClick(menu->findChild<QPushButton *>(QStringLiteral("profileButton")), Qt::LeftButton);
        QPointer<AccountPopover> popover = content->popover(Screen::profile);
        QVERIFY(popover && popover->isVisible());
        QCOMPARE(popover->findChild<QLabel *>(QStringLiteral("nameLabel"))->text(), QStringLiteral("Ada Lovelace"));
        // Fetched once and clicked twice below, which relies on the profile page keeping the same
        // button after a cancelled sign-out.
        auto *logout = popover->findChild<QToolButton *>(QStringLiteral("logoutButton"));

        // Cancel leaves everything as it was.
        QTest::mouseClick(logout, Qt::LeftButton);
        QMessageBox *confirm = nullptr;
        // The lookup is repeated on each try until the box exists and is visible, and the
        // assignment inside the condition leaves the pointer set for the lines below. The box is
        // searched for under the popover, so it lives no longer than the popover does.
        QTRY_VERIFY((confirm = popover->findChild<QMessageBox *>(QStringLiteral("logoutConfirm"))) && confirm->isVisible());
        QVERIFY(popover && popover->isVisible());
        QCOMPARE(confirm->text(), QStringLiteral("Are you sure you want to logout?"));
        saveComposedShot(m_window.get(), {popover, confirm}, QStringLiteral("window-logout-confirmation.png"));
        QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("cancelLogout")), Qt::LeftButton);
        // The box is hidden but not destroyed by Cancel: the second round below uses the same
        // pointer and waits for the same box to become visible again.
        QTRY_VERIFY(!confirm->isVisible());
        QVERIFY(popover && popover->isVisible());
        QVERIFY(m_userStore->user());

        // Logout signs out; the popover stays and says so.
        QTest::mouseClick(logout, Qt::LeftButton);
        QTRY_VERIFY(confirm->isVisible());
        QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("confirmLogout")), Qt::LeftButton);
        // Signing out involves a request to the server, so the user disappears only some time
        // after the click.
        QTRY_VERIFY(!m_userStore->user());
        QVERIFY(popover && popover->isVisible());
        auto *notice = popover->findChild<QLabel *>(QStringLiteral("noticeLabel"));
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Please login to view profile."));
        QTest::mouseClick(popover->findChild<QPushButton *>(QStringLiteral("closeTextButton")), Qt::LeftButton);
        // Closing by the button destroys the popover, as the cleared QPointer shows. The side menu
        // behind it must have followed the sign-out as well.
        QTRY_VERIFY(!popover);
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("You are not signed in.")));
    }

    // A start-up failure is shown in a window of its own, as text, and the call
    // returns once the user has confirmed it.
    void startupFailureIsShown()
    {
        // The angle brackets are deliberate: read as rich text, "<Quorvel>" would be taken for a
        // tag and vanish from the message. The check for Qt::PlainText at the end covers this.
        const QString message = QStringLiteral("Could not create ModelContainer: could not make /data/<Quorvel>");
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        // Queued first because report() blocks until the box is confirmed. The callback runs in
        // that nested event loop, so the locals it captures by reference are still alive, and its
        // click on OK is what lets report() return.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->objectName(), QStringLiteral("startupFailureBox"));
            shown = box->text();
            format = box->textFormat();
            saveShot(box, QStringLiteral("startup-failure-box.png"));
            {
                // The inner scope ends the dark look before the click, so the box is confirmed
                // under the style and palette the test started with.
                DarkFusion dark;
                saveShot(box, QStringLiteral("startup-failure-box-dark.png"));
            }
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        StartupFailure::report(message);
        QCOMPARE(shown, message);
        QCOMPARE(format, Qt::PlainText);
    }

    // The confirmation over its popover in a window made under a dark palette.
    void logoutConfirmationInTheDark()
    {
        // The palette is switched before the window is built, unlike in the other dark pictures,
        // where an existing box is repainted. init() has already made a light window; it is
        // destroyed when the new one is assigned over it.
        DarkFusion dark;
        m_window = std::make_unique<MainWindow>(ContentEnvironment{m_objectStore.get(), m_userStore.get()},
                                                m_versionStore.get(), WebLinks::siteLinks(kSite), [](const QUrl &) {});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QFuture<void> signedIn = m_userStore->signIn(QStringLiteral("ada@quorvel.example"), QStringLiteral("pw"));
        QTRY_VERIFY_WITH_TIMEOUT(signedIn.isFinished(), 10000);
        ContentView *content = m_window->contentView();
        content->setSidebarVisible(true);
        QTest::mouseClick(content->sideMenu()->findChild<QPushButton *>(QStringLiteral("profileButton")), Qt::LeftButton);
        AccountPopover *popover = content->popover(Screen::profile);
        QVERIFY(popover);
        QTest::mouseClick(popover->findChild<QToolButton *>(QStringLiteral("logoutButton")), Qt::LeftButton);
        QMessageBox *confirm = nullptr;
        QTRY_VERIFY((confirm = popover->findChild<QMessageBox *>(QStringLiteral("logoutConfirm"))) && confirm->isVisible());
        saveComposedShot(m_window.get(), {popover, confirm}, QStringLiteral("window-logout-confirmation-dark.png"));
        // The box is closed before its popover, because it is a child of the popover and would
        // otherwise be taken down while still open.
        confirm->close();
        content->setShowing(Screen::profile, false);
    }

    void accountErrorStaysUnderTheAccount()
    {
        // Replaces the default answer from init() with a refusal. The future still finishes in
        // that case, and the error is read from lastError() afterwards.
        m_signInAnswer = {400, "{\"code\": 400, \"error_code\": \"invalid_credentials\", \"msg\": \"Invalid login credentials\"}"};
        m_window->contentView()->setSidebarVisible(true);
        SideMenuView *menu = m_window->contentView()->sideMenu();
        auto *error = menu->findChild<QLabel *>(QStringLiteral("accountError"));
        QVERIFY(!error->isVisible());
        QFuture<void> attempt = m_userStore->signIn(QStringLiteral("ada@quorvel.example"), QStringLiteral("wrong"));
        QTRY_VERIFY_WITH_TIMEOUT(attempt.isFinished(), 10000);
        QVERIFY(m_userStore->lastError());
        QVERIFY(error->isVisible());
        // Compared with the store's own text rather than a literal, so the wording can change
        // there without touching this test. What matters is that the menu shows exactly that text,
        // and as plain text.
        QCOMPARE(error->text(), *m_userStore->lastError());
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("You are not signed in.")));
    }

    void updateStatesAreShown()
    {
        m_window->contentView()->setSidebarVisible(true);
        SideMenuView *menu = m_window->contentView()->sideMenu();

        // The states are set by hand, without a request, so each can be inspected at leisure and
        // "checking" does not flash past.
        m_versionStore->setStatus(VersionStore::Status::checking());
        QCOMPARE(shownPage(menu), QStringLiteral("checkingPage"));
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("Checking for updates…")));
        // While a check runs there must be no visible button to start another.
        QVERIFY(!shown<QToolButton>(menu, QStringLiteral("refreshButton")));

        m_versionStore->setStatus(VersionStore::Status::upToDate());
        QCOMPARE(shownPage(menu), QStringLiteral("upToDatePage"));
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("Version 1.2.0")));
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("Up to date")));
        QCOMPARE(shown<QToolButton>(menu, QStringLiteral("refreshButton"))->toolTip(), QStringLiteral("Refresh"));

        // A failed check says so and why; it never claims "Up to date".
        m_versionStore->setStatus(VersionStore::Status::checkFailed(QStringLiteral("The update feed answered with HTTP status 503.")));
        QCOMPARE(shownPage(menu), QStringLiteral("checkFailedPage"));
        QVERIFY(!visibleTexts(menu).contains(QStringLiteral("Up to date")));
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("Could not check for updates")));
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("The update feed answered with HTTP status 503.")));
        saveShot(menu, QStringLiteral("side-menu-check-failed.png"));

        m_versionStore->setStatus(VersionStore::Status::updateAvailable(QStringLiteral("1.3.0")));
        QCOMPARE(shownPage(menu), QStringLiteral("updateAvailablePage"));
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("Current: 1.2.0")));
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("New: 1.3.0")));
        saveShot(menu, QStringLiteral("side-menu-update-available.png"));
        // This status carries no address of its own, so the button falls back to the site's
        // download page. menuCommandFollowsTheChecker() covers the other case, where the feed
        // names the address.
        auto *download = menu->findChild<QPushButton *>(QStringLiteral("downloadLink"));
        QVERIFY(download->isVisible() && download->isEnabled());
        QTest::mouseClick(download, Qt::LeftButton);
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(kSite + QStringLiteral("/en/download"))}));
    }

    void recheckControlStartsABackgroundCheck()
    {
        m_window->contentView()->setSidebarVisible(true);
        SideMenuView *menu = m_window->contentView()->sideMenu();
        // Taken after init() has waited for the first check, so that check is already in the count
        // and the difference of one belongs to the click below.
        const qsizetype before = m_feed->requests().size();
        m_feedAnswer = "{\"version\": \"1.4.0\"}";
        QTest::mouseClick(shown<QToolButton>(menu, QStringLiteral("refreshButton")), Qt::LeftButton);
        // Compared without waiting: the click itself must put the store into the checking state
        // before control returns to the event loop.
        QCOMPARE(m_versionStore->status(), VersionStore::Status::checking());
        QTRY_COMPARE_WITH_TIMEOUT(m_versionStore->status(), VersionStore::Status::updateAvailable(QStringLiteral("1.4.0")),
                                  10000);
        QCOMPARE(m_feed->requests().size(), before + 1);
    }

    void informationLinksOpenTheSite_data()
    {
        // Each row names the button, its label and the path expected after the site address. Every
        // row starts with an empty list of opened addresses, so the test can demand exactly one
        // entry.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path");
        QTest::newRow("terms") << "termsLink" << "Terms of Service" << "/terms-and-conditions";
        QTest::newRow("privacy") << "privacyLink" << "Privacy Policy" << "/privacy";
        QTest::newRow("faq") << "faqLink" << "FAQ" << "/faq";
    }

    void informationLinksOpenTheSite()
    {
        QFETCH(QString, link);
        QFETCH(QString, title);
        QFETCH(QString, path);
        m_window->contentView()->setSidebarVisible(true);
        auto *button = m_window->contentView()->sideMenu()->findChild<QPushButton *>(link);
        QCOMPARE(button->text(), title);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(kSite + path)}));
    }

    void linksWithoutASiteAreDisabled()
    {
        // Built apart from the main window, with neither a feed address nor a site. The store is
        // declared before the menu that points to it, so the menu is destroyed first.
        VersionStore versions{QStringLiteral("1.0"), QUrl()};
        SideMenuView menu(m_userStore.get(), &versions, WebLinks::siteLinks(QString()),
                          [this](const QUrl &url) { m_opened.append(url); });
        // Puts the menu into the state that offers a download, so downloadLink is tested where it
        // would otherwise be enabled.
        versions.setStatus(VersionStore::Status::updateAvailable(QStringLiteral("2.0")));
        for (const char *name : {"termsLink", "privacyLink", "faqLink", "downloadLink"}) {
            auto *button = menu.findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(!button->isEnabled(), name);
            // A disabled button must ignore the click. The empty list after the loop confirms that
            // for all four at once, beyond what isEnabled() says.
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QVERIFY(m_opened.isEmpty());
    }

    void menuCommandFollowsTheChecker()
    {
        QAction *command = m_window->checkForUpdatesAction();
        QCOMPARE(command->text(), QStringLiteral("Check for Updates…"));
        QCOMPARE(command->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U));
        QVERIFY(command->isEnabled());

        const qsizetype before = m_feed->requests().size();
        // This feed answer carries a "url" besides the version. The download button of the result
        // box must open that address and not the site's own download page.
        m_feedAnswer = "{\"version\": \"1.3.0\", \"url\": \"https://quorvel.example/get\"}";
        QTest::keyClick(m_window.get(), Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!command->isEnabled());
        // While disabled the shortcut does nothing.
        QTest::keyClick(m_window.get(), Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(command->isEnabled(), 10000);
        // Two key presses but one request: the second press met a disabled command.
        QCOMPARE(m_feed->requests().size(), before + 1);

        // The interactive check answers in a window of its own and updates the menu.
        QTRY_VERIFY(m_window->updateResultBox());
        QMessageBox *box = m_window->updateResultBox();
        QCOMPARE(box->text(), QStringLiteral("A new version of Quorvel is available!"));
        QVERIFY(box->informativeText().contains(QStringLiteral("1.3.0")));
        QCOMPARE(m_versionStore->status(), VersionStore::Status::updateAvailable(QStringLiteral("1.3.0")));
        saveShot(box, QStringLiteral("update-available-box.png"));
        QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("downloadButton")), Qt::LeftButton);
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://quorvel.example/get"))}));
    }

    // Ctrl+Q whatever the platform theme: its Quit keys are empty under some
    // themes, the offscreen one of these tests among them.
    void quitCommandHasCtrlQ()
    {
        auto *quit = m_window->findChild<QAction *>(QStringLiteral("quitAction"));
        QVERIFY(quit);
        QCOMPARE(quit->text(), QStringLiteral("Quit Quorvel"));
        QVERIFY(quit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
        // The key reaches the command; the windows stay for the next test.
        QObject::disconnect(quit, &QAction::triggered, qApp, nullptr);
        // Created after the disconnect, which removed only the connections to qApp; the spy has a
        // connection of its own and still counts. The action belongs to this window, so the next
        // test gets one with its connections intact.
        QSignalSpy triggered(quit, &QAction::triggered);
        m_window->activateWindow();
        // Shortcuts of a window are delivered only while it is active, so the key press must wait
        // for the activation to take effect.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 1);
    }

    // The reason is the feed's own text at times: it is shown as text (a link in
    // it is no link), and it cannot stretch the box past the window.
    void failedInteractiveCheckSaysWhy_data()
    {
        // Each row pairs a feed body with the beginning of the expected reason. The reasons are
        // prefixes because the full text may quote the feed or be very long.
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << QByteArray("not json") << "The update feed is malformed";
        // Two levels of escaping: the C++ literal yields \" in the JSON, which the parser reads as
        // a plain quote. The version then is an HTML link, and the expected reason shows its
        // opening tag word for word.
        QTest::newRow("markup version") << QByteArray("{\"version\": \"<a href=\\\"file:///etc/passwd\\\">9.0</a>\"}")
                                        << "The update feed is malformed: \"<a href=";
        // Starts at one part and adds 20,000 more, giving 20,001 parts in a string of 40,001
        // characters. The expected text complains of the length and does not repeat the string.
        QByteArray parts = "1";
        for (int i = 0; i < 20000; ++i)
            parts += ".1";
        QTest::newRow("version of 20,001 parts") << QByteArray("{\"version\": \"" + parts + "\"}")
                                                 << "The update feed is malformed: its version is longer";
    }

    void failedInteractiveCheckSaysWhy()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QString, reason);
        m_feedAnswer = feed;
        m_window->checkForUpdatesAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->updateResultBox(), 10000);
        QMessageBox *box = m_window->updateResultBox();
        QCOMPARE(box->text(), QStringLiteral("Could not check for updates."));
        // On failure only the first 200 characters are printed, so that an oversized reason does
        // not flood the test log.
        QVERIFY2(box->informativeText().startsWith(reason), qPrintable(box->informativeText().left(200)));
        QCOMPARE(m_versionStore->status().kind, VersionStore::Status::Kind::checkFailed);
        QTRY_VERIFY(box->isVisible());
        // Goes through all labels of the box, since the headline and the reason are separate ones.
        // Those without text, such as one that only holds an icon, are skipped. In a label set to
        // plain text the link from the feed is mere characters.
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text().left(200)));
        }
        QVERIFY2(box->width() <= m_window->width(), QByteArray::number(box->width()));
        // Comparing with a QByteArray compares the characters of the tag, where two plain char
        // pointers would compare addresses. Only this row has its pictures taken.
        if (QTest::currentDataTag() == QByteArrayLiteral("markup version")) {
            saveShot(box, QStringLiteral("update-check-failed-box.png"));
            DarkFusion dark;
            saveShot(box, QStringLiteral("update-check-failed-box-dark.png"));
        }
        box->close();
    }

private:
    // Members are destroyed in reverse order, so at the end of the run too the window goes before
    // the stores, the stores before the servers, and the directory last. Keep that order when
    // adding a member.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ObjectStore> m_objectStore;
    std::unique_ptr<LoopbackHttpServer> m_auth;
    std::unique_ptr<LoopbackHttpServer> m_feed;
    LoopbackHttpServer::Response m_signInAnswer;
    QByteArray m_feedAnswer;
    std::unique_ptr<UserStore> m_userStore;
    std::unique_ptr<VersionStore> m_versionStore;
    std::unique_ptr<MainWindow> m_window;
    QList<QUrl> m_opened;
};

// Supplies main() with a QApplication, which widgets need, and runs the tests. The class with
// Q_OBJECT is defined in a source file, so its generated moc code has to be included after the
// definition.
QTEST_MAIN(TestShellViews)
#include "test_shell_views.moc"
