/*
 * Finds and keeps the readings of frame regions, in a short list for each region and index. A
 * lookup narrows by hash, then compares pixels; a match moves to the front of its list, and after
 * a miss the caller is expected to store() its fresh reading. Both hash the crop before taking the
 * mutex, so other threads wait less; the mutex guards the entries and the counters, not the line
 * cache.
 */
#include "recognition/engine/RegionReadingCache.h"

#include <QHashFunctions>

#include <cstring>

namespace quorvel {

namespace {

// Rounds up to whole bytes: 5 pixels of 24 bits give 15, though the scan line is padded to 16; 10
// pixels of 1 bit give 2.
std::size_t rowBytes(const QImage &image)
{
    // The bytes of a row that hold pixels; what follows up to bytesPerLine() is
    // padding whose contents say nothing about the picture.
    return (std::size_t(image.width()) * std::size_t(image.depth()) + 7) / 8;
}

} // namespace

std::size_t RegionReadingCache::pixelHash(const QImage &image)
{
    std::size_t hash = qHashMulti(0, image.width(), image.height(), int(image.format()));
    if (image.isNull())
        return hash;
    const std::size_t bytes = rowBytes(image);
    // Each row's hash seeds the next, so the order of the rows counts too.
    for (int y = 0; y < image.height(); ++y)
        hash = qHashBits(image.constScanLine(y), bytes, hash);
    return hash;
}

bool RegionReadingCache::samePixels(const std::optional<QImage> &a, const std::optional<QImage> &b)
{
    if (!a || !b)
        return !a && !b;
    // Equal size and format make one row length valid for both images below.
    if (a->size() != b->size() || a->format() != b->format() || a->isNull() != b->isNull())
        return false;
    if (a->isNull())
        return true;
    const std::size_t bytes = rowBytes(*a);
    for (int y = 0; y < a->height(); ++y) {
        if (std::memcmp(a->constScanLine(y), b->constScanLine(y), bytes) != 0)
            return false;
    }
    return true;
}

std::optional<RegionReadingCache::Reading> RegionReadingCache::find(Region region, std::size_t index,
                                                                     const std::optional<QImage> &crop) const
{
    // An absent crop hashes to 0, which a real crop could also do; samePixels() still tells them
    // apart.
    const std::size_t hash = crop ? pixelHash(*crop) : 0;
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(Key{region, index});
    if (found != m_entries.end()) {
        std::list<Entry> &entries = found->second;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (entry->hash != hash || !samePixels(entry->crop, crop))
                continue;
            // Splicing relinks the entry without copying it, and keeps the list ordered by last
            // use for the eviction in store().
            entries.splice(entries.begin(), entries, entry);
            ++m_hits;
            return entries.front().reading;
        }
    }
    ++m_misses;
    return std::nullopt;
}

void RegionReadingCache::store(Region region, std::size_t index, const std::optional<QImage> &crop, Reading reading)
{
    const std::size_t hash = crop ? pixelHash(*crop) : 0;
    std::lock_guard lock(m_mutex);
    std::list<Entry> &entries = m_entries[Key{region, index}];
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->hash == hash && samePixels(entry->crop, crop)) {
            // Two overlapping recognitions read the same crop; both readings are
            // the same, keep one.
            entries.splice(entries.begin(), entries, entry);
            return;
        }
    }
    entries.push_front(Entry{hash, crop, std::move(reading)});
    // With three entries kept, a fourth drops the one unused for longest.
    if (entries.size() > entriesPerRegion)
        entries.pop_back();
}

std::size_t RegionReadingCache::hits() const
{
    std::lock_guard lock(m_mutex);
    return m_hits;
}

std::size_t RegionReadingCache::misses() const
{
    std::lock_guard lock(m_mutex);
    return m_misses;
}

} // namespace quorvel
