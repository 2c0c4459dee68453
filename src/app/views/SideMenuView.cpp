/*
 * Builds the sidebar's three cards once, in the constructor, and from then on changes only their
 * texts and visibility. The section builders keep the widgets that vary in members, so they must
 * all have run before refreshAccount() or refreshVersion() is called. A signal from either store
 * leads to one of those two functions, which read the store afresh and take no data from the
 * signal. Clicks leave the view as its own signals, as calls to m_openUrl or as a refresh request
 * to the version store. Showing the view also asks that store for a check.
 */
#include "app/views/SideMenuView.h"

#include "account/UserStore.h"
#include "app/VersionStore.h"
#include "account/views/BusyIndicator.h"
#include "app/views/SymbolIcon.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/InspectorStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Shared by the download button and the information links, which stay visible but disabled when
// their address is not browsable.
const QString notConfiguredTip = QStringLiteral("The product web site is not configured.");

QFont headlineFont(const QFont &base)
{
    QFont font = base;
    font.setBold(true);
    return font;
}

QFont captionFont(const QFont &base)
{
    QFont font = base;
    // A 10 pt base gives 8.5 pt. The base must be sized in points, since pointSizeF() is -1 for a
    // font sized in pixels.
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel's default, Qt::AutoText, would render a string that looks like HTML as rich text.
    label->setTextFormat(Qt::PlainText); // names and errors come from the network
    return label;
}

// Pass false for secondary when the label needs the normal text colour or gets a colour of its
// own, as the new version badge and errorLabel() do.
QLabel *captionLabel(const QString &text, QWidget *parent, bool secondary = true)
{
    QLabel *label = plainLabel(text, parent);
    label->setFont(captionFont(label->font()));
    // The placeholder colour is too faint for text that is read (3.8:1 on
    // the light card); the quieter text colour keeps 4.5:1 on either palette.
    if (secondary)
        AppStyle::setTextColor(label, AppStyle::secondary());
    return label;
}

// Starts empty: refreshAccount() and refreshVersion() fill in the text. The colour is worked out
// once, from the palette in force when the label is made.
QLabel *errorLabel(QWidget *parent)
{
    QLabel *label = captionLabel(QString(), parent, false);
    QPalette palette = label->palette();
    // The error red, lightened on a dark card until it reads there (with a
    // margin: the card is translucent and its colour is only close to this).
    const QColor card = AppStyle::mix(palette.color(QPalette::Window), QColor(128, 128, 128), 0.12);
    palette.setColor(QPalette::WindowText, AppStyle::withContrast(QColor(0xd7, 0x26, 0x1e), card, 4.8));
    label->setPalette(palette);
    // The menu has no horizontal scroll bar, so a long reason has to wrap to stay readable.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *iconLabel(const QString &symbol, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(SymbolIcon::icon(symbol).pixmap(size, size));
    // The label keeps the size of its picture whatever room the row has; a caller that needs a
    // larger box has to set the size again, as the avatar does.
    label->setFixedSize(size, size);
    return label;
}

// The layout comes back without a parent, so the caller must give it to a widget or to another
// layout, which then owns it. A negative spacing keeps the style's default.
QHBoxLayout *row(int spacing = -1)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

} // namespace

// Neither store is owned here. Both must be non-null and outlive the view, because the
// constructor, the refresh functions and showEvent() use them unchecked.
SideMenuView::SideMenuView(UserStore *userStore, VersionStore *versionStore, WebLinks::SiteLinks links,
                           UrlOpener openUrl, QWidget *parent)
    : QWidget(parent), m_userStore(userStore), m_versionStore(versionStore), m_links(std::move(links)),
      m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("sideMenu"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sideMenuScroll"));
    // The content follows the width of the viewport. With the horizontal bar off, the cards have
    // to fit that width; only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 1);

    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("sideMenuContent"));
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(12, 10, 12, 12);
    sections->setSpacing(16);
    sections->addWidget(makeAccountSection());
    sections->addWidget(makeAppSection());
    sections->addWidget(makeInformationSection());
    // Takes up the spare height, so the cards stay together at the top instead of spreading out.
    sections->addStretch(1);
    scroll->setWidget(content);

    // The user and the last error are drawn on the same card, so both signals lead to one function
    // that redraws the two together.
    connect(m_userStore, &UserStore::userChanged, this, &SideMenuView::refreshAccount);
    connect(m_userStore, &UserStore::lastErrorChanged, this, &SideMenuView::refreshAccount);
    connect(m_versionStore, &VersionStore::changed, this, &SideMenuView::refreshVersion);
    // The signals report later changes only, so the first state is drawn by hand. Without these
    // calls both account areas and all four version pages would show at once.
    refreshAccount();
    refreshVersion();
}

