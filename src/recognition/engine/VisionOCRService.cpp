#include "recognition/engine/VisionOCRService.h"

#include "recognition/reading/AmountZoneReading.h"
#include "recognition/reading/BlindsText.h"
#include "recognition/reading/CardEdgeFit.h"
#include "recognition/reading/CardReadingRules.h"
#include "recognition/reading/NameZoneReading.h"
#include "recognition/reading/PlayerAreaParser.h"
#include "recognition/reading/PotTextParser.h"
#include "recognition/reading/SharedBets.h"
#include "recognition/reading/ZoneTextJoining.h"
#include "recognition/text/RectangleDetector.h"
#include "recognition/text/TextRecognizer.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quorvel {

namespace {

// All text observations of an image, read on the pool; absent on failure.
std::optional<std::vector<TextObservation>> readText(const QImage &image, LineReadingCache *lines)
{
    Expected<std::vector<TextObservation>> observations = VisionOCRService::recognizeObservations(image, lines);
    if (!observations)
        return std::nullopt;
    return std::move(observations.value());
}

// Rounds a pixel edge outward, but treats values within floating-point noise of
// a whole number as that number (0.3 × 100 is 30.000000000000004, not 31 pixels).
double floorEdge(double value)
{
    const double nearest = std::round(value);
    return std::abs(value - nearest) < 1e-9 ? nearest : std::floor(value);
}

double ceilEdge(double value)
{
    const double nearest = std::round(value);
    return std::abs(value - nearest) < 1e-9 ? nearest : std::ceil(value);
}

// Detections at or above a confidence, in the detector's order.
std::vector<DetectedRect> atLeast(const std::vector<DetectedRect> &detections, float minConfidence)
{
    std::vector<DetectedRect> kept;
    for (const DetectedRect &detection : detections) {
        if (detection.confidence >= minConfidence)
            kept.push_back(detection);
    }
    return kept;
}

void sortByLeftEdge(std::vector<DetectedRect> &detections)
{
    std::stable_sort(detections.begin(), detections.end(),
                     [](const DetectedRect &a, const DetectedRect &b) { return a.rect.minX() < b.rect.minX(); });
}

std::vector<Rect> firstRects(const std::vector<DetectedRect> &detections, std::size_t count)
{
    std::vector<Rect> rects;
    for (std::size_t i = 0; i < detections.size() && i < count; ++i)
        rects.push_back(detections[i].rect);
    return rects;
}

std::vector<Rect> firstRects(std::vector<Rect> rects, std::size_t count)
{
    if (rects.size() > count)
        rects.resize(count);
    return rects;
}

// Where a seat's cards lie, for telling a card's index from a bet: the
// card-like rectangles of its crop, and the model's card boxes, which find a
// face-up card whose edges the rectangles miss.
std::vector<Rect> withCardBoxes(std::vector<Rect> rects, const std::vector<DetectedRect> &cardBoxes)
{
    for (const DetectedRect &box : cardBoxes)
        rects.push_back(box.rect);
    return rects;
}

// The tokens of one box of a seat's crop, read on their own, their boxes
// normalised to the crop as the area's are.
std::vector<OCRToken> tokensIn(const QImage &crop, const Rect &box, LineReadingCache *lines)
{
    const std::optional<QImage> boxCrop = VisionOCRService::cropNormalized(crop, box);
    if (!boxCrop)
        return {};
    std::vector<OCRToken> tokens = VisionOCRService::recognizeTokens(*boxCrop, lines);
    for (OCRToken &token : tokens) {
        token.box = Rect{box.x + token.box.x * box.width, box.y + token.box.y * box.height,
                         token.box.width * box.width, token.box.height * box.height};
    }
    return tokens;
}

bool labelIs(const DetectedRect &detection, QStringView lowerCaseLabel)
{
    return detection.label && detection.label->toLower() == lowerCaseLabel;
}

// The threads that read a frame's regions side by side. They only wait on the
// vision pool (which does the actual work), so one more of them than the pool
// has workers keeps both workers busy while a reader parses or crops.
QThreadPool &regionReaders()
{
    static QThreadPool *pool = [] {
        auto *readers = new QThreadPool; // lives as long as the vision pool: never released
        readers->setMaxThreadCount(VisionQueue::maxConcurrentOperations + 1);
        readers->setExpiryTimeout(30000);
        return readers;
    }();
    return *pool;
}

// Runs independent readings; with `concurrent`, side by side on the region
// readers, with the calling thread taking its share.
void runAll(const std::vector<std::function<void()>> &readings, bool concurrent)
{
    if (!concurrent || readings.size() < 2) {
        for (const auto &reading : readings)
            reading();
        return;
    }
    std::vector<QFuture<void>> pending;
    pending.reserve(readings.size() - 1);
    for (std::size_t i = 1; i < readings.size(); ++i)
        pending.push_back(QtConcurrent::run(&regionReaders(), readings[i]));
    readings.front()();
    for (QFuture<void> &future : pending)
        future.waitForFinished();
}

} // namespace

