/*
 * Shows a given widget in a popup frame that deletes itself once it is hidden. The constructor
 * takes the content into its layout, and present then sizes, places and shows the frame. Whatever
 * hides it leads through hideEvent, which emits closed before the frame goes away.
 */
#include "app/views/AccountPopover.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

AccountPopover::AccountPopover(QWidget *content, QSize minimumSize, QWidget *anchor)
    : QFrame(anchor, Qt::Popup), m_anchor(anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(content, 0, Qt::AlignCenter);
    // The larger value wins in each direction: a content minimum of 400x200 with 380x320 asked for
    // becomes 400x320.
    content->setMinimumSize(content->minimumSize().expandedTo(minimumSize));
}

void AccountPopover::present()
{
    adjustSize();
    const QRect bounds(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(bounds.center());
    if (const QScreen *screen = m_anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
        // does not allow. A frame 900 wide on a screen from 0 to 799 gets bounds 0 and 0, so its
        // left edge stays visible.
        frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() - frame.height())));
    }
    move(frame.topLeft());
    show();
}

void AccountPopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit closed();
    // Closed by a click outside (which only hides a popup): go away for good.
    close();
}

} // namespace quorvel