// The section builders cast the card's layout to QVBoxLayout without a check, so a different
// layout type here means changing each of them.
QWidget *SideMenuView::makeCard(const QString &objectName)
{
    auto *card = new QFrame(this);
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector limits the rule to the card itself. A bare QFrame rule would also paint the
    // labels inside it, since QLabel derives from QFrame.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: rgba(128, 128, 128, 0.12); border-radius: 8px; }")
                            .arg(objectName));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return card;
}

// Builds the signed-out area and the profile row side by side in one card; refreshAccount() then
// shows one of the two. The error label below belongs to neither and can appear in both states.
QWidget *SideMenuView::makeAccountSection()
{
    QWidget *card = makeCard(QStringLiteral("accountSection"));
    auto *layout = static_cast<QVBoxLayout *>(card->layout());

    // Signed out: a note and the three entry points.
    m_signedOut = new QWidget(card);
    m_signedOut->setObjectName(QStringLiteral("signedOutArea"));
    auto *signedOut = new QVBoxLayout(m_signedOut);
    signedOut->setContentsMargins(0, 0, 0, 0);
    signedOut->setSpacing(8);
    signedOut->addWidget(captionLabel(QStringLiteral("You are not signed in."), m_signedOut));
    auto *buttons = row(8);
    auto *login = new QPushButton(QStringLiteral("Login"), m_signedOut);
    login->setObjectName(QStringLiteral("loginButton"));
    // The highlight, deepened where white on it would not read.
    login->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: %1; color: white;"
        " border: none; border-radius: 5px; padding: 4px 12px; }"
        "QPushButton:pressed { background-color: palette(dark); }")
                             .arg(InspectorStyle::prominentFill(AppStyle::accent()).name()));
    auto *registerButton = new QPushButton(QStringLiteral("Register"), m_signedOut);
    registerButton->setObjectName(QStringLiteral("registerButton"));
    auto *reset = new QPushButton(QStringLiteral("Forgot password"), m_signedOut);
    reset->setObjectName(QStringLiteral("forgotPasswordButton"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(login);
    buttons->addWidget(registerButton);
    buttons->addWidget(reset);
    // Keeps the three buttons at their natural width on the left.
    buttons->addStretch(1);
    signedOut->addLayout(buttons);
    // These connect a signal to a signal: the view opens nothing itself and leaves the reaction to
    // whoever listens.
    connect(login, &QPushButton::clicked, this, &SideMenuView::openLogin);
    connect(registerButton, &QPushButton::clicked, this, &SideMenuView::openRegister);
    connect(reset, &QPushButton::clicked, this, &SideMenuView::openReset);
    layout->addWidget(m_signedOut);

    // Signed in: the whole row opens the profile.
    m_profileButton = new QPushButton(card);
    m_profileButton->setObjectName(QStringLiteral("profileButton"));
    m_profileButton->setFlat(true);
    m_profileButton->setCursor(Qt::PointingHandCursor);
    m_profileButton->setStyleSheet(QStringLiteral("QPushButton#profileButton { text-align: left; border: none; }"));
    auto *profile = row(10);
    profile->setContentsMargins(0, 0, 0, 0);
    QLabel *avatar = iconLabel(QStringLiteral("person.crop.circle"), 26, m_profileButton);
    // Replaces the square size set by iconLabel(). The picture stays 26 pixels high in a 32 pixel
    // box, so centring leaves 3 pixels above and below it.
    avatar->setFixedSize(26, 32);
    avatar->setAlignment(Qt::AlignCenter);
    profile->addWidget(avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_profileName = plainLabel(QString(), m_profileButton);
    m_profileName->setObjectName(QStringLiteral("profileName"));
    m_profileName->setFont(headlineFont(m_profileName->font()));
    m_profileEmail = captionLabel(QString(), m_profileButton);
    m_profileEmail->setObjectName(QStringLiteral("profileEmail"));
    names->addWidget(m_profileName);
    names->addWidget(m_profileEmail);
    profile->addLayout(names);
    profile->addStretch(1);
    m_profileButton->setLayout(profile);
    // Makes a click on the picture or a text count as a click on the button. findChildren() finds
    // only what exists by now, so a child added to the row later needs the attribute set
    // separately.
    for (QWidget *child : m_profileButton->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_profileButton, &QPushButton::clicked, this, &SideMenuView::openProfile);
    layout->addWidget(m_profileButton);

    m_accountError = errorLabel(card);
    m_accountError->setObjectName(QStringLiteral("accountError"));
    layout->addWidget(m_accountError);
    return card;
}

// Called once for each of the three pages that offer a re-check. The buttons get the same object
// name, so a search by name has to start from the page to find the right one. The view is only
// their first parent; the page's layout moves them to the page.
QToolButton *SideMenuView::makeRefreshButton(const QString &objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIcon(SymbolIcon::icon(QStringLiteral("arrow.clockwise")));
    button->setToolTip(QStringLiteral("Refresh"));
    button->setCursor(Qt::PointingHandCursor);
    // The click changes nothing on screen by itself. The page switches when the store emits
    // changed and refreshVersion() runs.
    connect(button, &QToolButton::clicked, m_versionStore, &VersionStore::refreshUpdates);
    return button;
}

// Creates the pages for all update states up front and keeps pointers only to the pages and to the
// labels whose text varies. refreshVersion() picks the page and fills in its labels.
QWidget *SideMenuView::makeAppSection()
{
    QWidget *card = makeCard(QStringLiteral("appSection"));
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    QLabel *title = plainLabel(QStringLiteral("App"), card);
    title->setFont(headlineFont(title->font()));
    layout->addWidget(title);

    // One block per update state; only the current one is shown, so the card
    // takes the height of that block alone.
    m_versionPages = new QWidget(card);
    m_versionPages->setObjectName(QStringLiteral("versionPages"));
    auto *pages = new QVBoxLayout(m_versionPages);
    pages->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_versionPages);

    // Checking: two small spinners frame the text; no re-check is offered.
    m_checkingPage = new QWidget(m_versionPages);
    m_checkingPage->setObjectName(QStringLiteral("checkingPage"));
    {
        auto *line = row(8);
        m_checkingPage->setLayout(line);
        line->addWidget(new BusyIndicator(m_checkingPage));
        line->addWidget(captionLabel(QStringLiteral("Checking for updates…"), m_checkingPage));
        line->addStretch(1);
        // The stretch before it pushes this second spinner to the right edge, opposite the first.
        line->addWidget(new BusyIndicator(m_checkingPage));
    }

    m_upToDatePage = new QWidget(m_versionPages);
    m_upToDatePage->setObjectName(QStringLiteral("upToDatePage"));
    {
        auto *line = row();
        m_upToDatePage->setLayout(line);
        m_upToDateVersion = plainLabel(QString(), m_upToDatePage);
        m_upToDateVersion->setObjectName(QStringLiteral("currentVersionLabel"));
        line->addWidget(m_upToDateVersion);
        line->addStretch(1);
        line->addWidget(iconLabel(QStringLiteral("checkmark.seal"), 14, m_upToDatePage));
        line->addWidget(captionLabel(QStringLiteral("Up to date"), m_upToDatePage));
        line->addWidget(makeRefreshButton(QStringLiteral("refreshButton")));
    }

    // A check that could not be completed says so, with the reason.
    m_failedPage = new QWidget(m_versionPages);
    m_failedPage->setObjectName(QStringLiteral("checkFailedPage"));
    {
        // The reason gets a line of its own below the status row, so it can wrap over the full
        // width of the card.
        auto *column = new QVBoxLayout(m_failedPage);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *line = row();
        m_failedVersion = plainLabel(QString(), m_failedPage);
        line->addWidget(m_failedVersion);
        line->addStretch(1);
        line->addWidget(iconLabel(QStringLiteral("exclamationmark.triangle"), 14, m_failedPage));
        line->addWidget(captionLabel(QStringLiteral("Could not check for updates"), m_failedPage));
        line->addWidget(makeRefreshButton(QStringLiteral("refreshButton")));
        // The row had no parent until now. Adding it to the column also moves its refresh button
        // from the view to this page.
        column->addLayout(line);
        m_failedError = errorLabel(m_failedPage);
        m_failedError->setObjectName(QStringLiteral("updateError"));
        column->addWidget(m_failedError);
    }

    m_availablePage = new QWidget(m_versionPages);
    m_availablePage->setObjectName(QStringLiteral("updateAvailablePage"));
    {
        auto *column = new QVBoxLayout(m_availablePage);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *first = row();
        m_availableCurrent = plainLabel(QString(), m_availablePage);
        first->addWidget(m_availableCurrent);
        first->addStretch(1);
        // False keeps the normal text colour, as the badge gets an orange tint behind it.
        m_availableNew = captionLabel(QString(), m_availablePage, false);
        m_availableNew->setObjectName(QStringLiteral("newVersionBadge"));
        m_availableNew->setStyleSheet(QStringLiteral(
            "QLabel { background-color: rgba(255, 149, 0, 0.18); border-radius: 6px; padding: 3px 6px; }"));
        first->addWidget(m_availableNew);
        column->addLayout(first);

        auto *second = row(8);
        // The icon takes the highlighted text colour to match the button's label;
        // SymbolIcon::icon() would draw it in the secondary colour used on plain cards.
        auto *download = new QPushButton(
            SymbolIcon::tinted(QStringLiteral("square.and.arrow.down"), palette().color(QPalette::HighlightedText)),
            QStringLiteral("Download"), m_availablePage);
        download->setObjectName(QStringLiteral("downloadLink"));
        download->setCursor(Qt::PointingHandCursor);
        download->setStyleSheet(QStringLiteral(
            "QPushButton { background-color: palette(highlight); color: palette(highlighted-text);"
            " border: none; border-radius: 5px; padding: 4px 12px; }"
            "QPushButton:disabled { background-color: palette(mid); }"));
        // The address is fixed at construction, so the button's state is settled here once and
        // refreshVersion() never touches it.
        if (WebLinks::isBrowsable(m_links.downloadURL)) {
            const QUrl url = m_links.downloadURL;
            // The lambda holds its own copy of the address. Naming this view as the context ends
            // the connection when the view is destroyed, so m_openUrl is not called after that.
            connect(download, &QPushButton::clicked, this, [this, url] { m_openUrl(url); });
        } else {
            download->setEnabled(false);
            download->setToolTip(notConfiguredTip);
        }
        second->addWidget(download);
        second->addWidget(makeRefreshButton(QStringLiteral("refreshButton")));
        second->addStretch(1);
        column->addLayout(second);
    }

    // A new page has to join this list and the one in refreshVersion(): this one lays it out, the
    // other hides it while another state is current.
    for (QWidget *page : {m_checkingPage, m_upToDatePage, m_failedPage, m_availablePage})
        pages->addWidget(page);
    return card;
}

// Decides once, from the address, whether the link works. A browsable one gets a click handler and
// shows its target as a tooltip; any other is disabled and gets no handler.
QPushButton *SideMenuView::makeLink(const QString &objectName, const QString &title, const QString &symbol,
                                    const QUrl &url)
{
    auto *link = new QPushButton(SymbolIcon::icon(symbol), title, this);
    link->setObjectName(objectName);
    link->setFlat(true);
    link->setFont(captionFont(link->font()));
    link->setIconSize(QSize(14, 14));
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 1px 0px; }"));
    if (WebLinks::isBrowsable(url)) {
        // toDisplayString() leaves out a password contained in the address.
        link->setToolTip(url.toDisplayString());
        // Capturing the reference parameter by value copies the address, so the handler does not
        // depend on the caller's object staying alive.
        connect(link, &QPushButton::clicked, this, [this, url] { m_openUrl(url); });
    } else {
        link->setEnabled(false);
        link->setToolTip(notConfiguredTip);
    }
    return link;
}

