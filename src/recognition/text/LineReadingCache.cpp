/*
 * Keeps readings in a list ordered by last use, with a multimap from hash to list position beside
 * it. A lookup hashes the line, walks the entries under that hash and compares fields and pixels;
 * a hit moves the entry to the front. Storing adds at the front and drops entries from the back
 * until the byte total fits again. List, index and byte total must change together under the one
 * mutex, since the index holds iterators into the list.
 */
#include "recognition/text/LineReadingCache.h"

#include <QHashFunctions>

#include <cstring>

namespace quorvel {

namespace {

// What a stored line costs beside its pixels (the entry, its observations):
// it bounds the number of lines as well when they are small.
constexpr std::size_t lineOverheadBytes = 512;

// Pixel bytes of one row without the padding a matrix may have between rows; hashing, comparing
// and counting all go by it.
std::size_t lineRowBytes(const cv::Mat &image) { return std::size_t(image.cols) * image.elemSize(); }

} // namespace

LineReadingCache::LineReadingCache(std::size_t maxBytes)
    : m_maxBytes(maxBytes)
{
}

// Takes in the same fields that sameLine compares. A field hashed but not compared there would
// make equal lines miss each other.
std::size_t LineReadingCache::hashOf(const TextImagePreprocessor::TextLine &line, const QSize &sourceSize)
{
    std::size_t hash = qHashMulti(0, line.image.cols, line.image.rows, line.image.type(), line.scale, line.squeeze,
                                  line.pieces, line.margin, line.origin.x, line.origin.y, sourceSize.width(),
                                  sourceSize.height());
    const std::size_t bytes = lineRowBytes(line.image);
    // Row by row, because the rows need not be contiguous in memory and padding bytes would make
    // equal images hash differently.
    for (int y = 0; y < line.image.rows; ++y)
        hash = qHashBits(line.image.ptr(y), bytes, hash);
    return hash;
}

bool LineReadingCache::sameLine(const Entry &entry, const TextImagePreprocessor::TextLine &line,
                                const QSize &sourceSize)
{
    const TextImagePreprocessor::TextLine &kept = entry.line;
    if (entry.sourceSize != sourceSize || kept.scale != line.scale || kept.squeeze != line.squeeze
        || kept.pieces != line.pieces || kept.margin != line.margin || kept.origin != line.origin
        || kept.image.size() != line.image.size() || kept.image.type() != line.image.type())
        return false;
    // Size and type are known to be equal by now, so one row length serves both images and memcmp
    // stays within them.
    const std::size_t bytes = lineRowBytes(line.image);
    for (int y = 0; y < line.image.rows; ++y) {
        if (std::memcmp(kept.image.ptr(y), line.image.ptr(y), bytes) != 0)
            return false;
    }
    return true;
}

LineReadingCache::Entries::iterator LineReadingCache::locate(std::size_t hash,
                                                             const TextImagePreprocessor::TextLine &line,
                                                             const QSize &sourceSize) const
{
    // Different lines may share a hash, so each candidate is checked in full.
    const auto [first, last] = m_byHash.equal_range(hash);
    for (auto candidate = first; candidate != last; ++candidate) {
        if (sameLine(*candidate->second, line, sourceSize))
            return candidate->second;
    }
    return m_entries.end();
}

// Const to callers, yet a hit changes the order of use and the counters, which is why those
// members are mutable and the lock is taken here too.
std::optional<std::vector<TextObservation>> LineReadingCache::find(const TextImagePreprocessor::TextLine &line,
                                                                   const QSize &sourceSize) const
{
    // Hashing reads just the caller's line, so it is done before the lock and other threads need
    // not wait for it.
    const std::size_t hash = hashOf(line, sourceSize);
    std::lock_guard lock(m_mutex);
    const auto entry = locate(hash, line, sourceSize);
    if (entry == m_entries.end()) {
        ++m_misses;
        return std::nullopt;
    }
    // Splicing relinks the node without moving the entry, so the iterator kept in m_byHash stays
    // valid.
    m_entries.splice(m_entries.begin(), m_entries, entry);
    ++m_hits;
    // The result is copied while the lock is still held; afterwards another thread may evict the
    // entry.
    return entry->observations;
}

void LineReadingCache::store(const TextImagePreprocessor::TextLine &line, const QSize &sourceSize,
                             std::vector<TextObservation> observations)
{
    const std::size_t hash = hashOf(line, sourceSize);
    // At one byte a pixel, a 200×32 line counts 6400 + 512 = 6912 bytes, so the default 4 MiB
    // holds 606 such lines.
    const std::size_t bytes = lineRowBytes(line.image) * std::size_t(line.image.rows) + lineOverheadBytes;
    // A line larger than the whole budget would push out everything else and then itself. Refusing
    // it also means that the eviction below ends before it reaches the new entry.
    if (bytes > m_maxBytes)
        return;
    Entry entry{hash, line, sourceSize, std::move(observations), bytes};
    // The caller may reuse its line's buffer; the kept line must not change with it.
    entry.line.image = line.image.clone();
    // Its close box's copy is read through the cache on its own, and kept
    // here it would hold memory the entry's bytes leave out.
    entry.line.inBox.reset();
    // The pixel copy is made by now, which keeps it out of the locked part. The line is looked up
    // again because another thread may have stored it since this caller's find missed.
    std::lock_guard lock(m_mutex);
    if (const auto found = locate(hash, line, sourceSize); found != m_entries.end()) {
        // Two readers read the same line at once; their readings are the same.
        m_entries.splice(m_entries.begin(), m_entries, found);
        return;
    }
    m_entries.push_front(std::move(entry));
    m_byHash.emplace(hash, m_entries.begin());
    m_bytes += bytes;
    while (m_bytes > m_maxBytes) {
        const auto oldest = std::prev(m_entries.end());
        // The index entry goes before the list node, while its iterator can still be compared.
        // Erasing by hash alone would also drop other lines that share it.
        const auto [first, last] = m_byHash.equal_range(oldest->hash);
        for (auto candidate = first; candidate != last; ++candidate) {
            if (candidate->second == oldest) {
                m_byHash.erase(candidate);
                break;
            }
        }
        m_bytes -= oldest->bytes;
        m_entries.erase(oldest);
    }
}

// Counts successful find calls; the lookup inside store leaves both counters alone.
std::size_t LineReadingCache::hits() const
{
    std::lock_guard lock(m_mutex);
    return m_hits;
}

std::size_t LineReadingCache::misses() const
{
    std::lock_guard lock(m_mutex);
    return m_misses;
}

std::size_t LineReadingCache::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

// The total charged against the limit, with the fixed share per line included, not the memory
// really allocated.
std::size_t LineReadingCache::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

} // namespace quorvel
