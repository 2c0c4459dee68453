#pragma once

#include <QColor>
#include <QString>

namespace quorvel {

// How a card badge shows one card label as read: an empty badge, a card back, or
// a face with a rank over a suit. Lenient on purpose: any label gets a badge, and
// one outside the card notation shows its first character over a question mark.
// `PlayingCardBadge::Parsed` is this type.
struct PlayingCardBadgeParsed {
    bool isEmpty = false;
    bool isBack = false;
    QString rankText;
    QString suitSymbol;
    QColor suitColor;
    QColor borderColor;
    QColor fillColor;

    // Reads a label: trimmed; empty → empty badge; "back" in any case → back;
    // otherwise rank "10" for a leading "10" (three characters or more) or a "T",
    // else the first character in upper case, and the suit from the last character.
    static PlayingCardBadgeParsed parse(const QString &raw);

    friend bool operator==(const PlayingCardBadgeParsed &, const PlayingCardBadgeParsed &) = default;
};

} // namespace quorvel