// Keeps no widget in a member: the addresses do not change after construction, so neither refresh
// function has anything to do on this card.
QWidget *SideMenuView::makeInformationSection()
{
    QWidget *card = makeCard(QStringLiteral("informationSection"));
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    QLabel *title = plainLabel(QStringLiteral("Information"), card);
    title->setFont(headlineFont(title->font()));
    layout->addWidget(title);
    auto *links = new QVBoxLayout;
    links->setSpacing(6);
    // The left alignment keeps each button as wide as its content, so the empty space beside a
    // link does not react to clicks.
    links->addWidget(makeLink(QStringLiteral("termsLink"), QStringLiteral("Terms of Service"),
                              QStringLiteral("doc.text"), m_links.termsURL),
                     0, Qt::AlignLeft);
    links->addWidget(makeLink(QStringLiteral("privacyLink"), QStringLiteral("Privacy Policy"),
                              QStringLiteral("lock.shield"), m_links.privacyURL),
                     0, Qt::AlignLeft);
    links->addWidget(makeLink(QStringLiteral("faqLink"), QStringLiteral("FAQ"), QStringLiteral("questionmark.circle"),
                              m_links.faqURL),
                     0, Qt::AlignLeft);
    layout->addLayout(links);
    return card;
}

// Reads both the user and the error whichever signal arrived, so running it again without a change
// just redraws the same state.
void SideMenuView::refreshAccount()
{
    const std::optional<UserProfile> user = m_userStore->user();
    m_signedOut->setVisible(!user.has_value());
    m_profileButton->setVisible(user.has_value());
    if (user) {
        // Without a display name the email takes its place and then appears on both lines.
        m_profileName->setText(user->displayName.value_or(user->email));
        m_profileEmail->setText(user->email);
        // QPushButton derives its size from its own text and icon, both empty here, and ignores
        // the layout set on it. Without this minimum the two lines would be squeezed. It comes
        // after the texts because the layout's hint depends on them.
        m_profileButton->setMinimumHeight(m_profileButton->layout()->sizeHint().height());
    }
    const std::optional<QString> error = m_userStore->lastError();
    m_accountError->setText(error.value_or(QString()));
    // Hidden rather than just left empty, so the label takes no room in the card.
    m_accountError->setVisible(error.has_value());
}

