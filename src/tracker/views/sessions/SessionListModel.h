#pragma once

#include "store/GameSession.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace quorvel {

// The rows of the session list: the filtered records, in their order.
class SessionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setSessions(QList<GameSession> sessions);
    const QList<GameSession> &sessions() const { return m_sessions; }
    const GameSession &session(int row) const { return m_sessions.at(row); }
    std::optional<int> rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The display text is the row's two lines as plain text (for screen readers
    // and tests); the delegate paints them.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The row's first line after the type: date, net; and the second line's parts.
    static QString dateText(const GameSession &session);
    static QStringList detailTexts(const GameSession &session);

private:
    QList<GameSession> m_sessions;
};

} // namespace quorvel
