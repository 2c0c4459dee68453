// Reads one saved frame the way the live session does and prints the table state
// with the rule advice for seat 1 (the hero) as one JSON object:
//
//     recognize_frame FRAME.png [REGIONS.json] [--models DIR]
//
//     {"result": {"message", "players", "table", "detectedNotes"},
//      "advice": {"action", "amountHint", "reason", "confidence", "summary"}}
//
// REGIONS.json is a region layout in its JSON form (the default layout when
// left out). DIR holds the card models as "PlayerDetector.onnx",
// "BoardDetector.onnx" and "Classifier.onnx", or is a models folder with one
// ".onnx" file in each of the slot folders "PlayerDetector", "BoardDetector" and
// "Classifier"; a missing model is simply not used.
#include "common/Json.h"
#include "common/RegularFile.h"
#include "recognition/cards/OnnxCardClassifier.h"
#include "recognition/cards/OnnxCardDetector.h"
#include "recognition/advice/RuleBasedRecommendationEngine.h"
#include "recognition/engine/VisionOCREngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cstdio>

using namespace quorvel;

namespace {

// The same thresholds the model slots create their models with.
constexpr float kDetectorMinConfidence = 0.4f;
constexpr float kClassifierMinConfidence = 0.7f;
constexpr float kClassifierBackMinConfidence = 0.5f;
// A screenshot of a whole screen in PNG is a few megabytes.
constexpr qint64 kMaxFrameBytes = 256 * 1024 * 1024;

int fail(const QString &message, int code = 1)
{
    std::fprintf(stderr, "recognize_frame: %s\n", qPrintable(message));
    return code;
}

int usage()
{
    return fail(QStringLiteral("usage: recognize_frame FRAME.png [REGIONS.json] [--models DIR]"), 2);
}

// The model file of one slot in `dir`, or nothing when the slot has none.
Expected<std::optional<QString>> modelFile(const QDir &dir, const QString &slot)
{
    const QFileInfo flat(dir.filePath(slot + QStringLiteral(".onnx")));
    if (flat.isFile())
        return std::optional<QString>(flat.filePath());
    const QDir folder(dir.filePath(slot));
    if (!folder.exists())
        return std::optional<QString>();
    const QStringList files = folder.entryList({QStringLiteral("*.onnx")}, QDir::Files, QDir::Name);
    if (files.size() > 1)
        return makeError(QStringLiteral("%1 holds more than one .onnx file").arg(folder.path()));
    if (files.isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(folder.filePath(files.front()));
}

Expected<OCREngineModels> loadModels(const QString &path)
{
    const QDir dir(path);
    if (!dir.exists())
        return makeError(QStringLiteral("the models folder %1 does not exist").arg(path));
    OCREngineModels models;
    for (const QString &slot : {QStringLiteral("PlayerDetector"), QStringLiteral("BoardDetector")}) {
        const Expected<std::optional<QString>> file = modelFile(dir, slot);
        if (!file)
            return makeError(file.error());
        if (!*file)
            continue;
        auto detector = OnnxCardDetector::create(**file, kDetectorMinConfidence);
        if (!detector)
            return makeError(QStringLiteral("cannot load %1: %2").arg(**file, detector.error()));
        (slot == u"PlayerDetector" ? models.playerDetector : models.boardDetector) = std::move(*detector);
    }
    const Expected<std::optional<QString>> file = modelFile(dir, QStringLiteral("Classifier"));
    if (!file)
        return makeError(file.error());
    if (*file) {
        auto classifier =
            OnnxCardClassifier::create(**file, kClassifierMinConfidence, kClassifierBackMinConfidence);
        if (!classifier)
            return makeError(QStringLiteral("cannot load %1: %2").arg(**file, classifier.error()));
        models.classifier = std::move(*classifier);
    }
    return models;
}

Json::Value resultJson(const RecognitionResult &result)
{
    Json::Value value = Json::Value::object();
    value["message"] = Json::string(result.message);
    value["players"] = Json::array(result.players, [](const PlayerInfo &player) { return player.toJson(); });
    value["table"] = result.table.toJson();
    value["detectedNotes"] = Json::array(std::vector<QString>(result.detectedNotes.cbegin(), result.detectedNotes.cend()),
                                         [](const QString &note) { return Json::string(note); });
    return value;
}

Json::Value adviceJson(const PokerRecommendation &advice)
{
    Json::Value value = Json::Value::object();
    value["action"] = Json::string(rawValue(advice.action));
    Json::putOptional(value, "amountHint", advice.amountHint);
    value["reason"] = Json::string(advice.reason);
    value["confidence"] = Json::number(advice.confidence);
    value["summary"] = Json::string(advice.summary);
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList positional;
    std::optional<QString> modelsDir;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--models") {
            if (i + 1 >= args.size())
                return usage();
            modelsDir = args[++i];
        } else if (args[i].startsWith(u"--")) {
            return usage();
        } else {
            positional << args[i];
        }
    }
    if (positional.isEmpty() || positional.size() > 2)
        return usage();

    // A screenshot, not a FIFO or a device that never ends.
    Expected<std::unique_ptr<QFile>> frameFile = RegularFile::open(positional[0], kMaxFrameBytes);
    if (!frameFile)
        return fail(QStringLiteral("cannot read the frame: %1").arg(frameFile.error()));
    QImageReader reader(frameFile->get());
    const QImage frame = reader.read();
    if (frame.isNull())
        return fail(QStringLiteral("cannot read the frame %1: %2").arg(positional[0], reader.errorString()));

    OCRROIConfig config = OCRROIConfig::makeDefault();
    if (positional.size() == 2) {
        const Expected<Json::Value> document = Json::readFile(positional[1], OCRROIConfig::kMaxFileBytes);
        if (!document)
            return fail(QStringLiteral("cannot read the regions %1: %2").arg(positional[1], document.error()));
        Expected<OCRROIConfig> regions = Json::attempt([&] { return OCRROIConfig::fromJson(*document); });
        if (!regions)
            return fail(QStringLiteral("the regions %1 are not a region layout: %2").arg(positional[1], regions.error()));
        config = std::move(*regions);
    }

    OCREngineModels models;
    if (modelsDir) {
        Expected<OCREngineModels> loaded = loadModels(*modelsDir);
        if (!loaded)
            return fail(loaded.error());
        models = std::move(*loaded);
    }

    VisionOCREngine engine(
        std::make_shared<const VisionOCRService>(config, models, OCRThresholds::startingValues()));
    const RecognitionResult result = engine.recognize(frame);
    const PokerRecommendation advice = RuleBasedRecommendationEngine().recommend(result, 0);

    Json::Value output = Json::Value::object();
    const Expected<void> built = Json::attempt([&] {
        output["result"] = resultJson(result);
        output["advice"] = adviceJson(advice);
    });
    if (!built)
        return fail(QStringLiteral("cannot write the result: %1").arg(built.error()));
    const QByteArray text = Json::serialize(output);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
