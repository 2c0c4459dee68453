#pragma once

#include "guide/GuideItem.h"

#include <QStringList>

namespace quorvel::guide {

// The guide's topic tree: nine top-level topics, three of them branches. Every
// node, branch or leaf, has a page of its own.
QList<GuideItem> guideTopics();

// Every id of the tree, depth first in display order.
QStringList allTopicIDs(const QList<GuideItem> &items = guideTopics());

} // namespace quorvel::guide
