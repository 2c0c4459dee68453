#pragma once

#include "common/Expected.h"
#include "recognition/cards/CardClassifierProtocol.h"
#include "recognition/cards/CardDetectorProtocol.h"
#include "recognition/types/DatasetManifest.h"
#include "recognition/types/DetectedRect.h"
#include "recognition/reading/OCRCard.h"
#include "recognition/reading/OCRFullResult.h"
#include "recognition/cards/OCREngineModels.h"
#include "recognition/types/OCRROIConfig.h"
#include "recognition/types/OCRThresholds.h"
#include "recognition/types/OCRToken.h"
#include "recognition/types/PlayerHypothesis.h"
#include "recognition/types/PlayerSlotROI.h"
#include "recognition/types/Rect.h"
#include "recognition/text/LineReadingCache.h"
#include "recognition/text/TextObservation.h"
#include "recognition/text/VisionQueue.h"
#include "recognition/engine/RegionReadingCache.h"

#include <QImage>
#include <QString>
#include <QStringView>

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

    // Every operation below blocks while its text and rectangle work (and the
    // models' runs) go through the shared vision pool; call them off the GUI
    // thread and never from a pool worker. None fails: what cannot be read is
    // absent or empty.

    // ---- live table recognition ----

    // How recognizeTable schedules its regions. Both give the same result: the
    // regions of a frame are independent readings, so reading them side by side
    // changes only how soon both pool workers are busy.
    enum class Schedule { sequential, concurrent };

    // Pot, blinds, board and every configured seat of one frame, seats in the
    // order of config.playerSlots. With a cache, a region whose crop the cache
    // has seen takes the stored reading instead of being read (text, rectangles,
    // models) again; the result is the same either way. The cache must belong
    // to this service (see RegionReadingCache).
    OCRFullResult recognizeTable(const QImage &frame, Schedule schedule = Schedule::concurrent,
                                 RegionReadingCache *cache = nullptr) const;

    // Everything recognition reads from one frame, as a training snapshot's
    // manifest (version 3; no per-card lists, which the dataset writer adds).
    // Unlike the live path it names no card: it keeps card rectangles only.
    DatasetManifest analyzeFrame(const QImage &frame, const std::optional<QString> &presetName,
                                 const std::optional<DatasetManifest::Meta> &meta) const;

    // ---- seats ----

    // Name, stack and bet by their bands; card rectangles detected in the crop,
    // else the two defaults (always the defaults without a crop).
    static PlayerHypothesis parsePlayerTokens(const std::vector<OCRToken> &tokens, const std::optional<QImage> &crop);
    // The player-areas model's "name", "stack" and "bet" zones override the
    // band choice, matched with this service's iouThreshold and centerMaxDist,
    // where the matched token could be that field.
    // The caller keeps only zones at or above textZoneDetMinConf.
    void applyZoneDetections(const std::vector<DetectedRect> &zones, const std::vector<OCRToken> &tokens,
                             PlayerHypothesis &hypothesis) const;
    std::optional<qsizetype> matchTokenToZone(const std::optional<Rect> &zone, const std::vector<OCRToken> &tokens) const;
    // A stack or bet zone's amount read again from the zone's own pixels where
    // the tokens of the area give it short or not at all (AmountZoneReading);
    // its box is normalised to the area. Absent without a zone, or when the
    // second reading adds nothing or finds a card's index on one of the
    // seat's cards (`cardRects`).
    std::optional<OCRToken> amountZoneReadAgain(const QImage &crop, const std::optional<Rect> &zone,
                                                const std::vector<OCRToken> &tokens,
                                                const std::vector<Rect> &cardRects, LineReadingCache *lines) const;

    // ---- pot ----

    // The amount in the board detector's most confident "pot" box (at or above
    // detMinConfPot): parsed from its text lines, else its digits. Absent without
    // a board detector.
    std::optional<QString> readPot(const QImage &frame) const;
    static std::optional<QString> parsePotText(const std::vector<OCRToken> &tokens);
    static std::optional<OCRToken> valueRightOfLabel(const OCRToken &label, const std::vector<OCRToken> &numbers);
    static QString stripSpaces(QStringView text);

    // ---- cards ----

    // The card boxes the detector finds in `area` of the frame (at or above
    // minConfidence, left to right, at most maxCount), each named by the
    // classifier under clsMinConf and clsBackMinConf; a box the classifier does
    // not name convincingly reads as the empty text. Empty without a detector.
    std::vector<OCRCard> detectCards(const QImage &frame, int maxCount, const CardDetectorProtocol *detector,
                                     const Rect &area, float minConfidence) const;
    // What the classifier's answer for one card crop reads as.
    QString classifiedCardText(const CardClassification &classification) const;

    // All text of the image as one line: the observations' texts joined by one
    // space and trimmed. With digitsOnly, only the characters of "0123456789.,"
    // are kept. Absent for a null image, a failed reading or an empty result.
    // With a line cache (see LineReadingCache), lines read before are not read
    // again; the result is the same.
    static std::optional<QString> recognizeString(const QImage &image, bool digitsOnly,
                                                  LineReadingCache *lines = nullptr);

    // Every text observation of the image in the recogniser's order, or why the
    // recogniser could not read it (kept apart from "nothing there").
    static Expected<std::vector<TextObservation>> recognizeObservations(const QImage &image,
                                                                        LineReadingCache *lines = nullptr);

    // One token per observation, in the recogniser's order; observations whose
    // text is empty after trimming are left out. Empty on a null image or failure.
    static std::vector<OCRToken> recognizeTokens(const QImage &image, LineReadingCache *lines = nullptr);

    // Up to five card-like rectangles, normalised, ordered by their left edge.
    static std::vector<Rect> detectRectangles(const QImage &image);

    // The part of the image under a normalised rectangle, expanded outward to
    // whole pixels and clipped to the image; absent when nothing is left.
    static std::optional<QImage> cropNormalized(const QImage &image, const Rect &rect);

    // A box with a bottom-left origin (y up) into the top-left form.
    static Rect convertVisionBox(const Rect &bottomLeftBox);

    // Runs a work item on the shared vision pool and waits for it.
    static Expected<void> performVision(VisionQueue::WorkItem work);

    // The digitsOnly filter of recognizeString: digits, "," and ".", and the
    // "K" or "M" of a shortened amount right after a digit ("Pot: 1.2K" is
    // 1.2K, never 1.2).
    static QString keepDigits(const QString &text);
    // Step 5 of recognizeString: texts joined by single spaces, then trimmed.
    static QString joinReadings(const std::vector<QString> &readings);

