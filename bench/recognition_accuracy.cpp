// How much of a table recognition reads right: renders a fixed, seeded set of
// varied tables (tests/tables/TableRenderer), runs the live engine over each with
// the region layout the renderer gives, and compares names, stacks, bets, the pot
// and the blinds with what was drawn. A text counts only when it is exactly what
// the table shows; an empty seat must read no name, stack or bet, and a seat
// without a bet no bet. The pot box comes from a stand-in for the board-cards
// model that reports the box the pot was drawn in (a little off, as a model's
// box would be): what is measured is the reading of the text inside it.
//
//     build/bench/recognition_accuracy [--set classic|widened|reserved|cards|cardsReserved|broad|plated|boxed] [--count N=240]
//                                      [--first-seed S=1]
//                                      [--misses] [--lines] [--dump FOLDER]
//     build/bench/recognition_accuracy --read IMAGE
//
// --set chooses the renderer's set of looks: seeds S … S+N-1 counted from the
// set's first seed (TableRenderer::firstSeedOf; a classic seed is S itself). The
// reserved set's faces, themes and layouts are for measuring a reading rule on
// tables it was not tuned on: its figures are read, its misses never studied.
//
// --lines also reads each seat's lines on their own and counts the drawn texts
// found among them exactly (the reading, apart from choosing name, stack and
// bet); with --misses they are shown beside each miss. Each miss names the face
// its text was drawn in. --dump writes each seat's crop and the page the text
// reader makes of it (tableT-seatS.png, tableT-seatS-page.png), each line as
// the recogniser gets it (tableT-seatS-lineL.png) and the blinds crop
// (tableT-blinds.png), for looking at misses.
#include "recognition/engine/VisionOCREngine.h"
#include "recognition/engine/VisionOCREngineFactory.h"
#include "recognition/engine/VisionOCRService.h"
#include "recognition/text/TextImagePreprocessor.h"
#include "tables/TableRenderer.h"
#include "tables/Tally.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

using namespace quorvel;