VisionOCRService::VisionOCRService(OCRROIConfig config, OCREngineModels models, OCRThresholds thresholds)
    : config(std::move(config))
    , playerAreasDetector(std::move(models.playerDetector))
    , boardCardsDetector(std::move(models.boardDetector))
    , cardClassifier(std::move(models.classifier))
    , iouThreshold(thresholds.iouThreshold)
    , centerMaxDist(thresholds.centerMaxDist)
    , detMinConfPlayer(thresholds.detMinConfPlayer)
    , detMinConfBoard(thresholds.detMinConfBoard)
    , detMinConfPot(thresholds.detMinConfPot)
    , textZoneDetMinConf(thresholds.textZoneDetMinConf)
    , clsMinConf(thresholds.clsMinConf)
    , clsBackMinConf(thresholds.clsBackMinConf)
{
}

Expected<std::vector<TextObservation>> VisionOCRService::recognizeObservations(const QImage &image,
                                                                              LineReadingCache *lines)
{
    std::vector<TextObservation> observations;
    const Expected<void> done = performVision([&](VisionWorkerContext &context) -> Expected<void> {
        Expected<tesseract::TessBaseAPI *> api = context.textRecognizer();
        if (!api)
            return makeError(api.error());
        observations = TextRecognizer::read(**api, image, TextRecognizer::Settings{}, lines);
        return {};
    });
    if (!done)
        return makeError(done.error());
    return observations;
}

Expected<void> VisionOCRService::performVision(VisionQueue::WorkItem work)
{
    return VisionQueue::shared().perform(std::move(work));
}

QString VisionOCRService::joinReadings(const std::vector<QString> &readings)
{
    QStringList parts;
    parts.reserve(qsizetype(readings.size()));
    for (const QString &reading : readings)
        parts << reading;
    return parts.join(QLatin1Char(' ')).trimmed();
}

QString VisionOCRService::keepDigits(const QString &text)
{
    static const QString allowed = QStringLiteral("0123456789.,");
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool suffix = (c == u'K' || c == u'k' || c == u'M') && i > 0 && text[i - 1].isDigit()
            && (i + 1 == text.size() || !text[i + 1].isLetter());
        if (allowed.contains(c) || suffix)
            kept.append(c);
    }
    return kept;
}

std::optional<QString> VisionOCRService::recognizeString(const QImage &image, bool digitsOnly, LineReadingCache *lines)
{
    if (image.isNull())
        return std::nullopt;
    return stringOf(readText(image, lines), digitsOnly);
}

std::optional<QString> VisionOCRService::stringOf(const std::optional<std::vector<TextObservation>> &observations,
                                                  bool digitsOnly)
{
    if (!observations || observations->empty())
        return std::nullopt;
    std::vector<QString> readings;
    readings.reserve(observations->size());
    for (const TextObservation &observation : *observations)
        readings.push_back(observation.text);
    const QString text = joinReadings(readings);
    if (text.isEmpty())
        return std::nullopt;
    if (!digitsOnly)
        return text;
    QString digits = keepDigits(text);
    if (digits.isEmpty())
        return std::nullopt;
    return digits;
}

std::vector<OCRToken> VisionOCRService::recognizeTokens(const QImage &image, LineReadingCache *lines)
{
    if (image.isNull())
        return {};
    return tokensOf(readText(image, lines));
}

