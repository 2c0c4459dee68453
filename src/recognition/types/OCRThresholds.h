#pragma once

namespace quorvel {

// The matching distances and model confidences a recognition uses. The record has
// no defaults of its own; startingValues() are the session's values before the
// stored settings are applied.
struct OCRThresholds {
    double iouThreshold = 0;
    double centerMaxDist = 0;
    float detMinConfPlayer = 0;
    float detMinConfBoard = 0;
    float detMinConfPot = 0;
    float textZoneDetMinConf = 0;
    float clsMinConf = 0;
    float clsBackMinConf = 0;

    static constexpr OCRThresholds startingValues()
    {
        return OCRThresholds{0.3, 0.12, 0.4f, 0.4f, 0.4f, 0.3f, 0.7f, 0.5f};
    }

    friend bool operator==(const OCRThresholds &, const OCRThresholds &) = default;
};

} // namespace quorvel
