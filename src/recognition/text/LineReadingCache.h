#pragma once

#include "recognition/text/TextImagePreprocessor.h"
#include "recognition/text/TextObservation.h"

#include <QSize>

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quorvel {

// What the text reader made of each prepared text line, kept so that a line
// whose pixels were read before is not read again. Between two frames of a
// table a seat changes one text at a time (a bet, a stack): its other lines are
// prepared to the same pixels and take their stored readings, so the changed
// seat costs the reading of its changed line only.
//
// A line's reading depends on its pixels, on where it lies in the image read
// (the boxes are normalised to that image) and on the reader's settings. One
// cache serves one set of settings (a recognition engine's, which never
// change); within it a reading is found by a hash of the line and then the
// stored line is compared pixel for pixel, so a hash collision never hands out
// another line's reading.
//
// Memory is bounded: the least recently used lines go once the stored line
// pixels (and a fixed share per line) pass maxBytes. Safe to use from several
// threads at once.
class LineReadingCache {
public:
    static constexpr std::size_t defaultMaxBytes = 4u << 20;

    explicit LineReadingCache(std::size_t maxBytes = defaultMaxBytes);

    std::optional<std::vector<TextObservation>> find(const TextImagePreprocessor::TextLine &line,
                                                     const QSize &sourceSize) const;
    void store(const TextImagePreprocessor::TextLine &line, const QSize &sourceSize,
               std::vector<TextObservation> observations);

    // For benchmarks and tests.
    std::size_t hits() const;
    std::size_t misses() const;
    std::size_t lines() const;
    std::size_t bytes() const;

private:
    struct Entry {
        std::size_t hash = 0;
        TextImagePreprocessor::TextLine line; // its own copy of the pixels
        QSize sourceSize;
        std::vector<TextObservation> observations;
        std::size_t bytes = 0;
    };
    using Entries = std::list<Entry>; // most recently used first

    static std::size_t hashOf(const TextImagePreprocessor::TextLine &line, const QSize &sourceSize);
    static bool sameLine(const Entry &entry, const TextImagePreprocessor::TextLine &line, const QSize &sourceSize);
    // The entry for this line, or end(); the caller holds the lock.
    Entries::iterator locate(std::size_t hash, const TextImagePreprocessor::TextLine &line,
                             const QSize &sourceSize) const;

    const std::size_t m_maxBytes;
    mutable std::mutex m_mutex;
    mutable Entries m_entries;
    mutable std::unordered_multimap<std::size_t, Entries::iterator> m_byHash;
    std::size_t m_bytes = 0;
    mutable std::size_t m_hits = 0;
    mutable std::size_t m_misses = 0;
};

} // namespace quorvel
