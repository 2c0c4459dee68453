// read_tables: how well installed models read rendered tables. Loads the card
// models from a models folder through the app's model slots (ModelsManager),
// runs the live engine over each table and compares what it read with what
// was drawn:
//  - hole cards: every card of a seat that holds cards, by position ("back" for
//    a card seen from behind);
//  - board cards: every community card, by position;
//  - pot: the amount as drawn, or nothing when none is drawn;
//  - names, stacks and bets of the seats laid out the other way up (stack
//    above the name, or the bet at the top edge beyond the cards), where the
//    text bands alone do not tell which line is which; and of all seats
//    (--misses lists every seat's, marking those laid out the other way up).
// Cards read where none are drawn are counted as extra. The models' cost is
// the time their calls take, per frame: OpenCV may spread a run over its own
// threads, so the calling thread's CPU time would miss part of it; the calls
// are timed on the wall clock instead (which includes any wait for the model's
// lock while seats are read side by side), the process's CPU time per frame
// beside.
//
//     read_tables MODELS_DIR --first-seed S --count N [--misses [--zones]]
//                 [--require hole=P,board=P,pot=P,zones=P]
//
// --zones adds, under a seat whose name, stack or bet was missed, the seat's
// text tokens and the player-areas detector's boxes of that seat, to tell a
// misread text from a zone on the wrong token.
//
// Under a missed row of cards, --misses lists where the cards were drawn and the
// detector's card boxes down to a confidence of 0.1 (the reading keeps those of
// 0.4 and more), each with its size in pixels and the classifier's two likeliest
// answers, and under a seat's box that box as the reading sets it onto the
// card's edges, to tell a card never boxed from a box dropped, a box that does
// not fit its card or a card the classifier is unsure of; under
// a missed pot, where the pot was drawn and the detector's pot boxes, over the
// board area.
//
// With --require the exit status is 1 when a figure is below its percentage.
#include "CardTruth.h"
#include "recognition/engine/VisionOCREngine.h"
#include "recognition/models/OnnxImageNet.h"
#include "recognition/reading/CardReadingRules.h"
#include "recognition/reading/CardEdgeFit.h"
#include "support/ProcessCpuTime.h"
#include "services/models/ModelsManager.h"
#include "tables/TableRenderer.h"
#include "tables/Tally.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

using namespace quorvel;
using namespace quorvel::tables;

namespace {

// The time a model's calls take, summed over the threads that make them.
struct ModelCost {
    std::atomic<qint64> nanoseconds{0};
    std::atomic<int> calls{0};

