/*
 * Normalizing, checking and listing card labels are separate steps: normalizing accepts any text,
 * so its result still has to be checked before it counts as a card.
 */
#include "annotator/cards/CardLabels.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace quorvel {

QString normalizeCardLabel(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    // Has to come before the general rule, which would turn "back" into "Bk".
    if (trimmed.compare(QLatin1String("back"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("back");
    if (trimmed.isEmpty())
        return trimmed;
    // For a single character both boundaries enclose that same character, which is why "a" gives
    // "Aa".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype firstEnd = graphemes.toNextBoundary();
    graphemes.toEnd();
    const qsizetype lastStart = graphemes.toPreviousBoundary();
    const QString first = trimmed.left(firstEnd);
    const QString last = trimmed.mid(lastStart);
    return first.toUpper() + last.toLower();
}

bool isValidCardLabel(QStringView label)
{
    static const QRegularExpression notation(QStringLiteral("^(A|K|Q|J|T|9|8|7|6|5|4|3|2)(s|h|d|c)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (label.compare(QLatin1String("back"), Qt::CaseInsensitive) == 0)
        return true;
    return notation.match(label.toString()).hasMatch();
}

const QStringList &allCardLabels()
{
    // Built once, on first use: 13 ranks times 4 suits plus "back" makes 53.
    static const QStringList labels = [] {
        QStringList out;
        for (const QChar rank : QStringLiteral("AKQJT98765432"))
            for (const QChar suit : QStringLiteral("shdc"))
                out << QString(rank) + suit;
        out << QStringLiteral("back");
        return out;
    }();
    return labels;
}

} // namespace quorvel
