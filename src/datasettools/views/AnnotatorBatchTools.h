#pragma once

namespace quorvel {

class VisualizerView;

// Gives an Annotator screen what the dataset tools add to it: the image-hash
// index builder behind its conflict badges and label fills, and the batch
// tools below the layer's section of its inspector, run by one
// BatchToolsController that the screen owns.
namespace AnnotatorBatchTools {

void install(VisualizerView &view);

} // namespace AnnotatorBatchTools

} // namespace quorvel
