#pragma once

#include "store/GameSession.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// What the session editor derives from its draft on every change: the return on
// investment, the tournament warning and the badges.
namespace quorvel::SessionEditorValues {

// Net ÷ invested while something positive is invested.
std::optional<double> roi(const GameSession &session);

// "Place can’t be greater than entrants." for a tournament whose set place is
// above its set number of entrants (both above 0). Saving is never blocked.
std::optional<QString> tournamentWarning(const GameSession &session);

struct Badge {
    enum class Tone { positive, negative, neutral }; // green, red, gray
    QString title;
    QString value; // empty: the title alone
    Tone tone = Tone::neutral;
    double fillOpacity = 0.75;
    friend bool operator==(const Badge &, const Badge &) = default;
};

// The Details card's badges: Net always, ROI when there is one.
QList<Badge> detailBadges(const GameSession &session, const QLocale &locale = QLocale());

// "ITM" (green) or "—" (gray) when the tournament's in-the-money value is known.
std::optional<Badge> inTheMoneyBadge(const GameSession &session);

} // namespace quorvel::SessionEditorValues
