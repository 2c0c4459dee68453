/*
 * Lays out the side menu and the work area tabs in a splitter, and opens and closes the account
 * popovers over them. The side menu's signals go to setShowing, which makes a screen, wraps it in
 * a popover and remembers it in m_popovers. A popover leaves that array in one of two ways:
 * setShowing with false, which the screen's own callbacks use, or the popover's closed signal
 * after a click outside. A non-null entry is the flag itself, so no separate booleans need to be
 * kept in step.
 */
#include "app/views/ContentView.h"

#include "account/UserStore.h"
#include "app/views/AccountPopover.h"
#include "app/views/AccountScreens.h"
#include "app/views/SideMenuView.h"
#include "app/views/SymbolIcon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

// The environment is copied because setShowing needs the user store long after the constructor's
// argument may be gone.
ContentView::ContentView(const ContentEnvironment &environment, VersionStore *versionStore,
                         WebLinks::SiteLinks links, UrlOpener openUrl, QWidget *parent)
    : QWidget(parent), m_environment(environment)
{
    setObjectName(QStringLiteral("contentView"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("contentSplit"));
    // Dragging the handle stops at the minimum width instead of folding a column to nothing, so
    // the sidebar disappears just through setSidebarVisible.
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    m_split->setStyleSheet(QStringLiteral("QSplitter#contentSplit::handle { background-color: palette(mid); }"));
    layout->addWidget(m_split);

    // Sidebar column, titled "Menu".
    m_sidebar = new QWidget(m_split);
    m_sidebar->setObjectName(QStringLiteral("sidebarColumn"));
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    auto *sidebarLayout = new QVBoxLayout(m_sidebar);
    sidebarLayout->setContentsMargins(0, 8, 0, 0);
    sidebarLayout->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Menu"), m_sidebar);
    title->setObjectName(QStringLiteral("sidebarTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setContentsMargins(12, 0, 12, 0);
    sidebarLayout->addWidget(title);
    m_sideMenu = new SideMenuView(environment.userStore, versionStore, std::move(links), std::move(openUrl), m_sidebar);
    sidebarLayout->addWidget(m_sideMenu, 1);

    m_tabs = new QTabWidget(m_split);
    m_tabs->setObjectName(QStringLiteral("contentTabs"));
    m_tabs->setDocumentMode(true);
    ContentTabs::populate(m_tabs, environment);

    // This order gives the sidebar index 0 and the tabs index 1, which the stretch factors below
    // and setSizes in setSidebarVisible rely on. With factors 0 and 1, extra window width goes to
    // the tabs.
    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_tabs);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);

    m_toggleSidebar = new QAction(SymbolIcon::icon(QStringLiteral("sidebar.left")), QStringLiteral("Toggle Sidebar"), this);
    m_toggleSidebar->setObjectName(QStringLiteral("toggleSidebarAction"));
    m_toggleSidebar->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    m_toggleSidebar->setShortcutContext(Qt::WindowShortcut);
    connect(m_toggleSidebar, &QAction::triggered, this, [this] { setSidebarVisible(!isSidebarVisible()); });
    // A shortcut works through a widget that holds its action; adding it here keeps the key
    // independent of the button.
    addAction(m_toggleSidebar);
    auto *toggleButton = new QToolButton(m_tabs);
    toggleButton->setObjectName(QStringLiteral("toggleSidebarButton"));
    toggleButton->setDefaultAction(m_toggleSidebar);
    toggleButton->setAutoRaise(true);
    // Set after setDefaultAction, which copies the action's own tooltip to the button and would
    // replace this one.
    toggleButton->setToolTip(QStringLiteral("Show or hide the sidebar (Ctrl+Alt+S)"));
    m_tabs->setCornerWidget(toggleButton, Qt::TopLeftCorner);

    connect(m_sideMenu, &SideMenuView::openLogin, this, [this] { setShowing(AccountScreen::login, true); });
    connect(m_sideMenu, &SideMenuView::openRegister, this, [this] { setShowing(AccountScreen::registration, true); });
    connect(m_sideMenu, &SideMenuView::openReset, this, [this] { setShowing(AccountScreen::reset, true); });
    connect(m_sideMenu, &SideMenuView::openProfile, this, [this] { setShowing(AccountScreen::profile, true); });

    m_sidebar->hide();
}

// isHidden reports the sidebar's own state. isVisible would also be false while the window itself
// is not shown yet, and the toggle would then go wrong.
bool ContentView::isSidebarVisible() const { return !m_sidebar->isHidden(); }

void ContentView::setSidebarVisible(bool visible)
{
    // Returning early keeps the width the user has dragged when the sidebar is already shown.
    if (visible == isSidebarVisible())
        return;
    m_sidebar->setVisible(visible);
    // Each reappearance starts at the ideal width: a splitter 1100 wide is split into 380 and 720.
    // The max keeps the second size from going negative in a narrow one.
    if (visible)
        m_split->setSizes({sidebarIdealWidth, std::max(0, m_split->width() - sidebarIdealWidth)});
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the content appears it starts with the sidebar hidden.
    if (!event->spontaneous())
        setSidebarVisible(false);
}

QSize ContentView::popoverMinimumSize(AccountScreen screen)
{
    switch (screen) {
    case AccountScreen::login:
        return QSize(380, 320);
    case AccountScreen::registration:
        return QSize(420, 380);
    case AccountScreen::reset:
        return QSize(380, 280);
    case AccountScreen::profile:
        return QSize(460, 0);
    }
    // An invalid QSize is -1 by -1, so expandedTo in AccountPopover would leave the content's own
    // minimum unchanged.
    return QSize();
}

// The enum values 0 to 3 index the array directly, so a fifth screen needs a longer m_popovers as
// well as a new case in both switches.
bool ContentView::isShowing(AccountScreen screen) const { return !m_popovers[int(screen)].isNull(); }

AccountPopover *ContentView::popover(AccountScreen screen) const { return m_popovers[int(screen)]; }

void ContentView::setShowing(AccountScreen screen, bool show)
{
    QPointer<AccountPopover> &slot = m_popovers[int(screen)];
    if (!show) {
        if (AccountPopover *open = slot) {
            // Cleared before close, because closing hides the popover and emits closed while this
            // call is still running. The handler below then finds no match and does nothing.
            slot = nullptr;
            open->close();
        }
        return;
    }
    // A second request for a screen already open keeps the existing popover and what was typed in
    // it.
    if (slot)
        return;
    // Every screen's completion and close actions only clear its flag.
    auto dismiss = [this, screen] { setShowing(screen, false); };
    QWidget *content = AccountScreens::make(screen, m_environment.userStore, dismiss);
    auto *open = new AccountPopover(content, popoverMinimumSize(screen), this);
    open->setObjectName(QStringLiteral("accountPopover"));
    slot = open;
    // The comparison lets a popover clear just its own entry: a late signal from an old one cannot
    // clear the flag of a newer one for the same screen. It is connected before present so that no
    // close is missed.
    connect(open, &AccountPopover::closed, this, [this, screen, open] {
        if (m_popovers[int(screen)] == open)
            m_popovers[int(screen)] = nullptr;
    });
    open->present();
}

} // namespace quorvel
