/*
 * Turns a frame into a table state in two steps: the service reads the regions, concurrently and
 * through the engine's own cache, then makeResult() maps the raw reading to the result's types.
 * The mapping uses no engine state, so it also works on a reading obtained elsewhere.
 */
#include "recognition/engine/VisionOCREngine.h"

namespace quorvel {

namespace {

// A card with an empty text is kept, so the count and order of the cards match the reading.
std::vector<Card> toCards(const std::vector<OCRCard> &cards)
{
    std::vector<Card> out;
    out.reserve(cards.size());
    for (const OCRCard &card : cards)
        out.push_back(Card{card.raw});
    return out;
}

} // namespace

VisionOCREngine::VisionOCREngine(std::shared_ptr<const VisionOCRService> service)
    : m_service(std::move(service))
{
}

RecognitionResult VisionOCREngine::recognize(const QImage &frame)
{
    return makeResult(m_service->recognizeTable(frame, VisionOCRService::Schedule::concurrent, &m_cache));
}

RecognitionResult VisionOCREngine::makeResult(const OCRFullResult &reading)
{
    RecognitionResult result;
    result.message = QStringLiteral("Frame: OK");
    result.players.reserve(reading.players.size());
    for (const OCRFullResult::Player &player : reading.players) {
        result.players.push_back(PlayerInfo{player.name.value_or(QStringLiteral("Player")), player.stack, player.bet,
                                            toCards(player.cards)});
    }
    result.table = TableInfo{toCards(reading.table.communityCards), reading.table.pot, reading.table.blinds};
    // Unlike the blinds, a pot that is present but empty would still get its note.
    if (reading.table.pot)
        result.detectedNotes << QStringLiteral("Pot=") + *reading.table.pot;
    if (reading.table.blinds && !reading.table.blinds->isEmpty())
        result.detectedNotes << QStringLiteral("Blinds=") + *reading.table.blinds;
    return result;
}

} // namespace quorvel
