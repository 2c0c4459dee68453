#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <variant>
#include <vector>

namespace quorvel {

// Where one card crop with a given image hash lies: the manifest file and which
// card of it. Equal only when the file and the kind with its numbers are.
struct HashLocation {
    struct Player {
        qint64 playerIndex = 0; // the player's `index` field, not its list position
        qint64 cardIndex = 0;   // position in that player's cardsHashes
        friend bool operator==(const Player &, const Player &) = default;
    };
    struct Board {
        qint64 cardIndex = 0; // position in the table's boardCardsHashes
        friend bool operator==(const Board &, const Board &) = default;
    };
    using Kind = std::variant<Player, Board>;

    QString manifestURL;
    Kind kind;

    friend bool operator==(const HashLocation &, const HashLocation &) = default;
};

size_t qHash(const HashLocation &location, size_t seed = 0) noexcept;

// What the index knows of one hash: the distinct valid labels (normalised)
// carried by cards with it, and every card carrying it in the order met. A hash
// is in conflict when it carries more than one label.
struct HashEntry {
    QSet<QString> labels;
    std::vector<HashLocation> locations;

    bool isInConflict() const { return labels.size() > 1; }
};

// The image-hash label index of a dataset folder: player-card and board-card
// hashes kept apart (equal strings are never merged across the two). Keys are
// the stored hash strings, exactly. Rebuilt whole, never updated in place.
struct HashIndex {
    QHash<QString, HashEntry> player;
    QHash<QString, HashEntry> board;
};

} // namespace quorvel
