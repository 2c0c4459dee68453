#include "LoopbackHttpServer.h"
#include "account/MemorySecretStore.h"

#include "account/UserStore.h"
#include "store/ObjectStore.h"
#include "app/VersionStore.h"
#include "app/WebLinks.h"
#include "app/views/ContentView.h"
#include "app/views/MainWindow.h"
#include "app/views/SideMenuView.h"

#include <QAction>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using Screen = ContentView::AccountScreen;

namespace {

const QString kSite = QStringLiteral("https://quorvel.example");

QByteArray sessionAnswer(const QString &email, const std::optional<QString> &displayName)
{
    QJsonObject metadata;
    if (displayName)
        metadata.insert(QStringLiteral("display_name"), *displayName);
    const QJsonObject user{{QStringLiteral("id"), QStringLiteral("6f1c2a4e-9a43-4f53-8a62-1f2d3c4b5a69")},
                           {QStringLiteral("aud"), QStringLiteral("authenticated")},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("user_metadata"), metadata}};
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
    for (T *widget : root->findChildren<T *>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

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
    QStringList names;
    for (const char *name : {"checkingPage", "upToDatePage", "checkFailedPage", "updateAvailablePage"}) {
        if (menu->findChild<QWidget *>(QString::fromLatin1(name))->isVisible())
            names << QString::fromLatin1(name);
    }
    return names.join(QLatin1Char(','));
}

void saveShot(QWidget *widget, const QString &name)
{
    QCoreApplication::processEvents(); // let pending layouts settle, as a paint would
    const QString folder = QStringLiteral("/tmp/quorvel-shots/shell");
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name));
}

} // namespace