std::vector<OCRToken> VisionOCRService::tokensOf(const std::optional<std::vector<TextObservation>> &observations)
{
    std::vector<OCRToken> tokens;
    if (!observations)
        return tokens;
    for (const TextObservation &observation : *observations) {
        const QString text = observation.text.trimmed();
        if (text.isEmpty())
            continue;
        // The recogniser already reports top-left boxes; no conversion here.
        tokens.push_back(OCRToken{text, observation.box, observation.confidence});
    }
    return tokens;
}

std::vector<Rect> VisionOCRService::detectRectangles(const QImage &image)
{
    std::vector<Rect> rects;
    if (image.isNull())
        return rects;
    std::vector<RectangleDetector::Observation> observations;
    const Expected<void> done = performVision([&](VisionWorkerContext &) -> Expected<void> {
        observations = RectangleDetector::detect(image);
        return {};
    });
    if (!done)
        return rects;
    for (const RectangleDetector::Observation &observation : observations)
        rects.push_back(observation.box);
    std::stable_sort(rects.begin(), rects.end(), [](const Rect &a, const Rect &b) { return a.minX() < b.minX(); });
    if (rects.size() > 5)
        rects.resize(5);
    return rects;
}

std::optional<QImage> VisionOCRService::cropNormalized(const QImage &image, const Rect &rect)
{
    if (image.isNull() || !rect.isFinite())
        return std::nullopt;
    const double width = image.width();
    const double height = image.height();
    // A negative size spans the other way, as for any rectangle.
    double left = rect.x * width, right = (rect.x + rect.width) * width;
    double top = rect.y * height, bottom = (rect.y + rect.height) * height;
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return std::nullopt;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right - left <= 0 || bottom - top <= 0)
        return std::nullopt;
    // Outward to whole pixels, then clipped to the image; clipping happens in
    // floating point so that huge values never reach integer maths.
    left = std::max(floorEdge(left), 0.0);
    top = std::max(floorEdge(top), 0.0);
    right = std::min(ceilEdge(right), width);
    bottom = std::min(ceilEdge(bottom), height);
    if (right <= left || bottom <= top)
        return std::nullopt;
    return image.copy(int(left), int(top), int(right - left), int(bottom - top));
}

// ---- seats ----

PlayerHypothesis VisionOCRService::parsePlayerTokens(const std::vector<OCRToken> &tokens,
                                                     const std::optional<QImage> &crop)
{
    return PlayerAreaParser::parseTokens(tokens, crop ? detectRectangles(*crop) : std::vector<Rect>{});
}

void VisionOCRService::applyZoneDetections(const std::vector<DetectedRect> &zones, const std::vector<OCRToken> &tokens,
                                           PlayerHypothesis &hypothesis) const
{
    PlayerAreaParser::applyZoneDetections(
        PlayerAreaParser::zonesFittingTheirTokens(zones, tokens, iouThreshold, centerMaxDist), tokens, hypothesis,
        iouThreshold, centerMaxDist);
}

std::optional<qsizetype> VisionOCRService::matchTokenToZone(const std::optional<Rect> &zone,
                                                            const std::vector<OCRToken> &tokens) const
{
    return PlayerAreaParser::matchTokenToZone(zone, tokens, iouThreshold, centerMaxDist);
}

// ---- pot ----

std::optional<QString> VisionOCRService::parsePotText(const std::vector<OCRToken> &tokens)
{
    return PotTextParser::parsePotText(tokens);
}

std::optional<OCRToken> VisionOCRService::valueRightOfLabel(const OCRToken &label, const std::vector<OCRToken> &numbers)
{
    return PotTextParser::valueRightOfLabel(label, numbers);
}

QString VisionOCRService::stripSpaces(QStringView text)
{
    return PotTextParser::stripSpaces(text);
}

