// make_training_set: the material quorvel-train learns from, made the way a user
// makes it. Renders tables with known contents (tests/tables), saves each as a
// training snapshot through the app's own dataset writer, labels every
// snapshot's manifest from what was drawn (card boxes and labels, the pot box,
// the name, stack and bet tokens), as a user does in the Annotator, and runs
// the Converter's two exports over the day folder.
//
//     make_training_set DATASET_ROOT --first-seed S --count N [--all-training]
//                       [--frames-only] [--frames FOLDER]
//
// Writes DATASET_ROOT/<day>/ with the snapshots, annotations/{cards,
// player_zones,board_cards}.json and CardsDataset/ (Training/ and Validation/,
// or only Training/ with --all-training) and prints the day folder's path on
// the last line. --frames also writes each table's frame, region layout and
// truth (table<seed>.png, .regions.json, .truth.json) for reading back;
// --frames-only writes only those.
#include "annotator/cards/CardArrays.h"
#include "annotator/files/ManifestDocument.h"
#include "common/AtomicFile.h"
#include "datasettools/converter/ClassifierExport.h"
#include "datasettools/converter/DetectionExport.h"
#include "services/dataset/DatasetService.h"
#include "CardTruth.h"
#include "tables/TableRenderer.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimeZone>

#include <cstdio>

using namespace quorvel;
using namespace quorvel::tables;

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "make_training_set: %s\n", qPrintable(message));
    return 1;
}

// A box in frame pixels as a fraction of the region the engine cuts out of the
// frame (widened to whole pixels, as VisionOCRService::cropNormalized does).
Rect within(const QRectF &box, const Rect &region, const QSize &frame)
{
    const QRect crop = ClassifierExport::cropRect(region, frame);
    return Rect{(box.x() - crop.x()) / crop.width(), (box.y() - crop.y()) / crop.height(), box.width() / crop.width(),
                box.height() / crop.height()};
}

// Letters and digits only, lower case: what tells a token's text apart from a
// misread neighbour, ignoring the spaces and stray marks the reader adds.
QString letters(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            kept.append(c.toLower());
    }
    return kept;
}

// How alike two texts are: the longest common subsequence over the longer length.
double likeness(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    std::vector<int> previous(std::size_t(b.size()) + 1), current(previous.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        for (qsizetype j = 0; j < b.size(); ++j)
            current[std::size_t(j) + 1] = a[i] == b[j] ? previous[std::size_t(j)] + 1
                                                        : std::max(previous[std::size_t(j) + 1], current[std::size_t(j)]);
        std::swap(previous, current);
    }
    return double(previous.back()) / double(std::max(a.size(), b.size()));
}

// The token a user would pick for a drawn text: the one read most like it, when
// it is alike enough to be that text and no other field took it.
std::optional<qint64> tokenFor(const std::vector<OCRToken> &tokens, const QString &drawn,
                               const std::vector<qint64> &taken)
{
    std::optional<qint64> best;
    double bestLikeness = 0.6;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (std::find(taken.begin(), taken.end(), qint64(t)) != taken.end())
            continue;
        const double alike = likeness(letters(tokens[t].text), letters(drawn));
        if (alike > bestLikeness) {
            best = qint64(t);
            bestLikeness = alike;
        }
    }
    return best;
}

// What a user confirms in the Annotator: each seat's card boxes with their
// labels ("back" for a card seen from behind) and the tokens of its name, stack
// and bet; the board's cards and the pot's box and amount.
void label(DatasetManifest &manifest, const TableScene &scene, const CardTruth &truth)
{
    const QSize frame = scene.size;
    const Rect &board = scene.layout.boardArea;
    DatasetManifest::Table &table = manifest.table;
    table.boardCardsRects.emplace();
    table.boardCardsLabels.emplace();
    for (const CardTruth::Card &card : truth.board) {
        table.boardCardsRects->push_back(within(card.box, board, frame));
        table.boardCardsLabels->push_back(card.label);
    }
    CardArrays::align(table);
    table.potRect.reset();
    table.pot.reset();
    if (truth.potBox) {
        table.potRect = within(*truth.potBox, board, frame);
        table.pot = scene.pot;
    }

    for (DatasetManifest::Player &player : manifest.players) {
        const std::size_t seat = std::size_t(player.index - 1);
        if (seat >= scene.seats.size())
            continue;
        const SeatScene &drawn = scene.seats[seat];
        const Rect &region = scene.layout.playerSlots[seat].area;
        PlayerHypothesis &h = player.hypothesis;
        h.cardsRects.clear();
        h.cardsLabels.emplace();
        for (const CardTruth::Card &card : truth.seats[seat]) {
            h.cardsRects.push_back(within(card.box, region, frame));
            h.cardsLabels->push_back(card.label);
        }
        CardArrays::align(h);

        h.name.reset();
        h.stack.reset();
        h.bet.reset();
        h.nameTokenIndex.reset();
        h.stackTokenIndex.reset();
        h.betTokenIndex.reset();
        if (!drawn.occupied)
            continue;
        std::vector<qint64> taken;
        const auto assign = [&](const std::optional<QString> &text, std::optional<QString> &value,
                                std::optional<qint64> &index) {
            if (!text)
                return;
            if (const std::optional<qint64> token = tokenFor(player.tokens, *text, taken)) {
                index = *token;
                value = player.tokens[std::size_t(*token)].text;
                taken.push_back(*token);
            }
        };
        assign(drawn.name, h.name, h.nameTokenIndex);
        assign(drawn.stack, h.stack, h.stackTokenIndex);
        assign(drawn.bet, h.bet, h.betTokenIndex);
    }
}

