/*
 * Holds a flat, read-only list of sessions and gives each row one text built from its fields.
 * setSessions() replaces the whole list at once, so a row number, including one from rowOf(),
 * holds only until the next call. The static text helpers work on a session alone and need no
 * model.
 */
#include "tracker/views/sessions/SessionListModel.h"

#include "tracker/TrackerFormat.h"

namespace quorvel {

namespace {

// A missing count shows as a dash, while a stored 0 shows as "0".
QString countText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("—");
}

} // namespace

void SessionListModel::setSessions(QList<GameSession> sessions)
{
    // A reset makes attached views drop their selection and indexes; a row can be found again by
    // its id with rowOf().
    beginResetModel();
    m_sessions = std::move(sessions);
    endResetModel();
}

std::optional<int> SessionListModel::rowOf(qint64 id) const
{
    for (int row = 0; row < m_sessions.size(); ++row) {
        if (m_sessions[row].id == id)
            return row;
    }
    return std::nullopt;
}

int SessionListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_sessions.size());
}

QString SessionListModel::dateText(const GameSession &session)
{
    // The day is taken after converting to local time: 23:30 UTC shows as the next day at UTC+2.
    return TrackerFormat::formatMediumDate(session.date.toLocalTime().date());
}

// Gives two to six parts: both amounts, three counts for a tournament, and the model name if there
// is one. Counts held by a session of another type are not shown.
QStringList SessionListModel::detailTexts(const GameSession &session)
{
    QStringList parts{QStringLiteral("Invested: ") + TrackerFormat::formatMoney(session.invested),
                      QStringLiteral("Cash out: ") + TrackerFormat::formatMoney(session.cashOut)};
    if (session.type == GameSession::GameType::tournament) {
        parts << QStringLiteral("Place: ") + countText(session.place)
              << QStringLiteral("Entrants: ") + countText(session.entrants)
              << QStringLiteral("Prize places: ") + countText(session.prizePlaces);
    }
    // Shown as stored: a name of blanks still shows.
    if (session.modelName && !session.modelName->isEmpty())
        parts << QStringLiteral("Model: ") + *session.modelName;
    return parts;
}

QVariant SessionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_sessions.size())
        return {};
    const GameSession &session = m_sessions[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // All four texts go into one arg() call, which fills the places in a single pass, so a
        // model name containing "%1" stays as typed.
        return QStringLiteral("%1  %2  %3\n%4")
            .arg(GameSession::rawText(session.type), dateText(session), TrackerFormat::formatMoney(session.net()),
                 detailTexts(session).join(QStringLiteral("  ")));
    default:
        return {};
    }
}

} // namespace quorvel