VisionOCRService::PotReading VisionOCRService::readPotBox(const QImage &boardCrop,
                                                          const std::vector<DetectedRect> &detections,
                                                          LineReadingCache *lines) const
{
    PotReading reading;
    const std::optional<DetectedRect> box = PotTextParser::choosePotBox(detections, detMinConfPot);
    if (!box)
        return reading;
    reading.box = box->rect;
    const std::optional<QImage> potCrop = cropNormalized(boardCrop, PotTextParser::readingBox(box->rect));
    if (!potCrop)
        return reading;
    // The digits fallback is the same crop's text: one reading serves both, as
    // reading it again gives the same observations at the cost of a second pass.
    const std::optional<std::vector<TextObservation>> observations = readText(*potCrop, lines);
    reading.text = parsePotText(tokensOf(observations));
    if (!reading.text)
        reading.text = stringOf(observations, true);
    return reading;
}

std::optional<QString> VisionOCRService::readPot(const QImage &frame) const
{
    const std::optional<QImage> boardCrop = cropNormalized(frame, config.boardArea);
    if (!boardCrop || !boardCardsDetector)
        return std::nullopt;
    return readPotBox(*boardCrop, boardCardsDetector->detect(*boardCrop)).text;
}

// ---- cards ----

QString VisionOCRService::classifiedCardText(const CardClassification &classification) const
{
    return CardReadingRules::cardText(classification, clsMinConf, clsBackMinConf);
}

std::vector<OCRCard> VisionOCRService::readCards(const QImage &areaCrop, const std::vector<DetectedRect> &detections,
                                                 int maxCount, float minConfidence) const
{
    return readCardBoxes(areaCrop, CardReadingRules::selectCardBoxes(detections, maxCount, minConfidence));
}

std::vector<OCRCard> VisionOCRService::readCardBoxes(const QImage &areaCrop,
                                                     const std::vector<DetectedRect> &cardBoxes) const
{
    std::vector<OCRCard> cards;
    for (const DetectedRect &box : cardBoxes) {
        const std::optional<QImage> cardCrop = cropNormalized(areaCrop, box.rect);
        if (!cardCrop)
            continue;
        cards.push_back(OCRCard{cardClassifier ? classifiedCardText(cardClassifier->classify(*cardCrop)) : QString()});
    }
    return cards;
}

QString VisionOCRService::readHoleCard(const QImage &seatCrop, const Rect &box) const
{
    if (!cardClassifier)
        return QString();
    const std::optional<QImage> cardCrop = cropNormalized(seatCrop, CardEdgeFit::fitted(seatCrop, box));
    return cardCrop ? classifiedCardText(cardClassifier->classify(*cardCrop)) : QString();
}

CardClassification VisionOCRService::classifyBoardCard(const QImage &boardCrop, const Rect &box,
                                                       const QImage &cardCrop) const
{
    // A box that stops short of the index reads unsure or as another card, the
    // wider view of the same card surely: the surer reading stands.
    CardClassification reading = cardClassifier->classify(cardCrop);
    if (const std::optional<QImage> wider = cropNormalized(boardCrop, CardReadingRules::widerBoardView(box))) {
        CardClassification widerReading = cardClassifier->classify(*wider);
        if (!reading.label || widerReading.confidence > reading.confidence)
            reading = std::move(widerReading);
    }
    return reading;
}

