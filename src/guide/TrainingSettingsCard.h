#pragma once

#include "guide/GuideBlock.h"
#include "guide/ModelKind.h"

namespace quorvel::guide {

// The training instructions at the end of the "5) Train the Model" page: five
// titled rows ("Template", "Settings", "Iterations", "Augmentations", "Export"),
// an image-classification recipe for the card classifier and an object-detection
// recipe for the two detectors, each row naming the quorvel-train option it
// is. Where a picture of a training tool's screen would go, the page shows the
// quorvel-train command from docs/models.md.
GuidePage trainingSettingsCard(ModelKind kind);

} // namespace quorvel::guide
