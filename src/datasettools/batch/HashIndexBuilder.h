#pragma once

#include "annotator/HashIndex.h"

#include <QStringList>

namespace quorvel {

// Builds the image-hash label index of a dataset folder from its manifests:
// for every stored crop hash, the valid labels (normalised) the cards with it
// carry and where each such card lies, player and board cards apart. A manifest
// that cannot be read adds nothing. Runs on whatever thread calls it; the
// Annotator hands it to its controller (VisualizerViewModel::setHashIndexBuilder).
namespace HashIndexBuilder {

HashIndex build(const QString &datasetFolder, const QStringList &manifests);

} // namespace HashIndexBuilder

} // namespace quorvel
