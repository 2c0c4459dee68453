#pragma once

#include <QStyledItemDelegate>

namespace quorvel {

class SessionListModel;

// Paints a session row: the type in bold, the date and the net result (green from
// zero up, red below) on the first line; the amounts, the tournament figures and
// the model in small secondary text on the second.
class SessionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SessionRowDelegate(const SessionListModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const SessionListModel *m_model;
};

} // namespace quorvel
