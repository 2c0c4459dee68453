#pragma once

#include <QListView>

class QMenu;

namespace quorvel {

// The session list: single selection, a double click or the context menu's "Edit"
// opens a row, the context menu's "Delete" deletes the clicked row, and Backspace
// (or Delete, where the tab's Delete command does not take it first) while the
// list has the focus deletes the selected row: the list's own row deletion. A
// right click opens the menu without selecting the row under it, so deleting
// another row from its menu leaves the selection alone. Its
// height follows its rows between 280 and 360; more rows scroll.
class SessionListView : public QListView {
    Q_OBJECT
public:
    static constexpr int minimumListHeight = 280;
    static constexpr int maximumListHeight = 360;

    explicit SessionListView(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Follows the rows' height within the two bounds.
    void fitHeight();

    // The context menu of `row`: "Edit", a divider, "Delete"; the caller owns it.
    QMenu *makeContextMenu(int row);

signals:
    void editRequested(int row);
    void deleteRequested(int row);
    void deleteRowsRequested(const QList<int> &rows);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    static bool isDeleteKey(const QKeyEvent *event);
};

} // namespace quorvel