Expected<void> writeFrame(const QString &folder, const TableScene &scene, const QImage &image)
{
    const QString stem = QDir(folder).filePath(QStringLiteral("table%1").arg(scene.seed));
    if (!image.save(stem + QStringLiteral(".png")))
        return makeError(QStringLiteral("cannot write %1.png").arg(stem));
    if (Expected<void> regions =
            AtomicFile::write(stem + QStringLiteral(".regions.json"), Json::serialize(scene.layout.toJson()));
        !regions)
        return regions;
    return AtomicFile::write(stem + QStringLiteral(".truth.json"), Json::serialize(scene.truthJson()));
}

struct Options {
    QString root;
    quint64 firstSeed = 0;
    int count = 0;
    bool allTraining = false;
    bool framesOnly = false;
    QString frames;
};

std::optional<Options> parse(const QStringList &args)
{
    Options options;
    bool seeded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == u"--first-seed" && hasValue) {
            options.firstSeed = args[++i].toULongLong(&seeded);
        } else if (arg == u"--count" && hasValue) {
            options.count = args[++i].toInt();
        } else if (arg == u"--frames" && hasValue) {
            options.frames = args[++i];
        } else if (arg == u"--all-training") {
            options.allTraining = true;
        } else if (arg == u"--frames-only") {
            options.framesOnly = true;
        } else if (!arg.startsWith(u"--") && options.root.isEmpty()) {
            options.root = arg;
        } else {
            return std::nullopt;
        }
    }
    if (!seeded || options.count < 1 || (options.root.isEmpty() && !options.framesOnly)
        || (options.framesOnly && options.frames.isEmpty()))
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments().mid(1));
    if (!options) {
        std::fprintf(stderr, "usage: make_training_set DATASET_ROOT --first-seed S --count N [--all-training]\n"
                             "                         [--frames FOLDER]\n"
                             "       make_training_set --frames-only --frames FOLDER --first-seed S --count N\n");
        return 2;
    }
    if (!options->frames.isEmpty() && !QDir().mkpath(options->frames))
        return fail(QStringLiteral("cannot create %1").arg(options->frames));

    // Every snapshot a second after the one before, on one day: the stamps
    // differ and every file lands in one day folder.
    const QDateTime start(QDate(2026, 1, 5), QTime(1, 0), QTimeZone::utc());
    qint64 tick = 0;
    DatasetService dataset(options->root, [&] { return start.addSecs(tick); });
    QStringList manifests;
    QString dayFolder;
    for (int i = 0; i < options->count; ++i, ++tick) {
        const TableScene scene = TableRenderer::makeScene(options->firstSeed + quint64(i));
        const QImage image = TableRenderer::render(scene);
        const CardTruth truth = CardTruth::of(scene);
        if (!options->frames.isEmpty()) {
            if (Expected<void> written = writeFrame(options->frames, scene, image); !written)
                return fail(written.error());
        }
        if (options->framesOnly)
            continue;
        // Models off and no crops: the boxes are the user's, and the Converter
        // cuts the cards from the region pictures.
        Expected<DatasetSaveResult> saved = dataset
                                                .save(image, scene.layout, false, false,
                                                      OCRThresholds::startingValues(), DatasetActiveModels{},
                                                      std::nullopt, DatasetManifest::Meta{})
                                                .result();
        if (!saved)
            return fail(saved.error());
        if (!saved->writeFailures.isEmpty())
            return fail(saved->writeFailures.join(u'\n'));
        Expected<ManifestDocument> document = ManifestDocument::read(saved->manifestURL);
        if (!document)
            return fail(document.error());
        label(document->manifest, scene, truth);
        if (Expected<void> written = document->write(saved->manifestURL); !written)
            return fail(written.error());
        manifests << saved->manifestURL;
        dayFolder = saved->dayFolderURL;
        if ((i + 1) % 25 == 0)
            std::printf("%d/%d snapshots\n", i + 1, options->count), std::fflush(stdout);
    }
    if (options->framesOnly)
        return 0;

    ToolProgress progress;
    const QString detection =
        DetectionExport::run(DetectionExport::Options{dayFolder, manifests, true, true}, progress);
    std::printf("detection export: %s\n", qPrintable(detection));
    if (!detection.startsWith(u"Done"))
        return 1;
    ClassifierExport::Options classifier;
    classifier.datasetFolder = dayFolder;
    classifier.manifests = manifests;
    classifier.onlyTrain = options->allTraining;
    const QString cards = ClassifierExport::run(classifier, progress);
    std::printf("classifier export: %s\n", qPrintable(QString(cards).replace(u'\n', QStringLiteral("; "))));
    if (!cards.startsWith(u"Done"))
        return 1;
    std::printf("%s\n", qPrintable(dayFolder));
    return 0;
}
