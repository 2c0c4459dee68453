/*
 * Hashes a card location by chaining its fields, each result seeding the next, in line with its
 * equality.
 */
#include "annotator/HashIndex.h"

#include <QHashFunctions>

namespace quorvel {

size_t qHash(const HashLocation &location, size_t seed) noexcept
{
    seed = ::qHash(location.manifestURL, seed);
    // Player and Board can hold the same card number, so the alternative's index is mixed in as
    // well.
    seed = ::qHash(location.kind.index(), seed);
    if (const auto *player = std::get_if<HashLocation::Player>(&location.kind))
        return qHashMulti(seed, player->playerIndex, player->cardIndex);
    return ::qHash(std::get<HashLocation::Board>(location.kind).cardIndex, seed);
}

} // namespace quorvel