    template <typename Call>
    auto measure(Call call) -> decltype(call())
    {
        QElapsedTimer clock;
        clock.start();
        auto result = call();
        nanoseconds += clock.nsecsElapsed();
        ++calls;
        return result;
    }
};

class MeasuredDetector final : public CardDetectorProtocol {
public:
    MeasuredDetector(std::shared_ptr<const CardDetectorProtocol> model, ModelCost &cost)
        : m_model(std::move(model)), m_cost(cost)
    {
    }
    std::vector<DetectedRect> detect(const QImage &image) const override
    {
        return m_cost.measure([&] { return m_model->detect(image); });
    }

private:
    std::shared_ptr<const CardDetectorProtocol> m_model;
    ModelCost &m_cost;
};

class MeasuredClassifier final : public CardClassifierProtocol {
public:
    MeasuredClassifier(std::shared_ptr<const CardClassifierProtocol> model, ModelCost &cost)
        : m_model(std::move(model)), m_cost(cost)
    {
    }
    CardClassification classify(const QImage &image) const override
    {
        return m_cost.measure([&] { return m_model->classify(image); });
    }

private:
    std::shared_ptr<const CardClassifierProtocol> m_model;
    ModelCost &m_cost;
};

// The one model file of a slot folder, if it holds exactly one.
std::optional<QString> slotFile(const QString &root, ModelsManager::ModelSlot slot)
{
    const QDir folder(QDir(root).filePath(ModelsManager::folderName(slot)));
    const QStringList files = folder.entryList({QStringLiteral("*.onnx")}, QDir::Files, QDir::Name);
    if (files.size() != 1)
        return std::nullopt;
    return folder.filePath(files.front());
}

QString shown(const std::optional<QString> &text) { return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("-"); }

QString cardsText(const std::vector<Card> &cards)
{
    QStringList texts;
    for (const Card &card : cards)
        texts << (card.raw.isEmpty() ? QStringLiteral("?") : card.raw);
    return texts.join(u' ');
}

QString rectText(const Rect &r)
{
    return QStringLiteral("(%1 %2 %3 %4)").arg(r.x, 0, 'f', 3).arg(r.y, 0, 'f', 3).arg(r.width, 0, 'f', 3).arg(r.height, 0, 'f', 3);
}

// What the seat's reading started from: its tokens and the detector's boxes.
void printSeatMaterial(const QImage &frame, const Rect &area, const CardDetectorProtocol &detector)
{
    const std::optional<QImage> crop = VisionOCRService::cropNormalized(frame, area);
    if (!crop)
        return;
    const std::vector<OCRToken> tokens = VisionOCRService::recognizeTokens(*crop);
    for (std::size_t i = 0; i < tokens.size(); ++i)
        std::printf("      token %zu \"%s\" %s\n", i, qPrintable(tokens[i].text), qPrintable(rectText(tokens[i].box)));
    for (const DetectedRect &zone : detector.detect(*crop)) {
        if (zone.confidence >= 0.1F && zone.label.value_or(QString()) != u"card")
            std::printf("      zone %s %.2f %s\n", qPrintable(zone.label.value_or(QStringLiteral("?"))),
                        double(zone.confidence), qPrintable(rectText(zone.rect)));
    }
}

// The classifier's two likeliest answers for a card crop, from its raw
// probabilities (" Ah 0.93 Ad 0.04").
QString likeliestAnswers(const std::optional<QImage> &card, const OnnxImageNet &classifier)
{
    const auto outputs =
        card ? classifier.run(*card, OnnxImageNet::Resize::centreCrop, {classifier.outputNames().value(0)})
             : std::nullopt;
    if (!outputs)
        return {};
    const cv::Mat &row = outputs->begin()->second;
    std::vector<std::pair<float, int>> ranked;
    for (int c = 0; c < int(row.total()); ++c)
        ranked.emplace_back(row.ptr<float>()[c], c);
    std::partial_sort(ranked.begin(), ranked.begin() + std::min<size_t>(2, ranked.size()), ranked.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
    QString answers;
    for (size_t r = 0; r < std::min<size_t>(2, ranked.size()); ++r)
        answers += QStringLiteral(" %1 %2").arg(ModelDescription::className(classifier.labels(), ranked[r].second))
                       .arg(double(ranked[r].first), 0, 'f', 2);
    return answers;
}

// Where the cards were drawn, then the card boxes a detector gives a region down
// to a low confidence, each over the region with its size in pixels and the
// classifier's two likeliest answers, and with `fitted` (a seat's boxes) the box
// set onto the card's edges as the reading sets it: a drawn card read right where
// its box reads wrong tells a box that does not fit the card.
void printCardMaterial(const QImage &frame, const Rect &area, const std::vector<CardTruth::Card> &drawn,
                       const CardDetectorProtocol &detector, const OnnxImageNet &classifier, bool fitted)
{
    const std::optional<QImage> crop = VisionOCRService::cropNormalized(frame, area);
    if (!crop)
        return;
    const double left = area.x * frame.width(), top = area.y * frame.height();
    const double width = area.width * frame.width(), height = area.height * frame.height();
    const auto print = [&](const char *what, const Rect &box) {
        const std::optional<QImage> card = VisionOCRService::cropNormalized(*crop, box);
        const QSize pixels = card ? card->size() : QSize();
        std::printf("      %s %s %d×%d%s\n", what, qPrintable(rectText(box)), pixels.width(), pixels.height(),
                    qPrintable(likeliestAnswers(card, classifier)));
    };
    for (const CardTruth::Card &card : drawn) {
        print(qPrintable(QStringLiteral("drawn %1").arg(card.label)),
              Rect{(card.box.x() - left) / width, (card.box.y() - top) / height, card.box.width() / width,
                   card.box.height() / height});
    }
    for (const DetectedRect &box : detector.detect(*crop)) {
        if (box.confidence >= 0.1F && CardReadingRules::isCardBoxLabel(box.label)) {
            print(qPrintable(QStringLiteral("box %1").arg(double(box.confidence), 0, 'f', 2)), box.rect);
            if (fitted)
                print("  fitted", CardEdgeFit::fitted(*crop, box.rect));
        }
    }
}

// Where the pot was drawn and the detector's pot boxes, over the board area,
// to tell a box short of the text or beside it from a line misread.
void printPotMaterial(const QImage &frame, const Rect &area, const QRectF &drawn, const CardDetectorProtocol &detector)
{
    const std::optional<QImage> crop = VisionOCRService::cropNormalized(frame, area);
    if (!crop)
        return;
    const double left = area.x * frame.width(), top = area.y * frame.height();
    const double width = area.width * frame.width(), height = area.height * frame.height();
    std::printf("      drawn %s\n", qPrintable(rectText(Rect{(drawn.x() - left) / width, (drawn.y() - top) / height,
                                                           drawn.width() / width, drawn.height() / height})));
    for (const DetectedRect &box : detector.detect(*crop)) {
        if (box.confidence >= 0.1F && box.label.value_or(QString()).compare(u"pot", Qt::CaseInsensitive) == 0)
            std::printf("      pot box %.2f %s\n", double(box.confidence), qPrintable(rectText(box.rect)));
    }
}

QString labelsText(const std::vector<CardTruth::Card> &cards)
{
    QStringList texts;
    for (const CardTruth::Card &card : cards)
        texts << card.label;
    return texts.join(u' ');
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString root;
    quint64 firstSeed = 0;
    int count = 0;
    bool misses = false, zoneMaterial = false;
    std::map<QString, double> required;
    bool usage = args.isEmpty();
    for (qsizetype i = 0; i < args.size() && !usage; ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == u"--first-seed" && hasValue) {
            firstSeed = args[++i].toULongLong();
        } else if (args[i] == u"--count" && hasValue) {
            count = args[++i].toInt();
        } else if (args[i] == u"--misses") {
            misses = true;
        } else if (args[i] == u"--zones") {
            zoneMaterial = true;
        } else if (args[i] == u"--require" && hasValue) {
            for (const QString &part : args[++i].split(u',')) {
                bool ok = false;
                required[part.section(u'=', 0, 0)] = part.section(u'=', 1).toDouble(&ok);
                usage = usage || !ok;
            }
        } else if (!args[i].startsWith(u"--") && root.isEmpty()) {
            root = args[i];
        } else {
            usage = true;
        }
    }
    if (usage || root.isEmpty() || count < 1) {
        std::fprintf(stderr, "usage: read_tables MODELS_DIR --first-seed S --count N [--misses [--zones]] "
                             "[--require hole=P,board=P,pot=P,zones=P]\n");
        return 2;
    }

    using Slot = ModelsManager::ModelSlot;
    const ModelsManager manager(root);
    const ModelsManager::LoadedModels loaded =
        manager.loadModels(slotFile(root, Slot::playerDetector), slotFile(root, Slot::boardDetector),
                           slotFile(root, Slot::classifier), std::nullopt);
    if (!loaded.playerDetector || !loaded.boardDetector || !loaded.classifier) {
        std::fprintf(stderr, "read_tables: %s lacks a player detector, a board detector or a classifier that loads\n",
                     qPrintable(root));
        return 1;
    }
    ModelCost playerCost, boardCost, classifierCost;
    OCREngineModels models;
    models.playerDetector = std::make_shared<MeasuredDetector>(loaded.playerDetector, playerCost);
    models.boardDetector = std::make_shared<MeasuredDetector>(loaded.boardDetector, boardCost);
    models.classifier = std::make_shared<MeasuredClassifier>(loaded.classifier, classifierCost);
    std::unique_ptr<OnnxImageNet> rawClassifier;
    if (misses) {
        if (Expected<std::unique_ptr<OnnxImageNet>> net = OnnxImageNet::load(*slotFile(root, Slot::classifier), {}))
            rawClassifier = std::move(*net);
    }

    Tally hole, board, pot, names, stacks, bets, allNames, allStacks, allBets;
    int extraCards = 0, hardSeats = 0;
    double recognitionCpu = 0;
    for (int t = 0; t < count; ++t) {
        const TableScene scene = TableRenderer::makeScene(firstSeed + quint64(t));
        const CardTruth truth = CardTruth::of(scene);
        VisionOCREngine engine(std::make_shared<const VisionOCRService>(scene.layout, models,
                                                                         OCRThresholds::startingValues()));
        const QImage frame = TableRenderer::render(scene);
        const double cpuBefore = bench::processCpuSeconds();
        const RecognitionResult result = engine.recognize(frame);
        recognitionCpu += bench::processCpuSeconds() - cpuBefore;
        const auto miss = [&](const QString &where, const QString &drawn, const QString &read) {
            if (misses)
                std::printf("  table %llu %s: drew %s, read %s\n", static_cast<unsigned long long>(scene.seed),
                            qPrintable(where), qPrintable(drawn), qPrintable(read));
        };

        for (std::size_t s = 0; s < scene.seats.size(); ++s) {
            const SeatScene &seat = scene.seats[s];
            const PlayerInfo &player = result.players[s];
            const std::vector<CardTruth::Card> &cards = truth.seats[s];
            bool cardsOk = player.cards.size() == cards.size();
            for (std::size_t c = 0; c < cards.size(); ++c) {
                const bool ok = c < player.cards.size() && player.cards[c].raw == cards[c].label;
                hole.add(ok);
                cardsOk = cardsOk && ok;
            }
            extraCards += int(player.cards.size() > cards.size() ? player.cards.size() - cards.size() : 0);
            if (!cardsOk) {
                miss(QStringLiteral("seat %1 cards").arg(s + 1), labelsText(cards), cardsText(player.cards));
                if (misses && rawClassifier)
                    printCardMaterial(frame, scene.layout.playerSlots[s].area, cards, *loaded.playerDetector, *rawClassifier,
                                      true);
            }

            if (!seat.occupied)
                continue;
            const bool hard = seat.stackAboveName || seat.betPlacement == BetPlacement::above;
            hardSeats += hard;
            const std::optional<QString> name = player.name == u"Player" ? std::nullopt : std::optional(player.name);
            const std::pair<std::optional<QString>, std::optional<QString>> fields[] = {
                {seat.name, name}, {seat.stack, player.stack}, {seat.bet, player.bet}};
            Tally *hardTallies[] = {&names, &stacks, &bets};
            Tally *allTallies[] = {&allNames, &allStacks, &allBets};
            const char *fieldNames[] = {"name", "stack", "bet"};
            bool seatMissed = false;
            for (int f = 0; f < 3; ++f) {
                const bool ok = fields[f].first == fields[f].second;
                allTallies[f]->add(ok);
                if (hard)
                    hardTallies[f]->add(ok);
                if (!ok) {
                    miss(QStringLiteral("seat %1 %2%3")
                             .arg(s + 1)
                             .arg(QLatin1String(fieldNames[f]), hard ? QStringLiteral(" (other way up)") : QString()),
                         shown(fields[f].first), shown(fields[f].second));
                    seatMissed = true;
                }
            }
            if (seatMissed && misses && zoneMaterial)
                printSeatMaterial(frame, scene.layout.playerSlots[s].area, *loaded.playerDetector);
        }
        const std::vector<Card> &read = result.table.communityCards;
        bool boardOk = read.size() == truth.board.size();
        for (std::size_t c = 0; c < truth.board.size(); ++c) {
            const bool ok = c < read.size() && read[c].raw == truth.board[c].label;
            board.add(ok);
            boardOk = boardOk && ok;
        }
        extraCards += int(read.size() > truth.board.size() ? read.size() - truth.board.size() : 0);
        if (!boardOk) {
            miss(QStringLiteral("board"), labelsText(truth.board), cardsText(read));
            if (misses && rawClassifier)
                printCardMaterial(frame, scene.layout.boardArea, truth.board, *loaded.boardDetector, *rawClassifier, false);
        }
        pot.add(scene.pot == result.table.pot);
        if (scene.pot != result.table.pot) {
            miss(QStringLiteral("pot"), shown(scene.pot), shown(result.table.pot));
            if (misses)
                printPotMaterial(frame, scene.layout.boardArea, scene.potBox, *loaded.boardDetector);
        }
    }

    const auto line = [](const char *what, const Tally &tally) {
        std::printf("  %-28s %6.2f %%  (%d of %d)\n", what, tally.percent(), tally.right, tally.total);
    };
    std::printf("read_tables: %d tables (seeds %llu-%llu) with the models of %s\n", count,
                static_cast<unsigned long long>(firstSeed), static_cast<unsigned long long>(firstSeed + quint64(count) - 1),
                qPrintable(root));
    line("hole cards", hole);
    line("board cards", board);
    std::printf("  %-28s %d\n", "cards read where none are", extraCards);
    line("pot", pot);
    std::printf("  on %d seats with the stack above the name or the bet on top:\n", hardSeats);
    line("  names", names);
    line("  stacks", stacks);
    line("  bets", bets);
    std::printf("  on all occupied seats:\n");
    line("  names", allNames);
    line("  stacks", allStacks);
    line("  bets", allBets);
    const auto cost = [&](const char *what, const ModelCost &model) {
        std::printf("  %-28s %6.2f ms a frame (%d calls, %.2f ms each)\n", what,
                    double(model.nanoseconds) / 1e6 / count, int(model.calls),
                    model.calls ? double(model.nanoseconds) / 1e6 / model.calls : 0.0);
    };
    cost("player detector", playerCost);
    cost("board detector", boardCost);
    cost("classifier", classifierCost);
    std::printf("  %-28s %6.2f ms CPU a frame (text reading included)\n", "whole recognition",
                1000 * recognitionCpu / count);

    Tally zones;
    zones.right = names.right + stacks.right + bets.right;
    zones.total = names.total + stacks.total + bets.total;
    const std::map<QString, const Tally *> figures{
        {QStringLiteral("hole"), &hole}, {QStringLiteral("board"), &board}, {QStringLiteral("pot"), &pot},
        {QStringLiteral("zones"), &zones}};
    int status = 0;
    for (const auto &[name, floor] : required) {
        const auto figure = figures.find(name);
        if (figure == figures.end()) {
            std::fprintf(stderr, "read_tables: no figure \"%s\" (hole, board, pot, zones)\n", qPrintable(name));
            return 2;
        }
        if (figure->second->percent() < floor) {
            std::fprintf(stderr, "read_tables: %s %.2f %% is below %.2f %%\n", qPrintable(name),
                         figure->second->percent(), floor);
            status = 1;
        }
    }
    return status;
}
