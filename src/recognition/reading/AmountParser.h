#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// The one reader of money amounts shown on a table: seat stacks and bets, the
// pot, the blinds and the advice all read amounts through it, so a number read
// as 12500 in one place is never 12.5 in another.
class AmountParser {
public:
    // An amount such as "12,500", "1.234,56", "$1,250" or "0.25"; absent when the
    // text is not one amount.
    //  - The number is ASCII digits with "," and "." as separators. When the last
    //    separator is followed by exactly three digits, every separator groups
    //    thousands ("12,500" → 12500, "1.500" → 1500); otherwise the last one is
    //    the decimal mark and the others group thousands ("12,50" → 12.5,
    //    "1.234,56" and "1,234.56" → 1234.56). Each thousands group has exactly
    //    three digits and the digits before the first one are 1 to 3 digits not
    //    starting with 0 ("1.2.3", "1234,567", "0.250", ",500" are not amounts).
    //    Without thousands groups the decimal mark may lead or end the number
    //    (".5", "5.").
    //  - A shortened amount ends in "K" or "k" (thousands) or "M" (millions)
    //    right after its digits: at most four digits, then at most one
    //    separator, which is the decimal mark, and one to three digits ("1.2K"
    //    → 1200, "12,5K" → 12500, "250K", "1.25M" → 1250000).
    //  - One currency sign may stand right before or after the number, spaced or
    //    not ("$1,250", "12 €", "$1.2K"). Spaces around the text are ignored.
    //  - Anything else makes the text not an amount: a sign, another letter, a
    //    unit ("12 BB", "2.5 K"), a space inside the number ("1 250"), a
    //    grouped number shortened ("1,250.5K").
    static std::optional<double> parseAmount(QStringView text);
    // The same for a text that may be absent.
    static std::optional<double> parseOptionalAmount(const std::optional<QString> &text);

    // The big blind of a blinds text "small/big": the second of the pieces
    // between "/" that hold a digit, each piece filtered to its first run of
    // digits, "," and "." (and a "K" or "M" right after them) and read with
    // parseAmount ("1/2" → 2, "$0.5/$1" → 1, "1K/2K" → 2000,
    // "5/10/20" → 10, "Blinds 10/20 BB" → 20, "NL $1/$2 USD" → 2, "Blinds:
    // 1,000/2,000" → 2000, "10/20 ante 5" → 20); 0 when there is no second piece
    // or its run is not one amount ("2", "/2", "1/2.3.4").
    static double parseBigBlind(const std::optional<QString> &blinds);
};

} // namespace quorvel
