#pragma once

#include "recognition/types/DatasetManifest.h"

namespace quorvel {

// Keeps the four per-card lists (labels, crop paths, hashes, suggested labels)
// of a group of card boxes one entry per box, entry i belonging to box i.
// Aligning makes each list exist with exactly as many entries as boxes: missing
// lists are created with empty entries, short ones padded with empty entries,
// long ones cut at the end. Done before a box is appended and after boxes are
// removed, so a new box never inherits another card's crop, hash or suggestion.
namespace CardArrays {

void align(PlayerHypothesis &hypothesis);
// The board's group; a missing box list counts as no boxes.
void align(DatasetManifest::Table &table);
// Aligns the board's group, then cuts each of its lists to at most `count` entries.
void trimBoard(DatasetManifest::Table &table, std::size_t count);

// One list brought to `count` entries as above.
void alignList(std::optional<OptionalStrings> &list, std::size_t count);

} // namespace CardArrays

} // namespace quorvel