namespace {

class SceneBoardDetector final : public CardDetectorProtocol {
public:
    explicit SceneBoardDetector(std::vector<DetectedRect> detections) : m_detections(std::move(detections)) {}
    std::vector<DetectedRect> detect(const QImage &image) const override
    {
        return image.isNull() ? std::vector<DetectedRect>{} : m_detections;
    }

private:
    std::vector<DetectedRect> m_detections;
};

using tables::Tally;

QString shown(const std::optional<QString> &text) { return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("-"); }

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int count = 240;
    quint64 firstSeed = 1;
    bool misses = false;
    bool lines = false;
    QString dump;
    quint64 setStart = 0;
    const char *setName = "classic";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--set") && i + 1 < argc) {
            setName = argv[++i];
            const std::optional<tables::TableSet> set = tables::TableRenderer::setNamed(QString::fromLocal8Bit(setName));
            if (!set) {
                std::fprintf(stderr, "recognition_accuracy: no set \"%s\" (classic, widened, reserved, cards, "
                                     "cardsReserved, broad, plated, boxed)\n", setName);
                return 2;
            }
            setStart = *set == tables::TableSet::classic ? 0 : tables::TableRenderer::firstSeedOf(*set);
        }
        else if (!std::strcmp(argv[i], "--count") && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--first-seed") && i + 1 < argc)
            firstSeed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--misses"))
            misses = true;
        else if (!std::strcmp(argv[i], "--lines"))
            lines = true;
        else if (!std::strcmp(argv[i], "--dump") && i + 1 < argc)
            dump = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--read") && i + 1 < argc) {
            // One saved crop (a --dump seat image) read as a seat is: its tokens,
            // and beside it each line as the recogniser gets it (IMAGE-lineL.png).
            const QString path = QString::fromLocal8Bit(argv[++i]);
            const QImage image(path);
            const TextImagePreprocessor::Prepared prepared = TextImagePreprocessor::prepare(image);
            for (std::size_t l = 0; l < prepared.lines.size(); ++l) {
                const cv::Mat &line = prepared.lines[l].image;
                QImage(line.data, line.cols, line.rows, int(line.step), QImage::Format_Grayscale8)
                    .save(QStringLiteral("%1-line%2.png").arg(path.chopped(4)).arg(l + 1));
            }
            for (const OCRToken &token : VisionOCRService::recognizeTokens(image))
                std::printf("\"%s\" %.2f at %.2f,%.2f %.2fx%.2f\n", qPrintable(token.text), double(token.confidence),
                            token.box.x, token.box.y, token.box.width, token.box.height);
            return 0;
        }
        else {
            std::fprintf(stderr, "usage: recognition_accuracy [--set NAME] [--count N] [--first-seed S] "
                                 "[--misses] [--lines] [--dump FOLDER] [--read IMAGE]\n");
            return 2;
        }
    }
    if (const QString missing = tables::TableRenderer::missingFonts(); !missing.isEmpty()) {
        std::fprintf(stderr, "recognition_accuracy: %s\n", qPrintable(missing));
        return 1;
    }
    firstSeed += setStart;

    std::map<QString, Tally> fields;
    Tally all, betsDrawn, emptySeats, linesRead;
    double wallSeconds = 0, cpu = 0;
    VisionOCREngineFactory factory;
    for (int t = 0; t < count; ++t) {
        const tables::TableScene scene = tables::TableRenderer::makeScene(firstSeed + quint64(t));
        const QImage frame = tables::TableRenderer::render(scene);
        OCREngineModels models;
        models.boardDetector = std::make_shared<SceneBoardDetector>(scene.boardDetections);
        const std::shared_ptr<RecognitionEngine> engine =
            factory.makeEngine(scene.layout, models, OCRThresholds::startingValues());
        if (t == 0)
            engine->recognize(frame); // the pool's workers create their text engines once
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = cpuSeconds();
        const RecognitionResult result = engine->recognize(frame);
        cpu += cpuSeconds() - cpuBefore;
        wallSeconds += double(timer.nsecsElapsed()) / 1e9;

        if (!dump.isEmpty()) {
            QDir().mkpath(dump);
            if (scene.layout.blindsROI) {
                if (const auto blinds = VisionOCRService::cropNormalized(frame, *scene.layout.blindsROI))
                    blinds->save(QDir(dump).filePath(QStringLiteral("table%1-blinds.png").arg(scene.seed)));
            }
            for (std::size_t s = 0; s < scene.seats.size(); ++s) {
                const std::optional<QImage> crop =
                    VisionOCRService::cropNormalized(frame, scene.layout.playerSlots[s].area);
                if (!crop)
                    continue;
                const QString stem = QDir(dump).filePath(QStringLiteral("table%1-seat%2").arg(scene.seed).arg(s + 1));
                crop->save(stem + QStringLiteral(".png"));
                const TextImagePreprocessor::Prepared prepared = TextImagePreprocessor::prepare(*crop);
                const cv::Mat &page = prepared.page;
                if (!page.empty())
                    QImage(page.data, page.cols, page.rows, int(page.step), QImage::Format_Grayscale8)
                        .save(stem + QStringLiteral("-page.png"));
                for (std::size_t l = 0; l < prepared.lines.size(); ++l) {
                    const cv::Mat &line = prepared.lines[l].image;
                    QImage(line.data, line.cols, line.rows, int(line.step), QImage::Format_Grayscale8)
                        .save(stem + QStringLiteral("-line%1.png").arg(l + 1));
                }
            }
        }

        // How the plates are drawn, where a set draws them more than one way.
        QString plateLooks;
        {
            QStringList looks;
            if (scene.translucentPlates)
                looks << QStringLiteral("translucent");
            if (scene.gradientPlates || scene.sideShadedPlates || scene.glossyPlates)
                looks << (scene.glossyPlates ? QStringLiteral("glossy") : scene.sideShadedPlates ? QStringLiteral("shaded across") : QStringLiteral("shaded"));
            const auto stackOn = std::find_if(scene.seats.begin(), scene.seats.end(), [](const tables::SeatScene &seat) {
                return seat.stackBand || seat.stackTab || seat.stackPill;
            });
            if (stackOn != scene.seats.end())
                looks << (stackOn->stackBand ? QStringLiteral("stack on a band") : stackOn->stackTab ? QStringLiteral("stack on a tab") : QStringLiteral("stack in a pill"));
            auto boxLook = [&](const char *what, const tables::TextBox &box, bool under) {
                QStringList how;
                how << (box.radius > 0 ? QStringLiteral("rounded") : QStringLiteral("square"))
                    << QStringLiteral("padding %1×%2 px").arg(box.across, 0, 'f', 1).arg(box.down, 0, 'f', 1);
                if (box.border)
                    how << QStringLiteral("bordered");
                if (under)
                    how << QStringLiteral("under the plate");
                looks << QStringLiteral("%1 in a box (%2)").arg(QLatin1String(what), how.join(QStringLiteral(", ")));
            };
            if (scene.stackBoxes)
                boxLook("stack", *scene.stackBoxes, scene.stackBoxesUnder);
            if (scene.betBoxes)
                boxLook("bet", *scene.betBoxes, false);
            if (!looks.isEmpty())
                plateLooks = QStringLiteral("; ") + looks.join(QStringLiteral(", "));
        }
        auto check = [&](const char *field, const std::optional<QString> &truth, const std::optional<QString> &read,
                         const QString &where) {
            const bool ok = truth == read;
            fields[QString::fromLatin1(field)].add(ok);
            all.add(ok);
            // The face the text was drawn in, to see which faces a rule misses.
            const QString &face = !std::strcmp(field, "stack") ? scene.stackFamily
                                  : !std::strcmp(field, "bet") ? scene.betFamily
                                  : !std::strcmp(field, "pot") ? scene.potFamily
                                                               : scene.nameFamily;
            if (!ok && misses)
                std::printf("  table %llu %s %s: drew %s, read %s (%s%s)\n", static_cast<unsigned long long>(scene.seed),
                            qPrintable(where), field, qPrintable(shown(truth)), qPrintable(shown(read)),
                            qPrintable(face), qPrintable(plateLooks));
            return ok;
        };
        for (std::size_t s = 0; s < scene.seats.size(); ++s) {
            const tables::SeatScene &seat = scene.seats[s];
            const PlayerInfo &player = result.players[s];
            QString where = QStringLiteral("seat %1").arg(s + 1);
            if (lines) {
                // What the text reader saw, to tell reading faults from choosing faults.
                QStringList texts, read;
                if (const auto crop = VisionOCRService::cropNormalized(frame, scene.layout.playerSlots[s].area)) {
                    for (const OCRToken &token : VisionOCRService::recognizeTokens(*crop)) {
                        read << token.text;
                        texts << QStringLiteral("%1@%2").arg(token.text).arg(token.box.midY(), 0, 'f', 2);
                    }
                }
                QStringList drawn;
                if (seat.occupied)
                    drawn << seat.name << seat.stack;
                if (seat.bet)
                    drawn << *seat.bet;
                for (const QString &text : drawn) {
                    linesRead.add(read.contains(text));
                    if (misses && !read.contains(text))
                        std::printf("  table %llu seat %zu unread \"%s\" [%s]\n", static_cast<unsigned long long>(scene.seed),
                                    s + 1, qPrintable(text), qPrintable(texts.join(QStringLiteral(" | "))));
                }
                where += QStringLiteral(" [%1]").arg(texts.join(QStringLiteral(" | ")));
            }
            const std::optional<QString> name = player.name == u"Player" ? std::nullopt : std::optional(player.name);
            bool seatOk = check("name", seat.occupied ? std::optional(seat.name) : std::nullopt, name, where);
            seatOk &= check("stack", seat.occupied ? std::optional(seat.stack) : std::nullopt, player.stack, where);
            const bool betOk = check("bet", seat.bet, player.bet, where);
            seatOk &= betOk;
            if (seat.bet)
                betsDrawn.add(betOk);
            if (!seat.occupied)
                emptySeats.add(seatOk);
        }
        check("pot", scene.pot, result.table.pot, QStringLiteral("table"));
        check("blinds", scene.blinds, result.table.blinds, QStringLiteral("table"));
    }

    std::printf("recognition_accuracy: %d %s tables (seeds %llu-%llu)\n", count, setName,
                static_cast<unsigned long long>(firstSeed), static_cast<unsigned long long>(firstSeed + quint64(count) - 1));
    for (const char *field : {"name", "stack", "bet", "pot", "blinds"}) {
        const Tally &tally = fields[QString::fromLatin1(field)];
        std::printf("  %-7s %6.2f %%  (%d of %d)\n", field, tally.percent(), tally.right, tally.total);
    }
    std::printf("  %-7s %6.2f %%  (%d of %d)\n", "all", all.percent(), all.right, all.total);
    std::printf("  bets drawn %6.2f %%  (%d of %d); empty seats read empty %6.2f %% (%d of %d)\n",
                betsDrawn.percent(), betsDrawn.right, betsDrawn.total, emptySeats.percent(), emptySeats.right,
                emptySeats.total);
    if (lines)
        std::printf("  seat texts read exactly as a line %6.2f %% (%d of %d)\n", linesRead.percent(), linesRead.right,
                    linesRead.total);
    std::printf("  frames per second %.1f (%.1f ms wall, %.1f ms CPU a frame)\n", count / wallSeconds,
                1000 * wallSeconds / count, 1000 * cpu / count);
    return 0;
}
