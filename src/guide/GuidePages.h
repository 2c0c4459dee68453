#pragma once

#include "guide/GuideBlock.h"
#include "guide/GuideEnvironment.h"
#include "guide/ModelKind.h"

#include <optional>

namespace quorvel::guide {

// The guide's pages: fixed texts, with the model-dependent items of the step
// pages chosen by the selected model kind and the addresses and folders taken
// from the environment.
namespace GuidePages {

// The page of a topic id (exact, case-sensitive); nothing for an id without a
// page, for which the guide shows its placeholder.
std::optional<GuidePage> detailPage(const QString &topicID, ModelKind selectedModel,
                                    const GuideEnvironment &environment);

// A section header followed by a bullet list.
GuidePage titledBulletSection(const QString &title, const QStringList &items);

// The "Create Strategy Model" page.
GuidePage strategyModelPage();

// Where a snapshot's card crops lie in its dataset folder, as the Converter's
// page writes it: "CardsCrops/Players/<stamp>/player<n>_c<k>.png" and
// "CardsCrops/Board/<stamp>/board_b<k>.png".
QString playerCropsPath();
QString boardCropsPath();

} // namespace GuidePages

} // namespace quorvel::guide
