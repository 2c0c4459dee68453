#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace quorvel::guide {

// One topic of the guide's tree. Two items are equal when their ids, titles and
// children (in order, recursively) are equal.
struct GuideItem {
    QString id;
    QString title;
    QList<GuideItem> children;

    bool hasChildren() const { return !children.isEmpty(); }

    friend bool operator==(const GuideItem &a, const GuideItem &b);
};

// Combines id, title, the number of children and each child in order.
size_t qHash(const GuideItem &item, size_t seed = 0);

} // namespace quorvel::guide
