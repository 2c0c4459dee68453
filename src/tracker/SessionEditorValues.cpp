/*
 * Works out the editor's hints from a session by plain calculation, keeping no state; a value that
 * cannot be given comes back as none, and detailBadges then leaves out the ROI badge.
 */
#include "tracker/SessionEditorValues.h"

#include "tracker/TrackerFormat.h"

namespace quorvel::SessionEditorValues {

std::optional<double> roi(const GameSession &session)
{
    // Guards the division: a net of 50 on 200 invested gives 0.25, and nothing invested gives no
    // ratio.
    if (session.invested > 0)
        return session.net() / session.invested;
    return std::nullopt;
}

std::optional<QString> tournamentWarning(const GameSession &session)
{
    if (session.type != GameSession::GameType::tournament || !session.place || !session.entrants)
        return std::nullopt;
    // Place 10 of 10 draws no warning; 11 of 10 does.
    if (*session.place > 0 && *session.entrants > 0 && *session.place > *session.entrants)
        return QStringLiteral("Place can’t be greater than entrants.");
    return std::nullopt;
}

QList<Badge> detailBadges(const GameSession &session, const QLocale &locale)
{
    using Tone = Badge::Tone;
    const double net = session.net();
    // A net of exactly 0 takes the positive tone.
    QList<Badge> badges{{QStringLiteral("Net"), TrackerFormat::formatMoney(net, locale),
                         net >= 0 ? Tone::positive : Tone::negative, 0.75}};
    if (const auto ratio = roi(session)) {
        badges.append({QStringLiteral("ROI"), TrackerFormat::formatPercent(*ratio),
                       *ratio >= 0 ? Tone::positive : Tone::negative, 0.75});
    }
    return badges;
}

std::optional<Badge> inTheMoneyBadge(const GameSession &session)
{
    const auto itm = session.isITM();
    // Unknown gives no badge at all, whereas a known false gives the dash.
    if (!itm)
        return std::nullopt;
    if (*itm)
        return Badge{QStringLiteral("ITM"), QString(), Badge::Tone::positive, 0.55};
    return Badge{QStringLiteral("—"), QString(), Badge::Tone::neutral, 0.55};
}

} // namespace quorvel::SessionEditorValues
