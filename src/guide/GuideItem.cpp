/*
 * Compares and hashes topic trees recursively over the same fields, so equal items get equal
 * hashes, as hashed containers require.
 */
#include "guide/GuideItem.h"

namespace quorvel::guide {

bool operator==(const GuideItem &a, const GuideItem &b)
{
    // The size check also keeps b.children[i] in range below.
    if (a.id != b.id || a.title != b.title || a.children.size() != b.children.size())
        return false;
    for (qsizetype i = 0; i < a.children.size(); ++i) {
        if (!(a.children[i] == b.children[i]))
            return false;
    }
    return true;
}

size_t qHash(const GuideItem &item, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, item.id);
    seed = combine(seed, item.title);
    seed = combine(seed, item.children.size());
    for (const GuideItem &child : item.children)
        seed = combine(seed, child);
    return seed;
}

} // namespace quorvel::guide
