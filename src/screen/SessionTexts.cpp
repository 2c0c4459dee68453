#include "screen/SessionTexts.h"

#include <cmath>

namespace quorvel::SessionTexts {

QString actionTitle(PokerAction action)
{
    switch (action) {
    case PokerAction::wait:
        return QStringLiteral("Wait");
    case PokerAction::fold:
        return QStringLiteral("Fold");
    case PokerAction::check:
        return QStringLiteral("Check");
    case PokerAction::call:
        return QStringLiteral("Call");
    case PokerAction::bet:
        return QStringLiteral("Bet");
    case PokerAction::raise:
        return QStringLiteral("Raise");
    case PokerAction::allIn:
        return QStringLiteral("All-in");
    }
    return QString();
}

QString confidenceText(double confidence)
{
    // asprintf is locale-free, and "%.0f" rounds the way the format promises.
    return QString::asprintf("Conf: %.0f%%", confidence * 100.0);
}

QString boardModelStatus(bool hasBoardDetector, bool hasClassifier)
{
    if (hasBoardDetector && hasClassifier)
        return QStringLiteral("ML: Detector + Classifier");
    if (hasBoardDetector)
        return QStringLiteral("ML: Detector");
    if (hasClassifier)
        return QStringLiteral("ML: Classifier");
    return QStringLiteral("ML: —");
}

QString logTimeFormat(const QLocale &locale)
{
    // The long time format is the one with seconds; it ends in the time zone
    // ("t"), which a log line does not need. Quoted literals are kept as they are.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result.append(c);
    }
    // Separators left behind by the dropped zone (spaces, including the narrow
    // no-break kinds some locales use).
    while (!result.isEmpty() && (result.back().isSpace() || result.back() == QChar(0x202F)))
        result.chop(1);
    while (!result.isEmpty() && (result.front().isSpace() || result.front() == QChar(0x202F)))
        result.remove(0, 1);
    return result.isEmpty() ? QStringLiteral("HH:mm:ss") : result;
}

QString logTimeText(const QDateTime &timestamp, const QLocale &locale)
{
    return locale.toString(timestamp.toLocalTime().time(), logTimeFormat(locale));
}

QString seatRegionId(int seatIndex)
{
    return QStringLiteral("p") + QString::number(seatIndex) + QStringLiteral("_area");
}

} // namespace quorvel::SessionTexts
