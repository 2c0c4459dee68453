// Whole-frame live recognition of a 1280 × 720 table drawn for the default
// 9-seat layout (bench/support/DefaultLayoutTable.h): the blinds, the pot over a
// stand-in board model, and every seat's name, stack and bet. Every frame's
// reading is compared with what the table shows, field by field; a benchmark
// whose frames are not read right stops with an error.
//
//  - BM_RecognizeFrame{Concurrent,Sequential}: every region read afresh (the
//    engine's schedule, and the regions one after another for comparison);
//  - BM_StaticTable: the same frame again and again through one engine, which
//    keeps the readings of unchanged regions;
//  - BM_ChangingTable: one seat's bet changes on every frame, to a bet the
//    engine has not seen;
//  - BM_ReadBetLine: that bet's line alone, cut from the same frames and read
//    afresh: what BM_ChangingTable would cost if nothing but the changed text
//    were read;
//  - BM_RecognizeFrameAtWidth/W: the table of BM_RecognizeFrameConcurrent drawn
//    on a display W pixels wide (everything larger, text included).
//
// cpu_ms is the CPU time of the whole process per frame (every thread), beside
// the wall time; frames_per_s the rate one engine sustains.
//
//     build/bench/recognize_bench [--benchmark_filter=Table]
#include "recognition/engine/VisionOCREngine.h"
#include "recognition/engine/VisionOCRService.h"
#include "support/DefaultLayoutTable.h"
#include "support/ProcessCpuTime.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <map>


using namespace quorvel;

namespace {

std::shared_ptr<const VisionOCRService> makeService()
{
    return std::make_shared<const VisionOCRService>(
        OCRROIConfig::makeDefault(), OCREngineModels{nullptr, std::make_shared<bench::DefaultLayoutBoardDetector>(), nullptr},
        OCRThresholds::startingValues());
}

struct Frame {
    QImage image;
    RecognitionResult expected;
};

Frame frameOf(const bench::DefaultLayoutTable &table) { return Frame{table.render(), table.expected()}; }

const Frame &stillFrame()
{
    static const Frame frame = frameOf(bench::DefaultLayoutTable{});
    return frame;
}

const Frame &scaledFrame(int scale)
{
    static std::map<int, Frame> frames;
    auto found = frames.find(scale);
    if (found == frames.end()) {
        bench::DefaultLayoutTable table;
        table.scale = scale;
        found = frames.emplace(scale, frameOf(table)).first;
    }
    return found->second;
}

// Frames that differ from each other in seat 4's bet only; more of them than
// the engine keeps per region, so each one is new to it.
// A table whose seat 4 shows a bet it never showed before on every frame:
// each frame is new to an engine however much it keeps.
class ChangingTable {
public:
    static constexpr std::size_t seat = 3;

    ChangingTable() { m_frame.image = m_table.render(); }

    // The next frame: the same table with the next bet.
    const Frame &next()
    {
        m_table.seats[seat].bet = QString::number(1000 + 25 * (m_count++ % 400000));
        m_table.redrawBet(m_frame.image, seat);
        m_frame.expected = m_table.expected();
        return m_frame;
    }

