#pragma once

#include "common/Expected.h"
#include "recognition/CardClassifierProtocol.h"
#include "recognition/CardDetectorProtocol.h"
#include "recognition/OCREngineModels.h"
#include "recognition/OCRROIConfig.h"
#include "recognition/OCRThresholds.h"
#include "recognition/OCRToken.h"
#include "recognition/Rect.h"
#include "recognition/VisionQueue.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// The recognition service: everything one reading of a table needs (the regions,
// the optional models and the thresholds), fixed when it is created; a new
// configuration means a new service.
//
// The readers (recognizeString, recognizeTokens, detectRectangles) block until
// their work has run on the shared vision pool and are safe to call from several
// threads at once. Call them off the GUI thread, and never from inside a work
// item of the pool (see VisionQueue): such a call is refused and reads nothing.
class VisionOCRService {
public:
    VisionOCRService(OCRROIConfig config, OCREngineModels models, OCRThresholds thresholds);

    const OCRROIConfig config;
    const std::shared_ptr<const CardDetectorProtocol> playerAreasDetector;
    const std::shared_ptr<const CardDetectorProtocol> boardCardsDetector;
    const std::shared_ptr<const CardClassifierProtocol> cardClassifier;
    const double iouThreshold;
    const double centerMaxDist;
    const float detMinConfPlayer;
    const float detMinConfBoard;
    const float detMinConfPot;
    const float textZoneDetMinConf;
    const float clsMinConf;
    const float clsBackMinConf;

    // All text of the image as one line: the observations' texts joined by one
    // space and trimmed. With digitsOnly, only the characters of "0123456789.,"
    // are kept. Absent for a null image, a failed reading or an empty result.
    static std::optional<QString> recognizeString(const QImage &image, bool digitsOnly);

    // One token per observation, in the recogniser's order; observations whose
    // text is empty after trimming are left out. Empty on a null image or failure.
    static std::vector<OCRToken> recognizeTokens(const QImage &image);

    // Up to five card-like rectangles, normalised, ordered by their left edge.
    static std::vector<Rect> detectRectangles(const QImage &image);

    // The part of the image under a normalised rectangle, expanded outward to
    // whole pixels and clipped to the image; absent when nothing is left.
    static std::optional<QImage> cropNormalized(const QImage &image, const Rect &rect);

    // A box with a bottom-left origin (y up) into the top-left form.
    static Rect convertVisionBox(const Rect &bottomLeftBox);

    // Runs a work item on the shared vision pool and waits for it.
    static Expected<void> performVision(VisionQueue::WorkItem work);

    // The digitsOnly filter of recognizeString.
    static QString keepDigits(const QString &text);
    // Step 5 of recognizeString: texts joined by single spaces, then trimmed.
    static QString joinReadings(const std::vector<QString> &readings);
};

} // namespace quorvel
