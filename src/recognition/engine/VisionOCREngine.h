#pragma once

#include "recognition/reading/OCRFullResult.h"
#include "recognition/engine/RecognitionEngine.h"
#include "recognition/engine/RegionReadingCache.h"
#include "recognition/engine/VisionOCRService.h"

#include <memory>

namespace quorvel {

// The recognition engine over one recognition service, fixed for the engine's
// life. recognize() blocks (see RecognitionEngine) and may run on any thread but
// a vision pool worker; several calls may overlap.
//
// The engine keeps the readings of its regions (RegionReadingCache): a region
// whose pixels have not changed since a recent frame is not read again. Its
// service never changes, so what it keeps stays right for as long as the engine
// lives; a new configuration builds a new engine, which starts with none.
class VisionOCREngine final : public RecognitionEngine {
public:
    explicit VisionOCREngine(std::shared_ptr<const VisionOCRService> service);

    RecognitionResult recognize(const QImage &frame) override;

    const std::shared_ptr<const VisionOCRService> &service() const { return m_service; }
    const RegionReadingCache &readingCache() const { return m_cache; }

    // The table state of a raw reading: "Frame: OK", an unread name as
    // "Player", cards by their texts, and the notes "Pot=…" (when a pot was
    // read) and "Blinds=…" (when a non-empty blinds text was read), in that order.
    static RecognitionResult makeResult(const OCRFullResult &reading);

private:
    std::shared_ptr<const VisionOCRService> m_service;
    RegionReadingCache m_cache;
};

} // namespace quorvel
