#pragma once

#include "app/WebLinks.h"
#include "app/views/UrlOpener.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class UserStore;
class VersionStore;

// The sidebar of the main window: the account (sign-in entry points or the
// signed-in user), the installed version with the update status, and the product
// web site's information pages. It keeps no state of its own: it redraws from the
// account store and the version store and forwards the user's actions.
class SideMenuView : public QWidget {
    Q_OBJECT

public:
    SideMenuView(UserStore *userStore, VersionStore *versionStore, WebLinks::SiteLinks links,
                 UrlOpener openUrl, QWidget *parent = nullptr);

signals:
    void openLogin();
    void openRegister();
    void openReset();
    void openProfile();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeCard(const QString &objectName);
    QWidget *makeAccountSection();
    QWidget *makeAppSection();
    QWidget *makeInformationSection();
    QPushButton *makeLink(const QString &objectName, const QString &title, const QString &symbol, const QUrl &url);
    QToolButton *makeRefreshButton(const QString &objectName);

    void refreshAccount();
    void refreshVersion();

    UserStore *m_userStore;
    VersionStore *m_versionStore;
    WebLinks::SiteLinks m_links;
    UrlOpener m_openUrl;

    // Account section
    QWidget *m_signedOut = nullptr;
    QPushButton *m_profileButton = nullptr;
    QLabel *m_profileName = nullptr;
    QLabel *m_profileEmail = nullptr;
    QLabel *m_accountError = nullptr;

    // App section: one page per update state
    QWidget *m_versionPages = nullptr;
    QWidget *m_checkingPage = nullptr;
    QWidget *m_upToDatePage = nullptr;
    QWidget *m_failedPage = nullptr;
    QWidget *m_availablePage = nullptr;
    QLabel *m_upToDateVersion = nullptr;
    QLabel *m_failedVersion = nullptr;
    QLabel *m_failedError = nullptr;
    QLabel *m_availableCurrent = nullptr;
    QLabel *m_availableNew = nullptr;
};

} // namespace quorvel
