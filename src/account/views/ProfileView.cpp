/*
 * Builds two pages in a stack, the account card and a signed-out notice, and lets the store's user
 * decide which one shows. The constructor creates the pages and labels that refresh() fills, so it
 * connects and calls refresh() last. Signing out runs from the card's button through askToLogout()
 * and its message box to the store; the page turns only when the store reports the change. Both
 * close buttons and a plain Escape just call the callback given by the owner.
 */
#include "account/views/ProfileView.h"

#include "account/UserStore.h"
#include "account/views/AccountFonts.h"
#include "account/views/AccountIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Made without a parent: the layout that takes the label later hands it to the widget it lays out,
// which then owns it.
QLabel *plainLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    // Names and addresses come from the server: shown as text, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The store is not owned and must outlive the view, as the sign-out still calls it. The callback
// is invoked without a test, so it must hold a callable.
ProfileView::ProfileView(UserStore *store, std::function<void()> onClose, int contentWidth, QWidget *parent)
    : QWidget(parent), m_store(store), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("ProfileView"));
    setMinimumSize(460, 250);

    auto *screen = new QVBoxLayout(this);
    screen->setContentsMargins(20, 0, 20, 0);
    screen->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 12, 0, 8);
    auto *title = new QLabel(QStringLiteral("Profile"));
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(scaledFont(font(), 1.4, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setIcon(AccountIcons::close());
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(30, 30);
    close->setToolTip(QStringLiteral("Close"));
    // Without a focus policy neither Tab nor a click moves the keyboard focus to this button.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, [this] { m_onClose(); });
    header->addWidget(close);
    screen->addLayout(header);

    m_content = new QStackedWidget;
    m_content->setObjectName(QStringLiteral("content"));

    // Signed in: the account card in a column of contentWidth.
    m_signedInPage = new QWidget;
    m_signedInPage->setObjectName(QStringLiteral("signedInPage"));
    auto *signedInRow = new QHBoxLayout(m_signedInPage);
    signedInRow->setContentsMargins(0, 6, 0, 6);
    // This stretch and its twin after the column share the spare width, which keeps the
    // fixed-width card centred.
    signedInRow->addStretch(1);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("accountCard"));
    card->setFixedWidth(contentWidth);
    // The fill is the text colour at 6 % opacity, so it darkens a light theme and lightens a dark
    // one; black text gives rgba(0, 0, 0, 0.06).
    QColor cardFill = palette().color(QPalette::WindowText);
    cardFill.setAlphaF(0.06);
    // The object name in the selector matters: a QLabel is a QFrame too, so a bare QFrame rule
    // would also paint the labels inside the card.
    card->setStyleSheet(QStringLiteral("QFrame#accountCard { background: rgba(%1, %2, %3, %4); border-radius: 10px; }")
                            .arg(cardFill.red())
                            .arg(cardFill.green())
                            .arg(cardFill.blue())
                            .arg(QString::number(cardFill.alphaF(), 'f', 2)));
    // Maximum makes the height hint the upper limit, so the card does not grow with the window and
    // the spare height goes to the stretch below it.
    card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(10, 10, 10, 10);
    cardRow->setSpacing(10);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("personIcon"));
    // Asked for at the widget's pixel ratio to stay sharp: at a ratio of 2 the pixmap has up to 48
    // by 48 pixels but still covers 24 by 24 points.
    icon->setPixmap(AccountIcons::person().pixmap(QSize(24, 24), devicePixelRatioF()));
    cardRow->addWidget(icon);
    cardRow->addSpacing(-2); // the identity group's 8 against the row's 10
    auto *identity = new QVBoxLayout;
    identity->setSpacing(4);
    m_name = plainLabel(QStringLiteral("nameLabel"));
    m_name->setFont(scaledFont(font(), 1.0, QFont::DemiBold));
    m_email = plainLabel(QStringLiteral("emailLabel"));
    m_email->setFont(scaledFont(font(), 0.85, QFont::Normal));
    // A palette role instead of a fixed colour, so the address stays dimmer than the name in
    // whatever theme is set.
    m_email->setForegroundRole(QPalette::PlaceholderText);
    identity->addWidget(m_name);
    identity->addWidget(m_email);
    cardRow->addLayout(identity);
    cardRow->addStretch(1);
    auto *logout = new QToolButton;
    m_logoutButton = logout;
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setAutoRaise(true);
    logout->setIcon(AccountIcons::logout());
    logout->setIconSize(QSize(20, 20));
    logout->setToolTip(QStringLiteral("Logout"));
    // The button shows only an icon, so screen readers need the name spelled out.
    logout->setAccessibleName(QStringLiteral("Logout"));
    connect(logout, &QToolButton::clicked, this, &ProfileView::askToLogout);
    cardRow->addWidget(logout);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(card);
    column->addStretch(1);
    signedInRow->addLayout(column);
    signedInRow->addStretch(1);
    m_content->addWidget(m_signedInPage);

    // Signed out: a notice and a way out.
    m_signedOutPage = new QWidget;
    m_signedOutPage->setObjectName(QStringLiteral("signedOutPage"));
    auto *signedOutRow = new QHBoxLayout(m_signedOutPage);
    signedOutRow->setContentsMargins(0, 6, 0, 6);
    signedOutRow->addStretch(1);
    auto *notice = new QVBoxLayout;
    notice->setSpacing(12);
    auto *noticeText = new QLabel(QStringLiteral("Please login to view profile."));
    noticeText->setObjectName(QStringLiteral("noticeLabel"));
    noticeText->setAlignment(Qt::AlignCenter);
    notice->addWidget(noticeText, 0, Qt::AlignHCenter);
    auto *closeText = new QPushButton(QStringLiteral("Close"));
    closeText->setObjectName(QStringLiteral("closeTextButton"));
    connect(closeText, &QPushButton::clicked, this, [this] { m_onClose(); });
    notice->addWidget(closeText, 0, Qt::AlignHCenter);
    notice->addStretch(1);
    signedOutRow->addLayout(notice);
    signedOutRow->addStretch(1);
    m_content->addWidget(m_signedOutPage);

    screen->addWidget(m_content, 1);

    // The signal reports later changes only; the direct call after it shows the user the store
    // already holds.
    connect(m_store, &UserStore::userChanged, this, &ProfileView::refresh);
    refresh();
}