class TestShellViews : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        auto store = ObjectStore::open(m_dir->filePath(QStringLiteral("quorvel.sqlite")));
        QVERIFY(store);
        m_objectStore = std::move(store.value());

        m_auth = std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request &request) {
            if (request.target.startsWith("/auth/v1/token?grant_type=password"))
                return m_signInAnswer;
            return LoopbackHttpServer::Response{404, "{}"};
        });
        m_signInAnswer = {200, sessionAnswer(QStringLiteral("ada@quorvel.example"), QStringLiteral("Ada Lovelace"))};
        m_userStore = std::make_unique<UserStore>(
            AuthService::Config{m_auth->url(QString()).toString(), QStringLiteral("anon-key"), std::nullopt},
            std::make_shared<MemorySecretStore>());

        m_feed = std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response{200, m_feedAnswer};
        });
        m_feedAnswer = "{\"version\": \"1.2.0\"}";
        m_versionStore = std::make_unique<VersionStore>(QStringLiteral("1.2.0"), m_feed->url(QStringLiteral("/feed.json")));

        m_opened.clear();
        m_window = std::make_unique<MainWindow>(ContentEnvironment{m_objectStore.get(), m_userStore.get()},
                                                m_versionStore.get(), WebLinks::siteLinks(kSite),
                                                [this](const QUrl &url) { m_opened.append(url); });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(m_versionStore->status(), VersionStore::Status::upToDate(), 10000);
    }

    void cleanup()
    {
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

    void sidebarTogglesAndHidesOnReappearance()
    {
        ContentView *content = m_window->contentView();
        content->toggleSidebarAction()->trigger();
        QVERIFY(content->isSidebarVisible());
        QWidget *sidebar = content->findChild<QWidget *>(QStringLiteral("sidebarColumn"));
        QVERIFY(sidebar->width() >= ContentView::sidebarMinimumWidth);
        QVERIFY(sidebar->width() <= ContentView::sidebarMaximumWidth);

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
            QVERIFY(content->isSidebarVisible());
            if (entry.screen == Screen::login)
                saveShot(popover, QStringLiteral("popover-login.png"));
            // Escape (or a click outside) closes the popup and clears its flag.
            QTest::keyClick(popover, Qt::Key_Escape);
            QTRY_VERIFY(!content->isShowing(entry.screen));
        }
    }

    void signedInAccountShowsTheUser_data()
    {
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
        QFuture<void> signedIn = m_userStore->signIn(QStringLiteral("ada@quorvel.example"), QStringLiteral("pw"));
        QTRY_VERIFY_WITH_TIMEOUT(signedIn.isFinished(), 10000);
        QVERIFY(m_userStore->user());

        SideMenuView *menu = content->sideMenu();
        auto *profile = menu->findChild<QPushButton *>(QStringLiteral("profileButton"));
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
        QTRY_VERIFY(!content->popover(Screen::profile));
    }

    void accountErrorStaysUnderTheAccount()
    {
        m_signInAnswer = {400, "{\"code\": 400, \"error_code\": \"invalid_credentials\", \"msg\": \"Invalid login credentials\"}"};
        m_window->contentView()->setSidebarVisible(true);
        SideMenuView *menu = m_window->contentView()->sideMenu();
        auto *error = menu->findChild<QLabel *>(QStringLiteral("accountError"));
        QVERIFY(!error->isVisible());
        QFuture<void> attempt = m_userStore->signIn(QStringLiteral("ada@quorvel.example"), QStringLiteral("wrong"));
        QTRY_VERIFY_WITH_TIMEOUT(attempt.isFinished(), 10000);
        QVERIFY(m_userStore->lastError());
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), *m_userStore->lastError());
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("You are not signed in.")));
    }

    void updateStatesAreShown()
    {
        m_window->contentView()->setSidebarVisible(true);
        SideMenuView *menu = m_window->contentView()->sideMenu();

        m_versionStore->setStatus(VersionStore::Status::checking());
        QCOMPARE(shownPage(menu), QStringLiteral("checkingPage"));
        QVERIFY(visibleTexts(menu).contains(QStringLiteral("Checking for updates…")));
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
        auto *download = menu->findChild<QPushButton *>(QStringLiteral("downloadLink"));
        QVERIFY(download->isVisible() && download->isEnabled());
        QTest::mouseClick(download, Qt::LeftButton);
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(kSite + QStringLiteral("/en/download"))}));
    }

    void recheckControlStartsABackgroundCheck()
    {
        m_window->contentView()->setSidebarVisible(true);
        SideMenuView *menu = m_window->contentView()->sideMenu();
        const qsizetype before = m_feed->requests().size();
        m_feedAnswer = "{\"version\": \"1.4.0\"}";
        QTest::mouseClick(shown<QToolButton>(menu, QStringLiteral("refreshButton")), Qt::LeftButton);
        QCOMPARE(m_versionStore->status(), VersionStore::Status::checking());
        QTRY_COMPARE_WITH_TIMEOUT(m_versionStore->status(), VersionStore::Status::updateAvailable(QStringLiteral("1.4.0")),
                                  10000);
        QCOMPARE(m_feed->requests().size(), before + 1);
    }

    void informationLinksOpenTheSite_data()
    {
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
        VersionStore versions{QStringLiteral("1.0"), QUrl()};
        SideMenuView menu(m_userStore.get(), &versions, WebLinks::siteLinks(QString()),
                          [this](const QUrl &url) { m_opened.append(url); });
        versions.setStatus(VersionStore::Status::updateAvailable(QStringLiteral("2.0")));
        for (const char *name : {"termsLink", "privacyLink", "faqLink", "downloadLink"}) {
            auto *button = menu.findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(!button->isEnabled(), name);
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
        m_feedAnswer = "{\"version\": \"1.3.0\", \"url\": \"https://quorvel.example/get\"}";
        QTest::keyClick(m_window.get(), Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!command->isEnabled());
        // While disabled the shortcut does nothing.
        QTest::keyClick(m_window.get(), Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(command->isEnabled(), 10000);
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

    void failedInteractiveCheckSaysWhy()
    {
        m_feedAnswer = "not json";
        m_window->checkForUpdatesAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->updateResultBox(), 10000);
        QMessageBox *box = m_window->updateResultBox();
        QCOMPARE(box->text(), QStringLiteral("Could not check for updates."));
        QVERIFY(box->informativeText().startsWith(QStringLiteral("The update feed is malformed")));
        QCOMPARE(m_versionStore->status().kind, VersionStore::Status::Kind::checkFailed);
        box->close();
    }

private:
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

QTEST_MAIN(TestShellViews)
#include "test_shell_views.moc"