    // The bet's line of the current frame alone, with a little felt around it.
    QImage betLine() const
    {
        const QRect box = bench::DefaultLayoutTable::betBox(seat, QFontMetrics(bench::DefaultLayoutTable::font()));
        return m_frame.image.copy(box.adjusted(-6, -2, 6, 2));
    }

private:
    bench::DefaultLayoutTable m_table;
    Frame m_frame;
    int m_count = 0;
};

// What differs between a reading and the table, for the error message.
QString firstDifference(const RecognitionResult &read, const RecognitionResult &expected)
{
    const auto text = [](const std::optional<QString> &t) { return t ? QLatin1Char('"') + *t + QLatin1Char('"') : QStringLiteral("none"); };
    for (std::size_t s = 0; s < expected.players.size() && s < read.players.size(); ++s) {
        const PlayerInfo &a = read.players[s], &b = expected.players[s];
        if (!(a == b))
            return QStringLiteral("seat %1 read %2 / %3 / %4, shows %5 / %6 / %7")
                .arg(s + 1)
                .arg(a.name, text(a.stack), text(a.bet), b.name, text(b.stack), text(b.bet));
    }
    if (!(read.table == expected.table))
        return QStringLiteral("table read pot %1 blinds %2 (%3 cards), shows pot %4 blinds %5")
            .arg(text(read.table.pot), text(read.table.blinds))
            .arg(read.table.communityCards.size())
            .arg(text(expected.table.pot), text(expected.table.blinds));
    return QStringLiteral("players, notes or message differ");
}

// Reads the frames nextFrame() gives, one an iteration.
template<typename NextFrame, typename Recognize>
void run(benchmark::State &state, NextFrame nextFrame, Recognize recognize)
{
    // The pool workers create their text engines on first use; keep that out.
    recognize(nextFrame().image);
    std::size_t wrong = 0;
    QString difference;
    const double cpuBefore = bench::processCpuSeconds();
    for (auto _ : state) {
        const Frame &frame = nextFrame();
        const RecognitionResult result = recognize(frame.image);
        if (!(result == frame.expected) && wrong++ == 0)
            difference = firstDifference(result, frame.expected);
    }
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    if (wrong > 0) {
        state.SkipWithError(qPrintable(QStringLiteral("%1 of %2 frames misread; first: %3")
                                           .arg(wrong)
                                           .arg(state.iterations())
                                           .arg(difference)));
        return;
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = 1000.0 * cpu / double(state.iterations());
}

void fresh(benchmark::State &state, VisionOCRService::Schedule schedule)
{
    const std::shared_ptr<const VisionOCRService> service = makeService();
    run(state, stillFrame, [&](const QImage &image) {
        return VisionOCREngine::makeResult(service->recognizeTable(image, schedule));
    });
}

void BM_RecognizeFrameConcurrent(benchmark::State &state) { fresh(state, VisionOCRService::Schedule::concurrent); }
void BM_RecognizeFrameSequential(benchmark::State &state) { fresh(state, VisionOCRService::Schedule::sequential); }

void BM_StaticTable(benchmark::State &state)
{
    VisionOCREngine engine(makeService());
    run(state, stillFrame, [&](const QImage &image) { return engine.recognize(image); });
}

// Redrawing the bet (a few dozen microseconds) stays inside the timed loop:
// BM_ReadBetLine draws it the same way.
void BM_ChangingTable(benchmark::State &state)
{
    VisionOCREngine engine(makeService());
    ChangingTable table;
    run(state, [&]() -> const Frame & { return table.next(); }, [&](const QImage &image) { return engine.recognize(image); });
    state.counters["lines_reused"] = double(engine.readingCache().lines().hits()) / double(state.iterations());
}

void BM_ReadBetLine(benchmark::State &state)
{
    ChangingTable table;
    VisionOCRService::recognizeTokens(table.betLine()); // the workers' text engines
    std::size_t wrong = 0;
    QString first;
    const double cpuBefore = bench::processCpuSeconds();
    for (auto _ : state) {
        const QString bet = *table.next().expected.players[ChangingTable::seat].bet;
        const std::vector<OCRToken> tokens = VisionOCRService::recognizeTokens(table.betLine());
        if ((tokens.size() != 1 || tokens.front().text != bet) && wrong++ == 0)
            first = QStringLiteral("%1 read as %2 tokens, first \"%3\"")
                        .arg(bet)
                        .arg(tokens.size())
                        .arg(tokens.empty() ? QString() : tokens.front().text);
    }
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    if (wrong > 0) {
        state.SkipWithError(qPrintable(QStringLiteral("%1 lines misread; first: %2").arg(wrong).arg(first)));
        return;
    }
    state.counters["cpu_ms"] = 1000.0 * cpu / double(state.iterations());
}

void BM_RecognizeFrameAtWidth(benchmark::State &state)
{
    const int scale = int(state.range(0) / bench::DefaultLayoutTable::size.width());
    const std::shared_ptr<const VisionOCRService> service = makeService();
    run(state, [scale]() -> const Frame & { return scaledFrame(scale); }, [&](const QImage &image) {
        return VisionOCREngine::makeResult(service->recognizeTable(image, VisionOCRService::Schedule::concurrent));
    });
}

} // namespace

BENCHMARK(BM_RecognizeFrameConcurrent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecognizeFrameSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StaticTable)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ChangingTable)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadBetLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecognizeFrameAtWidth)->Arg(1280)->Arg(2560)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
