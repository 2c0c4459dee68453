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

// The multiplier of a shortened amount's last character ("1.2K", "3M").
double suffixMultiplier(QChar c)
{
    return c == u'K' || c == u'k' ? 1e3 : c == u'M' ? 1e6 : 0;
}

// A shortened amount: at most four digits, then at most one separator with
// one to three digits after it, which is the decimal mark whatever it is
// ("1.250K" is 1250, never 1,250,000), then the suffix.
std::optional<double> parseShortened(QStringView text)
{
    const double multiplier = text.size() >= 2 ? suffixMultiplier(text.back()) : 0;
    if (multiplier == 0)
        return std::nullopt;
    const QStringView number = text.chopped(1);
    qsizetype separator = -1;
    for (qsizetype i = 0; i < number.size(); ++i) {
        if (isSeparator(number[i]) && separator < 0)
            separator = i;
        else if (!isDigit(number[i]))
            return std::nullopt;
    }
    const qsizetype whole = separator < 0 ? number.size() : separator;
    const qsizetype fraction = separator < 0 ? 0 : number.size() - separator - 1;
    if (whole < 1 || whole > 4 || (separator >= 0 && (fraction < 1 || fraction > 3)))
        return std::nullopt;
    QString digits = number.toString();
    if (separator >= 0)
        digits[separator] = u'.';
    const std::optional<double> value = Numbers::parseDouble(digits);
    if (!value)
        return std::nullopt;
    return *value * multiplier;
}

} // namespace

std::optional<double> AmountParser::parseAmount(QStringView text)
{
    const QStringView number = withoutCurrency(text);
    if (!number.isEmpty() && suffixMultiplier(number.back()) != 0)
        return parseShortened(number);
    return parseNumber(number);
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
        // A shortened amount's suffix ("1K/2K"), not the first letter of a word.
        if (end < part.size() && suffixMultiplier(part[end]) != 0
            && (end + 1 == part.size() || !part[end + 1].isLetter()))
            ++end;
        if (++piece == 2) {
            const std::optional<double> big = parseAmount(part.mid(begin, end - begin));
            return big ? *big : 0;
        }
    }
    return 0;
}

} // namespace quorvel
