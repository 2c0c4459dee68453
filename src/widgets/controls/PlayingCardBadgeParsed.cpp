/*
 * Turns a label into the texts, symbol names and colours a badge needs. The empty label and the
 * card back return early with fixed looks; whatever else comes in is treated as a face, with the
 * rank read from the front and the suit from the end, independently of each other.
 */
#include "widgets/controls/PlayingCardBadgeParsed.h"

#include "widgets/style/AppStyle.h"

#include <QTextBoundaryFinder>

namespace quorvel {

namespace {

// The label's user-perceived characters, so a combined character counts once.
QStringList graphemes(const QString &text)
{
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at 0 and returns -1 past the last boundary, so each round cuts one
    // character between two boundaries.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        parts.append(text.mid(start, end - start));
        start = end;
    }
    return parts;
}

} // namespace

PlayingCardBadgeParsed PlayingCardBadgeParsed::parse(const QString &raw)
{
    using namespace AppStyle;
    const QString s = raw.trimmed();
    PlayingCardBadgeParsed parsed;
    if (s.isEmpty()) {
        parsed.isEmpty = true;
        parsed.rankText = QStringLiteral("—");
        parsed.suitSymbol = QStringLiteral("minus");
        parsed.suitColor = secondary();
        parsed.borderColor = gray(0.35);
        parsed.fillColor = gray(0.08);
        return parsed;
    }
    // Tested before the face rules, which would read "back" as rank "B" with an unknown suit.
    if (s.compare(QLatin1String("back"), Qt::CaseInsensitive) == 0) {
        parsed.isBack = true;
        parsed.suitSymbol = QStringLiteral("rectangle.portrait.on.rectangle.portrait");
        parsed.suitColor = gray();
        parsed.borderColor = gray(0.5);
        parsed.fillColor = gray(0.12);
        return parsed;
    }

    // The text is not empty here, so first() and last() below have something to return.
    const QStringList characters = graphemes(s);
    // "10h" has three characters and gives rank "10". A bare "10" has two, so it falls through to
    // rank "1" with "0" as an unknown suit.
    if (characters.size() >= 3 && characters[0] == QLatin1String("1") && characters[1] == QLatin1String("0")) {
        parsed.rankText = QStringLiteral("10");
    } else {
        const QString first = characters.first().toUpper();
        // "Th" and "10h" end up with the same rank text.
        parsed.rankText = first == QLatin1String("T") ? QStringLiteral("10") : first;
    }

    // In a label of one character that character serves twice: "h" shows rank "H" over a heart.
    const QString suit = characters.last().toLower();
    if (suit == QLatin1String("c")) {
        parsed.suitSymbol = QStringLiteral("suit.club.fill");
        parsed.suitColor = black(0.8);
    } else if (suit == QLatin1String("s")) {
        parsed.suitSymbol = QStringLiteral("suit.spade.fill");
        parsed.suitColor = black();
    } else if (suit == QLatin1String("h")) {
        parsed.suitSymbol = QStringLiteral("suit.heart.fill");
        parsed.suitColor = red();
    } else if (suit == QLatin1String("d")) {
        parsed.suitSymbol = QStringLiteral("suit.diamond.fill");
        parsed.suitColor = red(0.85);
    } else {
        parsed.suitSymbol = QStringLiteral("questionmark");
        parsed.suitColor = secondary();
    }
    // "The suit colour at opacity x" replaces the colour's own opacity.
    parsed.borderColor = parsed.suitColor;
    parsed.borderColor.setAlphaF(float(0.45));
    parsed.fillColor = parsed.suitColor;
    parsed.fillColor.setAlphaF(float(0.1));
    return parsed;
}

} // namespace quorvel
