#include "recognition/reading/AmountParser.h"

#include "common/Numbers.h"

#include <QList>

#include <cmath>

namespace quorvel {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isSeparator(QChar c) { return c == u',' || c == u'.'; }

// Strips one currency sign (and the spaces beside it) from either end.
QStringView withoutCurrency(QStringView text)
{
    text = text.trimmed();
    if (!text.isEmpty() && text.front().category() == QChar::Symbol_Currency)
        return text.mid(1).trimmed();
    if (!text.isEmpty() && text.back().category() == QChar::Symbol_Currency)
        return text.chopped(1).trimmed();
    return text;
}

std::optional<double> parseNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype lastSeparator = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSeparator(text[i]))
            lastSeparator = i;
        else if (!isDigit(text[i]))
            return std::nullopt;
    }

    QStringView integerPart = text;
    QStringView fraction;
    if (lastSeparator >= 0) {
        const qsizetype digitsAfter = text.size() - lastSeparator - 1;
        if (digitsAfter != 3) {
            integerPart = text.first(lastSeparator);
            fraction = text.mid(lastSeparator + 1);
        }
    }

    // integerPart now holds digits and thousands separators only.
    QString digits;
    digits.reserve(text.size() + 1);
    qsizetype groupStart = 0;
    bool grouped = false;
    for (qsizetype i = 0; i <= integerPart.size(); ++i) {
        if (i < integerPart.size() && !isSeparator(integerPart[i]))
            continue;
        const QStringView group = integerPart.mid(groupStart, i - groupStart);
        const bool last = i == integerPart.size();
        if (groupStart == 0) {
            if (!last) {
                grouped = true;
                if (group.isEmpty() || group.size() > 3 || group.front() == u'0')
                    return std::nullopt;
            }
        } else if (group.size() != 3) {
            return std::nullopt;
        }
        digits += group;
        groupStart = i + 1;
    }

    if (digits.isEmpty() && fraction.isEmpty())
        return std::nullopt; // a lone separator
    if (grouped && digits.isEmpty())
        return std::nullopt;
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    if (!fraction.isEmpty()) {
        digits += u'.';
        digits += fraction;
    }
    const std::optional<double> value = Numbers::parseDouble(digits);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> AmountParser::parseAmount(QStringView text)
{
    return parseNumber(withoutCurrency(text));
}

std::optional<double> AmountParser::parseOptionalAmount(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return parseAmount(*text);
}

double AmountParser::parseBigBlind(const std::optional<QString> &blinds)
{
    if (!blinds)
        return 0;
    // "small/big": each piece between "/" is filtered down to its amount, the
    // first run of digits and separators in it, so that words and signs around
    // the blinds do not count ("Blinds 10/20 BB" → 20, "NL $1/$2 USD" → 2). The
    // run stops at the first other character, so an ante after the big blind
    // ("10/20 Ante 2") is not glued onto it. Pieces without a digit do not count,
    // so a lone amount has no big blind; a third piece is ignored.
    int piece = 0;
    for (QStringView part : QStringView(*blinds).split(u'/')) {
        qsizetype digit = 0;
        while (digit < part.size() && !isDigit(part[digit]))
            ++digit;
        if (digit == part.size())
            continue;
        qsizetype begin = digit, end = digit;
        while (begin > 0 && isSeparator(part[begin - 1]))
            --begin;
        while (end < part.size() && (isDigit(part[end]) || isSeparator(part[end])))
            ++end;
        if (++piece == 2) {
            const std::optional<double> big = parseAmount(part.mid(begin, end - begin));
            return big ? *big : 0;
        }
    }
    return 0;
}

} // namespace quorvel