// Writes the labels of the current state's page, then shows that page alone. The other pages keep
// their old texts, which does no harm because each is rewritten whenever its state comes up again.
void SideMenuView::refreshVersion()
{
    const VersionStore::Status status = m_versionStore->status();
    const QString current = m_versionStore->currentVersion();
    // A valid starting page means that a kind matching none of the cases would still leave one
    // page visible instead of an empty card.
    QWidget *page = m_checkingPage;
    switch (status.kind) {
    case VersionStore::Status::Kind::checking:
        page = m_checkingPage;
        break;
    case VersionStore::Status::Kind::upToDate:
        m_upToDateVersion->setText(QStringLiteral("Version ") + current);
        page = m_upToDatePage;
        break;
    case VersionStore::Status::Kind::checkFailed:
        m_failedVersion->setText(QStringLiteral("Version ") + current);
        m_failedError->setText(status.error);
        page = m_failedPage;
        break;
    case VersionStore::Status::Kind::updateAvailable:
        m_availableCurrent->setText(QStringLiteral("Current: ") + current);
        m_availableNew->setText(QStringLiteral("New: ") + status.latest);
        page = m_availablePage;
        break;
    }
    // One page matches the pointer and the rest are hidden: for upToDate, m_upToDatePage gets true
    // and the other three get false.
    for (QWidget *candidate : {m_checkingPage, m_upToDatePage, m_failedPage, m_availablePage})
        candidate->setVisible(candidate == page);
}

void SideMenuView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Only a show made by the application itself asks for a check.
    if (!event->spontaneous())
        m_versionStore->checkOnAppear();
}

} // namespace quorvel
