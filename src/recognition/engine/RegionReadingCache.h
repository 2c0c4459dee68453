#pragma once

#include "recognition/reading/OCRCard.h"
#include "recognition/reading/OCRFullResult.h"
#include "recognition/text/LineReadingCache.h"

#include <QImage>
#include <QString>

#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace quorvel {

// What the reading of each region of a frame gave, kept so that a region whose
// pixels are the same as in a recent frame is not read again: a poker table is
// still most of the time, and between two actions only a bet or the pot moves.
//
// A reading depends on the region's crop and on what the recognition service
// was built with (regions, models, thresholds). The service never changes, so
// one cache belongs to one service's engine and a rebuilt engine starts with an
// empty one; within it a reading is found by the region and a hash of the crop's
// pixels, and then the stored crop is compared pixel for pixel, so a hash
// collision can never hand out another crop's reading.
//
// Safe to use from several threads at once.
class RegionReadingCache {
public:
    enum class Region { seat, blinds, board };

    // The board's reading: both come from one run of the board-cards model.
    struct BoardReading {
        std::optional<QString> pot;
        std::vector<OCRCard> communityCards;

        friend bool operator==(const BoardReading &, const BoardReading &) = default;
    };
    using Reading = std::variant<OCRFullResult::Player, std::optional<QString>, BoardReading>;

    // Crops each region keeps readings of: the current one and a few before, so
    // a seat that toggles between two looks (a highlighted turn, a timer) reads
    // each look once.
    static constexpr std::size_t entriesPerRegion = 3;

    // The hash of the pixels that make up an image (its size and format
    // included, row padding left out). Null images all hash alike.
    static std::size_t pixelHash(const QImage &image);

    // The reading stored for this region and crop, or nothing. An absent crop is
    // a crop like any other (its reading is the one of no pixels).
    std::optional<Reading> find(Region region, std::size_t index, const std::optional<QImage> &crop) const;
    void store(Region region, std::size_t index, const std::optional<QImage> &crop, Reading reading);

    // How often find() answered and missed; for benchmarks and tests.
    std::size_t hits() const;
    std::size_t misses() const;

    // The readings of the text lines of the regions read again: a region whose
    // crop changed in one text reads that text's line only.
    LineReadingCache &lines() { return m_lines; }
    const LineReadingCache &lines() const { return m_lines; }

private:
    struct Entry {
        std::size_t hash = 0;
        std::optional<QImage> crop;
        Reading reading;
    };
    using Key = std::pair<Region, std::size_t>;

    static bool samePixels(const std::optional<QImage> &a, const std::optional<QImage> &b);

    mutable std::mutex m_mutex;
    mutable std::map<Key, std::list<Entry>> m_entries; // most recently used first
    mutable std::size_t m_hits = 0;
    mutable std::size_t m_misses = 0;
    LineReadingCache m_lines;
};

} // namespace quorvel