// The box is kept after it closes, so its existence alone does not mean that the question is up.
bool ProfileView::showLogoutConfirm() const { return m_confirm && m_confirm->isVisible(); }

void ProfileView::refresh()
{
    const std::optional<UserProfile> &user = m_store->user();
    if (!user) {
        m_content->setCurrentWidget(m_signedOutPage);
        return;
    }
    // Only a missing name becomes a dash; a name that is present but empty is shown empty.
    m_name->setText(user->displayName.value_or(QStringLiteral("\u2014")));
    m_email->setText(user->email);
    m_content->setCurrentWidget(m_signedInPage);
}

void ProfileView::askToLogout()
{
    // Built on first use and then reused, so the click handler is connected once and one
    // confirmation gives one signOut().
    if (!m_confirm) {
        m_confirm = new QMessageBox(this);
        // A popup of its own: the screen lives in a popover, and a modal window
        // opening would close every popup, this screen with it, before the
        // question could be answered. A click outside dismisses it like Cancel.
        m_confirm->setWindowFlags(Qt::Popup);
        m_confirm->setObjectName(QStringLiteral("logoutConfirm"));
        // A popup has no window frame: its edge is drawn, as the popover's is.
        m_confirm->setStyleSheet(QStringLiteral("QMessageBox#logoutConfirm { border: 1px solid palette(mid); }"));
        m_confirm->setIcon(QMessageBox::NoIcon);
        m_confirm->setTextFormat(Qt::PlainText);
        m_confirm->setText(QStringLiteral("Are you sure you want to logout?"));
        m_confirm->setWindowTitle(QStringLiteral("Logout"));
        m_confirm->addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("cancelLogout"));
        QPushButton *logout = m_confirm->addButton(QStringLiteral("Logout"), QMessageBox::DestructiveRole);
        logout->setObjectName(QStringLiteral("confirmLogout"));
        // Cancel is the default for Return as well as the answer for Escape, so signing out takes
        // a deliberate choice.
        m_confirm->setDefaultButton(QMessageBox::Cancel);
        m_confirm->setEscapeButton(QMessageBox::Cancel);
        // The signal comes for either button, hence the comparison with the captured pointer;
        // Cancel needs no work, as the box closes by itself.
        connect(m_confirm, &QMessageBox::buttonClicked, this, [this, logout](QAbstractButton *button) {
            // The screen stays open; the store's user change switches it.
            if (button == logout)
                m_store->signOut();
        });
    }
    // Attached to the sign-out button: below it, its right edges aligned.
    m_confirm->adjustSize();
    // The box must have its final size by now, since its width sets the left edge. With a 30 by 30
    // button at (500, 100) on the screen, the point is (530, 134), and a box 200 wide starts at x
    // = 330.
    const QPoint below = m_logoutButton->mapToGlobal(QPoint(m_logoutButton->width(), m_logoutButton->height() + 4));
    m_confirm->move(below.x() - m_confirm->width(), below.y());
    // open() returns at once; the answer arrives later through the buttonClicked handler.
    m_confirm->open();
}

void ProfileView::keyPressEvent(QKeyEvent *event)
{
    // Only the bare key closes: Escape with Shift or Ctrl goes on to QWidget. Returning here
    // leaves the event accepted, so no parent widget acts on it as well.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
