#pragma once

#include "app/WebLinks.h"
#include "app/views/ContentTabs.h"
#include "app/views/UrlOpener.h"

#include <QPointer>
#include "app/views/AccountPopover.h"
#include <QWidget>

class QAction;
class QSplitter;
class QTabWidget;

namespace quorvel {

class AccountPopover;
class SideMenuView;
class VersionStore;

// The window's content: a sidebar with the side menu beside the six work areas.
// The sidebar is hidden whenever the content is shown and toggled by the user.
// The side menu's account buttons open the account screens as popovers over the
// content; each popover's flag is set while it is shown.
class ContentView : public QWidget {
    Q_OBJECT

public:
    enum class AccountScreen { login, registration, reset, profile };

    static constexpr int sidebarMinimumWidth = 340;
    static constexpr int sidebarIdealWidth = 380;
    static constexpr int sidebarMaximumWidth = 520;

    ContentView(const ContentEnvironment &environment, VersionStore *versionStore, WebLinks::SiteLinks links,
                UrlOpener openUrl, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    SideMenuView *sideMenu() const { return m_sideMenu; }
    QAction *toggleSidebarAction() const { return m_toggleSidebar; }

    bool isSidebarVisible() const;
    void setSidebarVisible(bool visible);

    // Whether the popover of `screen` is shown (the four view flags).
    bool isShowing(AccountScreen screen) const;
    void setShowing(AccountScreen screen, bool show);
    AccountPopover *popover(AccountScreen screen) const;

    // Minimum content size of each screen's popover (no minimum height for the profile).
    static QSize popoverMinimumSize(AccountScreen screen);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ContentEnvironment m_environment;
    QSplitter *m_split = nullptr;
    QWidget *m_sidebar = nullptr;
    SideMenuView *m_sideMenu = nullptr;
    QTabWidget *m_tabs = nullptr;
    QAction *m_toggleSidebar = nullptr;
    QPointer<AccountPopover> m_popovers[4];
};

} // namespace quorvel