private:
    // recognizeString and recognizeTokens over observations already read.
    static std::optional<QString> stringOf(const std::optional<std::vector<TextObservation>> &observations,
                                           bool digitsOnly);
    static std::vector<OCRToken> tokensOf(const std::optional<std::vector<TextObservation>> &observations);

    struct PotReading {
        std::optional<Rect> box; // normalised to the board crop
        std::optional<QString> text;
    };

    // The pot out of one detector run over the board crop.
    PotReading readPotBox(const QImage &boardCrop, const std::vector<DetectedRect> &detections,
                          LineReadingCache *lines = nullptr) const;
    // The cards out of one detector run over a region's crop.
    std::vector<OCRCard> readCards(const QImage &areaCrop, const std::vector<DetectedRect> &detections, int maxCount,
                                   float minConfidence) const;
    // What the hole card in a box of a seat's crop reads as ("" for nothing or
    // no classifier), the box first set onto the card's sides and top (see
    // CardEdgeFit). A seat's cards overlap, and its detector sets the box of
    // the card beneath a few pixels off, into the strip that shows the index
    // or onto the card above. The board's cards lie apart, and their boxes
    // read better as they are.
    QString readHoleCard(const QImage &seatCrop, const Rect &box) const;
    // The cards of boxes already chosen, in their order.
    std::vector<OCRCard> readCardBoxes(const QImage &areaCrop, const std::vector<DetectedRect> &cardBoxes) const;
    // What the classifier makes of a board box (cut as cardCrop): the surer of
    // its readings of the box and of the box's wider view.
    CardClassification classifyBoardCard(const QImage &boardCrop, const Rect &box, const QImage &cardCrop) const;
    // The board's cards out of one detector run over its crop, with the cards
    // the detector missed between two of its boxes.
    std::vector<OCRCard> readBoardCards(const QImage &boardCrop, const std::vector<DetectedRect> &detections) const;
    std::optional<QString> readBlinds(const QImage &frame) const;
    // The readings of one region's crop (absent when the region lies outside
    // the frame); each depends on the crop and this service's fields alone.
    std::optional<QString> readBlinds(const std::optional<QImage> &crop, LineReadingCache *lines) const;
    OCRFullResult::Player readSeat(const std::optional<QImage> &crop, LineReadingCache *lines) const;
    // A seat's texts as both the live path and the snapshot read them: the
    // tokens of its crop (amounts the area's side cuts left out, fragments
    // inside a zone joined, a name or an amount a zone gave when read again
    // added last: NameZoneReading, AmountZoneReading)
    // and the name, stack and bet chosen among them, by the bands, then by
    // the zones; the hypothesis's token positions point into those tokens.
    // Without zones (no player-areas model) the bands alone choose.
    struct SeatText {
        std::vector<OCRToken> tokens;
        PlayerHypothesis hypothesis;
    };
    SeatText readSeatText(const QImage &crop, const std::vector<DetectedRect> &zones,
                          const std::vector<Rect> &cardRects, LineReadingCache *lines) const;
    // Board cards and pot together: both come from one run of the board detector.
    RegionReadingCache::BoardReading readBoard(const std::optional<QImage> &boardCrop, LineReadingCache *lines) const;
    DatasetManifest::Player analyzeSeat(const QImage &frame, const PlayerSlotROI &slot, qint64 index) const;
};

} // namespace quorvel