std::vector<OCRCard> VisionOCRService::readBoardCards(const QImage &boardCrop,
                                                      const std::vector<DetectedRect> &detections) const
{
    const std::vector<DetectedRect> boxes = CardReadingRules::selectCardBoxes(detections, 5, detMinConfBoard);
    std::vector<std::pair<Rect, OCRCard>> read;
    for (const DetectedRect &box : boxes) {
        if (const std::optional<QImage> cardCrop = cropNormalized(boardCrop, box.rect))
            read.emplace_back(box.rect, OCRCard{cardClassifier ? classifiedCardText(classifyBoardCard(boardCrop, box.rect,
                                                                                                       *cardCrop))
                                                               : QString()});
    }
    std::vector<Rect> readBoxes;
    for (const auto &[box, card] : read) {
        if (!card.raw.isEmpty())
            readBoxes.push_back(box);
    }
    std::vector<std::pair<double, OCRCard>> row;
    for (auto &[box, card] : read) {
        if (!cardClassifier || !CardReadingRules::isNoBoardCard(card.raw, box, readBoxes))
            row.emplace_back(box.x, std::move(card));
    }
    // A place between two cards holds a card the detector missed only when the
    // classifier names a face there surely: the felt of a row's wide spacing
    // reads as a back or as nothing.
    if (cardClassifier) {
        for (const Rect &gap : CardReadingRules::gapsInRow(boxes, 5)) {
            const std::optional<QImage> cardCrop = cropNormalized(boardCrop, gap);
            const QString text = cardCrop ? classifiedCardText(cardClassifier->classify(*cardCrop)) : QString();
            if (!text.isEmpty() && text.compare(u"back", Qt::CaseInsensitive) != 0)
                row.emplace_back(gap.x, OCRCard{text});
        }
    }
    std::stable_sort(row.begin(), row.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<OCRCard> cards;
    for (auto &[x, card] : row)
        cards.push_back(std::move(card));
    return cards;
}

std::vector<OCRCard> VisionOCRService::detectCards(const QImage &frame, int maxCount,
                                                   const CardDetectorProtocol *detector, const Rect &area,
                                                   float minConfidence) const
{
    if (!detector)
        return {};
    const std::optional<QImage> areaCrop = cropNormalized(frame, area);
    if (!areaCrop)
        return {};
    return readCards(*areaCrop, detector->detect(*areaCrop), maxCount, minConfidence);
}

// ---- live table recognition ----

std::optional<QString> VisionOCRService::readBlinds(const QImage &frame) const
{
    if (!config.blindsROI)
        return std::nullopt;
    return readBlinds(cropNormalized(frame, *config.blindsROI), nullptr);
}

std::optional<QString> VisionOCRService::readBlinds(const std::optional<QImage> &crop, LineReadingCache *lines) const
{
    if (!crop)
        return std::nullopt;
    const std::optional<QString> read = recognizeString(*crop, false, lines);
    return read ? std::optional<QString>(BlindsText::settled(*read)) : std::nullopt;
}

RegionReadingCache::BoardReading VisionOCRService::readBoard(const std::optional<QImage> &boardCrop,
                                                             LineReadingCache *lines) const
{
    // readPot and detectCards would each run the board detector over the same
    // crop; one run serves both, since the model gives the same boxes each time.
    RegionReadingCache::BoardReading board;
    if (!boardCrop || !boardCardsDetector)
        return board;
    const std::vector<DetectedRect> detections = boardCardsDetector->detect(*boardCrop);
    board.pot = readPotBox(*boardCrop, detections, lines).text;
    board.communityCards = readBoardCards(*boardCrop, detections);
    return board;
}

VisionOCRService::SeatText VisionOCRService::readSeatText(const QImage &crop, const std::vector<DetectedRect> &zones,
                                                         const std::vector<Rect> &cardRects,
                                                         LineReadingCache *lines) const
{
    const QSizeF areaPixels(crop.size());
    auto cutByTheArea = [&](const Rect &box) { return PlayerAreaParser::cutByTheArea(box, areaPixels); };
    std::vector<OCRToken> texts = recognizeTokens(crop, lines);
    // A text the area's side cuts is the pot's or a neighbour's, even where
    // the player-areas model boxes it as a bet: the zone read again finds it
    // again, cut as before. A neighbour's name cut so stands over its own
    // stack as closely as the seat's name over the seat's.
    std::erase_if(texts, [&](const OCRToken &token) { return cutByTheArea(token.box); });
    SeatText seat;
    seat.tokens = ZoneTextJoining::joined(zones, std::move(texts));
    seat.hypothesis = PlayerAreaParser::parseTokens(seat.tokens, cardRects);
    PlayerHypothesis &hypothesis = seat.hypothesis;
    applyZoneDetections(zones, seat.tokens, hypothesis);
    // Each zone read again is judged against the area's tokens alone.
    std::optional<OCRToken> name;
    const std::optional<Rect> nameZone = PlayerAreaParser::lastZone(zones, u"name");
    if (nameZone && hypothesis.nameTokenIndex) {
        const OCRToken &first = seat.tokens[std::size_t(*hypothesis.nameTokenIndex)];
        if (const std::optional<Rect> box = NameZoneReading::boxToReadAgain(*nameZone, first))
            name = NameZoneReading::nameReadAgain(*nameZone, first, tokensIn(crop, *box, lines), iouThreshold,
                                                  centerMaxDist);
    }
    const std::optional<OCRToken> stack =
        amountZoneReadAgain(crop, PlayerAreaParser::lastZone(zones, u"stack"), seat.tokens, cardRects, lines);
    const std::optional<OCRToken> bet =
        amountZoneReadAgain(crop, PlayerAreaParser::lastZone(zones, u"bet"), seat.tokens, cardRects, lines);
    // A text read again is a token of its own, which its field then points at.
    auto take = [&](const OCRToken &token, std::optional<QString> &field, std::optional<qint64> &index) {
        field = token.text;
        index = qint64(seat.tokens.size());
        seat.tokens.push_back(token);
    };
    if (name)
        take(*name, hypothesis.name, hypothesis.nameTokenIndex);
    if (stack && !cutByTheArea(stack->box))
        take(*stack, hypothesis.stack, hypothesis.stackTokenIndex);
    if (bet && !cutByTheArea(bet->box))
        take(*bet, hypothesis.bet, hypothesis.betTokenIndex);
    PlayerAreaParser::dropShortBetBoxedNowhere(zones, hypothesis);
    return seat;
}

OCRFullResult::Player VisionOCRService::readSeat(const std::optional<QImage> &crop, LineReadingCache *lines) const
{
    OCRFullResult::Player player;
    if (!crop)
        return player;
    // One run gives both the text zones and the hole-card boxes; each set is
    // judged by its own threshold.
    const std::vector<DetectedRect> detections =
        playerAreasDetector ? playerAreasDetector->detect(*crop) : std::vector<DetectedRect>{};
    const std::vector<DetectedRect> zones = atLeast(detections, textZoneDetMinConf);
    std::vector<DetectedRect> cardBoxes = CardReadingRules::selectCardBoxes(detections, 2, detMinConfPlayer);
    std::vector<OCRCard> cards;
    if (playerAreasDetector) {
        // The third box of a seat is mostly a card boxed again off its place,
        // which may be surer than the card's own box; the classifier tells them
        // apart, at a reading more for those few seats.
        std::vector<DetectedRect> candidates;
        for (const DetectedRect &detection : detections) {
            if (detection.confidence >= detMinConfPlayer && CardReadingRules::isCardBoxLabel(detection.label))
                candidates.push_back(detection);
        }
        sortByLeftEdge(candidates);
        if (candidates.size() > cardBoxes.size()) {
            std::vector<OCRCard> read;
            for (const DetectedRect &box : candidates)
                read.push_back(OCRCard{readHoleCard(*crop, box.rect)});
            cardBoxes.clear();
            for (std::size_t i : CardReadingRules::namedBoxesFirst(candidates, read, 2)) {
                cardBoxes.push_back(candidates[i]);
                cards.push_back(read[i]);
            }
        } else {
            for (const DetectedRect &box : cardBoxes) {
                if (cropNormalized(*crop, box.rect))
                    cards.push_back(OCRCard{readHoleCard(*crop, box.rect)});
            }
        }
    }
    const SeatText seat = readSeatText(*crop, zones, withCardBoxes(detectRectangles(*crop), cardBoxes), lines);
    const PlayerHypothesis &hypothesis = seat.hypothesis;
    if (playerAreasDetector) {
        if (!hypothesis.name && !hypothesis.stack)
            CardReadingRules::leaveUnsureBoxesOfAnEmptySeat(cardBoxes, cards, clsMinConf);
        player.cards = CardReadingRules::withBacksPaired(std::move(cards), cardBoxes, clsMinConf);
    }
    player.name = hypothesis.name;
    player.stack = hypothesis.stack;
    player.bet = hypothesis.bet;
    if (hypothesis.betTokenIndex)
        player.betBox = seat.tokens[std::size_t(*hypothesis.betTokenIndex)].box;
    return player;
}

std::optional<OCRToken> VisionOCRService::amountZoneReadAgain(const QImage &crop, const std::optional<Rect> &zone,
                                                              const std::vector<OCRToken> &tokens,
                                                              const std::vector<Rect> &cardRects,
                                                              LineReadingCache *lines) const
{
    if (!zone)
        return std::nullopt;
    const std::optional<Rect> box = AmountZoneReading::boxToReadAgain(*zone, tokens, iouThreshold, centerMaxDist);
    if (!box)
        return std::nullopt;
    return AmountZoneReading::amountReadAgain(*zone, tokens, tokensIn(crop, *box, lines), iouThreshold,
                                              centerMaxDist, cardRects);
}

namespace {

// A region's reading: the stored one when the cache has seen these pixels, else
// a fresh one, which is then stored.
template<typename Reading, typename Read>
Reading readThrough(RegionReadingCache *cache, RegionReadingCache::Region region, std::size_t index,
                    const std::optional<QImage> &crop, Read read)
{
    if (!cache)
        return read(crop);
    if (std::optional<RegionReadingCache::Reading> stored = cache->find(region, index, crop)) {
        if (Reading *reading = std::get_if<Reading>(&*stored))
            return std::move(*reading);
    }
    Reading reading = read(crop);
    cache->store(region, index, crop, reading);
    return reading;
}

} // namespace

OCRFullResult VisionOCRService::recognizeTable(const QImage &frame, Schedule schedule, RegionReadingCache *cache) const
{
    using Region = RegionReadingCache::Region;
    OCRFullResult result;
    result.players.resize(config.playerSlots.size());
    // Each reading fills its own part of the result, so the schedule cannot
    // change what ends up where. Every reading depends on its region's crop
    // alone, which is what lets the cache stand in for it; a region read again
    // still takes the readings of its unchanged text lines from the cache.
    LineReadingCache *lines = cache ? &cache->lines() : nullptr;
    std::vector<std::function<void()>> readings;
    readings.reserve(config.playerSlots.size() + 2);
    // The seats come first: they are most of the work, and the calling thread
    // takes the first reading itself.
    for (std::size_t s = 0; s < config.playerSlots.size(); ++s) {
        readings.push_back([&, s] {
            result.players[s] = readThrough<OCRFullResult::Player>(
                cache, Region::seat, s, cropNormalized(frame, config.playerSlots[s].area),
                [this, lines](const std::optional<QImage> &crop) { return readSeat(crop, lines); });
        });
    }
    if (config.blindsROI) {
        readings.push_back([&] {
            result.table.blinds = readThrough<std::optional<QString>>(
                cache, Region::blinds, 0, cropNormalized(frame, *config.blindsROI),
                [this, lines](const std::optional<QImage> &crop) { return readBlinds(crop, lines); });
        });
    }
    if (boardCardsDetector) {
        readings.push_back([&] {
            RegionReadingCache::BoardReading board = readThrough<RegionReadingCache::BoardReading>(
                cache, Region::board, 0, cropNormalized(frame, config.boardArea),
                [this, lines](const std::optional<QImage> &crop) { return readBoard(crop, lines); });
            result.table.pot = std::move(board.pot);
            result.table.communityCards = std::move(board.communityCards);
        });
    }
    runAll(readings, schedule == Schedule::concurrent);
    std::vector<Rect> areas;
    for (const PlayerSlotROI &slot : config.playerSlots)
        areas.push_back(slot.area);
    SharedBets::settle(result.players, areas, QSizeF(frame.size()));
    return result;
}

// ---- snapshot analysis ----

DatasetManifest::Player VisionOCRService::analyzeSeat(const QImage &frame, const PlayerSlotROI &slot,
                                                      qint64 index) const
{
    DatasetManifest::Player player;
    player.index = index;
    player.area = slot.area;
    const std::optional<QImage> crop = cropNormalized(frame, slot.area);
    if (!crop) {
        player.hypothesis = PlayerAreaParser::parseTokens({}, {});
        player.hypothesis.cardsRects = firstRects(player.hypothesis.cardsRects, 2);
        return player;
    }
    // One detector run stands for both runs of the reading: the model sees the
    // same crop and gives the same boxes. The texts read as the live path
    // reads them.
    const std::vector<DetectedRect> detections =
        playerAreasDetector ? playerAreasDetector->detect(*crop) : std::vector<DetectedRect>{};
    const std::vector<DetectedRect> zones = atLeast(detections, textZoneDetMinConf);
    // The same rectangles serve the last fallback below.
    const std::vector<Rect> detectedRects = detectRectangles(*crop);
    SeatText seat = readSeatText(
        *crop, zones, withCardBoxes(detectedRects, CardReadingRules::selectCardBoxes(detections, 2, detMinConfPlayer)),
        nullptr);
    player.tokens = std::move(seat.tokens);
    player.hypothesis = std::move(seat.hypothesis);
    if (!playerAreasDetector) {
        player.hypothesis.cardsRects = firstRects(player.hypothesis.cardsRects, 2);
        return player;
    }
    std::vector<DetectedRect> cardZones;
    for (const DetectedRect &zone : zones) {
        if (labelIs(zone, u"c1") || labelIs(zone, u"c2"))
            cardZones.push_back(zone);
    }
    sortByLeftEdge(cardZones);
    if (!cardZones.empty()) {
        player.hypothesis.cardsRects = firstRects(cardZones, 2);
        return player;
    }
    // Without marked card zones any confident box will do, whatever its label.
    std::vector<DetectedRect> boxes = atLeast(detections, detMinConfPlayer);
    sortByLeftEdge(boxes);
    if (!boxes.empty()) {
        player.hypothesis.cardsRects = firstRects(boxes, 2);
        return player;
    }
    player.hypothesis.cardsRects = firstRects(detectedRects, 2);
    return player;
}

DatasetManifest VisionOCRService::analyzeFrame(const QImage &frame, const std::optional<QString> &presetName,
                                               const std::optional<DatasetManifest::Meta> &meta) const
{
    DatasetManifest manifest;
    manifest.version = 3;
    manifest.frameSize = {frame.width(), frame.height()};
    manifest.presetName = presetName;
    manifest.meta = meta;

    // Blinds: the lines for the annotator, and the text as the live path reads it
    // (a reading of its own, not a join of the lines).
    if (config.blindsROI) {
        if (const std::optional<QImage> crop = cropNormalized(frame, *config.blindsROI))
            manifest.table.tokens = recognizeTokens(*crop);
    }

    // Pot, then the blinds text, then the board card boxes; one board detector
    // run serves the pot and the boxes.
    const std::optional<QImage> boardCrop = cropNormalized(frame, config.boardArea);
    std::vector<DetectedRect> boardDetections;
    if (boardCrop && boardCardsDetector) {
        boardDetections = boardCardsDetector->detect(*boardCrop);
        const PotReading pot = readPotBox(*boardCrop, boardDetections);
        manifest.table.potRect = pot.box;
        manifest.table.pot = pot.text;
    }
    manifest.table.blinds = readBlinds(frame);
    std::vector<Rect> boardRects;
    if (boardCrop && boardCardsDetector) {
        std::vector<DetectedRect> boardBoxes;
        for (const DetectedRect &detection : boardDetections) {
            if (detection.label && detection.label->toLower().startsWith(u"board")
                && detection.confidence >= detMinConfBoard)
                boardBoxes.push_back(detection);
        }
        sortByLeftEdge(boardBoxes);
        boardRects = firstRects(boardBoxes, 5);
    } else if (boardCrop) {
        // Without a board model the card-like rectangles stand in for its boxes.
        boardRects = firstRects(detectRectangles(*boardCrop), 5);
    }
    manifest.table.boardCardsRects = std::move(boardRects);

    for (std::size_t p = 0; p < config.playerSlots.size(); ++p)
        manifest.players.push_back(analyzeSeat(frame, config.playerSlots[p], qint64(p) + 1));

    manifest.roi = config;
    manifest.timestamp = QDateTime::currentDateTimeUtc();
    return manifest;
}

Rect VisionOCRService::convertVisionBox(const Rect &bottomLeftBox)
{
    return Rect{bottomLeftBox.minX(), 1 - bottomLeftBox.maxY(), bottomLeftBox.width, bottomLeftBox.height};
}

} // namespace quorvel
