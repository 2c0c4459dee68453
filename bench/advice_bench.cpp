// Time of one rule-based advice (target: under 50 µs a call) and of the pure
// reading rules it depends on. Run: build/bench/advice_bench
#include "recognition/reading/AmountParser.h"
#include "recognition/reading/PlayerAreaParser.h"
#include "recognition/reading/PotTextParser.h"
#include "recognition/advice/RuleBasedRecommendationEngine.h"

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

// Fills the result by hand, so no recognition enters the timing. All six seats get the same name,
// amounts and Ah Kh, which leaves the board as the only difference between the two recommend
// benchmarks.
RecognitionResult sixSeatTable(std::vector<Card> board)
{
    RecognitionResult result;
    result.message = QStringLiteral("Frame: OK");
    for (int seat = 0; seat < 6; ++seat)
        result.players.push_back(PlayerInfo{QStringLiteral("Player"), QStringLiteral("1,060.90"),
                                            QStringLiteral("12.50"), {Card{"Ah"}, Card{"Kh"}}});
    result.table = TableInfo{std::move(board), QStringLiteral("12,500"), QStringLiteral("Blinds: 50/100")};
    return result;
}

void recommendPreflop(benchmark::State &state)
{
    // Engine and input are built once, before the loop, so an iteration costs only recommend() for
    // seat index 0. DoNotOptimize keeps the compiler from dropping a result that nobody reads.
    const RuleBasedRecommendationEngine engine;
    // The board goes in as three "back" entries, not as an empty list; recommendRiver passes five
    // face cards.
    const RecognitionResult result = sixSeatTable({Card{"back"}, Card{"back"}, Card{"back"}});
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.recommend(result, 0));
}
BENCHMARK(recommendPreflop);

void recommendRiver(benchmark::State &state)
{
    const RuleBasedRecommendationEngine engine;
    const RecognitionResult result = sixSeatTable({Card{"9h"}, Card{"Th"}, Card{"2c"}, Card{"Jd"}, Card{"3s"}});
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.recommend(result, 0));
}
BENCHMARK(recommendRiver);

void parseAmount(benchmark::State &state)
{
    // One text with a currency sign, two grouping commas and a decimal point.
    const QString text = QStringLiteral("$1,234,567.89");
    for (auto _ : state)
        benchmark::DoNotOptimize(AmountParser::parseAmount(text));
}
BENCHMARK(parseAmount);

void parseSeatTokens(benchmark::State &state)
{
    // A name, an amount with both comma and point, one with only a comma, and an action word, so
    // one call meets different kinds of token.
    const std::vector<OCRToken> tokens = {
        OCRToken{"Ann_42", Rect{0.2, 0.45, 0.5, 0.1}, 0.9f}, OCRToken{"1,060.90", Rect{0.2, 0.8, 0.4, 0.1}, 0.9f},
        OCRToken{"12,50", Rect{0.6, 0.2, 0.2, 0.08}, 0.9f}, OCRToken{"Fold", Rect{0.1, 0.1, 0.2, 0.08}, 0.9f}};
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerAreaParser::parseTokens(tokens, {}));
}
BENCHMARK(parseSeatTokens);

void parsePot(benchmark::State &state)
{
    // The first label and its amount are separate tokens at the same height (0.3), while the last
    // token holds label and amount in one text.
    const std::vector<OCRToken> tokens = {OCRToken{"Total pot", Rect{0.0, 0.3, 0.4, 0.2}, 0.9f},
                                          OCRToken{"12 500", Rect{0.45, 0.3, 0.3, 0.2}, 0.9f},
                                          OCRToken{"Main pot 10 000", Rect{0.0, 0.7, 0.8, 0.2}, 0.9f}};
    for (auto _ : state)
        benchmark::DoNotOptimize(PotTextParser::parsePotText(tokens));
}
BENCHMARK(parsePot);

} // namespace

BENCHMARK_MAIN();
