/*
 * Draws a status text shortened to the badge's width and opens a popup with the full text on a
 * click. setStatus stores the text and passes it to the popup too once that exists. The popup is
 * built on first use and kept for later openings, and an event filter on it turns each hide into
 * the badge's popoverClosed signal.
 */
#include "annotator/views/StatusBadge.h"

#include "widgets/style/AppStyle.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Tells the badge when its popup closes, however that happens.
class PopoverWatcher : public QObject {
public:
    PopoverWatcher(StatusBadge *badge, QObject *parent)
        : QObject(parent), m_badge(badge)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A popup can close by a click outside, by Escape or from code; each way ends in a Hide
        // event, so this one check covers them.
        if (event->type() == QEvent::Hide)
            emit m_badge->popoverClosed();
        // The event is passed on rather than swallowed, so the popup still handles its own hiding.
        return QObject::eventFilter(watched, event);
    }

private:
    StatusBadge *m_badge;
};

} // namespace

StatusBadge::StatusBadge(QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("annotatorStatusBadge"));
    setFlat(true);
    setFixedHeight(31);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Connected first, so on a click the popover is already open when handlers added by the
    // badge's users run.
    connect(this, &QPushButton::clicked, this, &StatusBadge::openPopover);
}

void StatusBadge::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    setAccessibleName(status);
    // Null until the popover is first opened.
    if (m_popoverText)
        m_popoverText->setText(status);
    update();
}

QString StatusBadge::shownText() const
{
    const QFontMetrics metrics(AppStyle::caption());
    // The 12 points are the 6 at each side that paintEvent leaves free; a 95 wide badge has 83 for
    // text.
    const int room = std::max(0, width() - 12);
    if (metrics.horizontalAdvance(m_status) <= room)
        return m_status;
    // A long status leads with a headline before its first colon ("Save
    // failed: …", "Not reloaded: …"): whole, it says more than the text cut
    // anywhere else. The popover has the rest.
    const qsizetype colon = m_status.indexOf(QStringLiteral(": "));
    // Rules out both a missing colon (-1) and one at the very start (0), which would leave a bare
    // ellipsis.
    if (colon > 0) {
        const QString headline = m_status.left(colon) + QChar(0x2026);
        if (metrics.horizontalAdvance(headline) <= room)
            return headline;
    }
    return metrics.elidedText(m_status, Qt::ElideRight, room);
}

void StatusBadge::openPopover()
{
    if (!m_popover) {
        m_popover = new QFrame(this, Qt::Popup);
        m_popover->setObjectName(QStringLiteral("annotatorStatusPopover"));
        static_cast<QFrame *>(m_popover)->setFrameShape(QFrame::StyledPanel);
        m_popover->setFixedWidth(360);
        auto *column = new QVBoxLayout(m_popover);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        column->addWidget(AppStyle::plainLabel(tr("Status"), AppStyle::headline(), QColor(), m_popover));
        QFont mono = QFont(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        m_popoverText = AppStyle::plainLabel(m_status, mono, QColor(), m_popover);
        m_popoverText->setObjectName(QStringLiteral("annotatorStatusText"));
        m_popoverText->setWordWrap(true);
        m_popoverText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(m_popoverText);
        // Installed once, with the popover as its owner; adding a filter on each opening would
        // report one closing several times.
        m_popover->installEventFilter(new PopoverWatcher(this, m_popover));
    }
    m_popoverText->setText(m_status);
    // Fits the height to the wrapped text at the fixed width of 360.
    m_popover->adjustSize();
    // Below the badge, its trailing edge under the badge's.
    const QPoint anchor = mapToGlobal(QPoint(width(), height() + 4));
    // A badge ending at x = 500 on the screen puts the popover's left edge at 500 - 360 = 140.
    m_popover->move(anchor.x() - m_popover->width(), anchor.y());
    m_popover->show();
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half the pen's width, so the one point outline lies wholly inside the badge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.setPen(QPen(AppStyle::gray(0.18), 1));
    painter.drawPath(path);
    painter.setFont(AppStyle::caption());
    painter.setPen(AppStyle::secondary());
    painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quorvel
