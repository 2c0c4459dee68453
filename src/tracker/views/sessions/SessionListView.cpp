/*
 * Turns key presses, double clicks and the context menu of the list into signals that carry row
 * numbers; it changes no session itself. The view has a fixed height, which fitHeight() derives
 * from the model's rows within a lower and an upper bound.
 */
#include "tracker/views/sessions/SessionListView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace quorvel {

SessionListView::SessionListView(QWidget *parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view may take one row's size for all of them, and fitHeight() relies on the same rule
    // when it multiplies the height of row 0.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(minimumListHeight);
}

// Both hints return the current fixed height, so a layout follows what fitHeight() set last.
QSize SessionListView::sizeHint() const { return QSize(QListView::sizeHint().width(), height()); }
QSize SessionListView::minimumSizeHint() const { return QSize(100, height()); }

// Nothing connects this to the model, so it has to be called again when the number of rows
// changes. Ten rows of 40 want 400 plus the frame, before clamping; no model or no rows gives the
// minimum height.
void SessionListView::fitHeight()
{
    int rows = 0;
    if (model() && model()->rowCount() > 0)
        rows = sizeHintForRow(0) * model()->rowCount();
    const int wanted = rows + 2 * frameWidth();
    setFixedHeight(std::clamp(wanted, minimumListHeight, maximumListHeight));
}

bool SessionListView::isDeleteKey(const QKeyEvent *event)
{
    // The keypad modifier is masked out so that Del on the number pad counts too; Shift+Delete or
    // Ctrl+Backspace does not.
    return (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void SessionListView::keyPressEvent(QKeyEvent *event)
{
    if (isDeleteKey(event)) {
        // The rows are copied as plain numbers before the signal, so they stay readable if a
        // receiver resets the model.
        QList<int> rows;
        for (const QModelIndex &index : selectionModel()->selectedIndexes())
            rows.append(index.row());
        if (!rows.isEmpty())
            emit deleteRowsRequested(rows);
        // The key is consumed even with nothing selected, so it does not travel on to a parent
        // widget.
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// The right button only opens the context menu (sent by the window after the
// press); letting the list see it would select the row under the pointer.
void SessionListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void SessionListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Matches the press handler: the base class never saw the press, so it must not see the
    // release either.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void SessionListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        // On a row the base class is skipped, so the view's own doubleClicked signal is not
        // emitted; listeners use editRequested.
        emit editRequested(index.row());
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

// The actions keep the row number given here, not a model index. The menu is a child of the view,
// and the caller decides when it is deleted.
QMenu *SessionListView::makeContextMenu(int row)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sessionContextMenu"));
    connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this, [this, row] { emit editRequested(row); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
            [this, row] { emit deleteRequested(row); });
    return menu;
}

void SessionListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QMenu *menu = makeContextMenu(index.row());
    // popup() returns at once, so the menu cannot be deleted here. It deletes itself on closing;
    // otherwise each right click would leave one more child on the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace quorvel
