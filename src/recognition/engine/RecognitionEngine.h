#pragma once

#include "recognition/types/RecognitionResult.h"

#include <QImage>

namespace quorvel {

// Turns one frame into a table state. Never fails. recognize() blocks while the
// text readers work on the shared worker pool, so it is called off the GUI thread
// (the capture service runs it on its own thread); an engine never changes after
// it is built.
class RecognitionEngine {
public:
    virtual ~RecognitionEngine() = default;
    virtual RecognitionResult recognize(const QImage &frame) = 0;
};

} // namespace quorvel
