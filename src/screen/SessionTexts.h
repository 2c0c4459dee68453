#pragma once

#include "recognition/advice/PokerAction.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quorvel::SessionTexts {

// "Wait", "Fold", "Check", "Call", "Bet", "Raise", "All-in".
QString actionTitle(PokerAction action);
// "Conf: 72%": the confidence times 100 as a whole percentage, not clamped.
QString confidenceText(double confidence);
// The board card's model status: "ML: Detector + Classifier", "ML: Detector",
// "ML: Classifier" or "ML: —".
QString boardModelStatus(bool hasBoardDetector, bool hasClassifier);
// A log line's time of day in `locale`'s standard (long) time style with the
// seconds and without the date or the time zone: "3:04:05 PM" in en_US,
// "15:04:05" in de_DE.
QString logTimeText(const QDateTime &timestamp, const QLocale &locale = QLocale());
// The time format logTimeText uses for `locale`.
QString logTimeFormat(const QLocale &locale);
// "p" + zero-based seat index + "_area".
QString seatRegionId(int seatIndex);


} // namespace quorvel::SessionTexts
