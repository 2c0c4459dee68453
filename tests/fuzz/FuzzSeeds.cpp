/*
 * Writes the starting inputs for the fuzz targets, one file per seed in a subfolder named after
 * its target. writeSeeds is the entry point: it copies fixtures, encodes real configurations,
 * builds small model files and adds handwritten answers, and it calls writeDeepNestingSeeds for
 * the extreme documents. Everything ends in write(). Model files are first built in a scratch
 * folder, which is deleted once the last one has been read back.
 */
#include "FuzzSeeds.h"

#include "account/AccountTestSupport.h"
#include "recognition/types/OCRROIConfig.h"
#include "services/presets/ROIProfile.h"
#include "support/TestModels.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <stdexcept>

namespace quorvel::fuzz {

namespace {

// The target becomes the subfolder, so ("manifest", "deep-nesting") ends up as
// manifest/deep-nesting below folder.
void write(const QString &folder, const QString &target, const QString &name, const QByteArray &bytes)
{
    TestModels::writeFile(QDir(folder).filePath(target), name, bytes);
}

// Throws when the file cannot be opened. An empty result would otherwise be stored as a seed
// without anyone noticing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// A model file as bytes: built in a scratch folder, then read back.
template <class Make>
QByteArray modelBytes(const QString &scratch, const QString &name, Make &&make)
{
    // make gets the folder and the file name, and must return the path of the file it built.
    return readAll(make(scratch, name));
}

// Each decoder of JSON or UBJSON gets a document nested 200,000 levels deep
// where it reads a value of its own (600 KB at most): parsing such a document
// is cheap, but copying, printing or comparing it recursed once per level and
// ran off the stack.
void writeDeepNestingSeeds(const QString &folder)
{
    // Opening and closing brackets balance, so a parser can reach the end of the document instead
    // of stopping at a syntax error.
    const QByteArray arrays = QByteArray(200000, '[') + QByteArray(200000, ']');
    // Wraps the arrays in a prefix and a closing part. The prefix must stop right where a value is
    // expected, and the closing part must match what it opened: "}" by default, "}]" for the
    // annotation list below.
    const auto inside = [&](const QByteArray &before, const QByteArray &after = "}") { return before + arrays + after; };
    write(folder, QStringLiteral("manifest"), QStringLiteral("deep-nesting"),
          inside(R"({"version": 3, "timestamp": "2025-01-31T12:34:56Z", "notes": )"));
    write(folder, QStringLiteral("createml_annotations"), QStringLiteral("deep-nesting"),
          inside(R"([{"image": "a.png", "annotations": [], "extra": )", "}]"));
    write(folder, QStringLiteral("preset"), QStringLiteral("deep-nesting"),
          inside(R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "name": "x", "config": )"));
    write(folder, QStringLiteral("region_config"), QStringLiteral("deep-nesting"), inside(R"({"boardArea": )"));
    write(folder, QStringLiteral("update_feed"), QStringLiteral("deep-nesting"),
          inside(R"({"version": "1.5.0", "url": "https://example.com/download", "notes": )"));
    write(folder, QStringLiteral("xgboost_json"), QStringLiteral("deep-nesting"), inside(R"({"learner": )"));
    // In UBJSON "[" opens an array as well. This seed is never closed, so it covers a document
    // that ends at full depth.
    write(folder, QStringLiteral("xgboost_ubj"), QStringLiteral("deep-nesting"), QByteArray(200000, '['));
    // Uses the same layout as the description lambda in writeSeeds: key, zero byte, value, zero
    // byte. Both label keys carry the nested arrays.
    write(folder, QStringLiteral("model_description"), QStringLiteral("deep-nesting"),
          QByteArray("classLabels") + '\0' + arrays + '\0' + "labels" + '\0' + arrays + '\0');
    // A session whose user carries the nested metadata; the first byte picks status 200.
    QByteArray session = QByteArray::fromStdString(AccountTest::sessionJson("access", "refresh").dump());
    // The search text must match the dumped JSON exactly, spacing included. If sessionJson changes
    // its user data, replace() finds nothing and the seed silently loses its nesting.
    session.replace(R"("user_metadata":{"display_name":"Ann"})", R"("user_metadata":{"a":)" + arrays + "}");
    write(folder, QStringLiteral("auth_answer"), QStringLiteral("deep-nesting"), QByteArray(1, 0) + session);
}

} // namespace

// fixtures is the root of the test data, and a file missing there ends the run with an exception.
// Annotation seeds join the fixture folder and the file name, as in "detection-basic-cards.json",
// so that equal file names from different fixtures do not collide.
void writeSeeds(const QString &folder, const QString &fixtures)
{
    for (const QString &name : {QStringLiteral("manifest_full.json"), QStringLiteral("manifest_minimal.json")})
        write(folder, QStringLiteral("manifest"), name, readAll(QDir(fixtures).filePath(name)));

    // Annotation files as the Converter writes them, and as the Combiner merges them.
    for (const QString &name : {QStringLiteral("detection-basic/expected/annotations/cards.json"),
                                QStringLiteral("detection-basic/expected/annotations/player_zones.json"),
                                QStringLiteral("detection-empty/expected/annotations/board_cards.json")})
        write(folder, QStringLiteral("createml_annotations"), name.section(u'/', 0, 0) + u'-' + name.section(u'/', -1),
              readAll(QDir(fixtures).filePath(QStringLiteral("datasettools/") + name)));

    // A variant of the default with six player slots and no table area, so the seeds cover an
    // absent optional value too. The preset and the second region_config seed share it.
    OCRROIConfig sixMax = OCRROIConfig::makeDefault();
    sixMax.playerSlots.resize(6);
    sixMax.tableROI.reset();
    const ROIProfile preset{QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF")),
                            QStringLiteral("Home game"), sixMax, {}};
    // The result is dereferenced unchecked, so the preset has to be one that encodes successfully.
    // Its fixed id avoids a new random one on each run.
    write(folder, QStringLiteral("preset"), QStringLiteral("six-max.json"), *preset.encode());
    write(folder, QStringLiteral("region_config"), QStringLiteral("default.json"),
          Json::serialize(OCRROIConfig::makeDefault().toJson()));
    write(folder, QStringLiteral("region_config"), QStringLiteral("six-max.json"), Json::serialize(sixMax.toJson()));

    // Joins the strings with a zero byte after each, the last one included. The parts alternate
    // key and value, so {"labels", ["a", "b"]} becomes 6 + 1 + 10 + 1 = 18 bytes. The zero is
    // appended separately because append(part) stops at the end of the C string.
    const auto description = [](std::initializer_list<const char *> parts) {
        QByteArray bytes;
        for (const char *part : parts)
            bytes.append(part).append('\0');
        return bytes;
    };
    write(folder, QStringLiteral("model_description"), QStringLiteral("class-labels"),
          description({"classLabels", R"(["Ah", "Kd", "back"])", "versionString", "1.2", "version", "author"}));
    // Labels given as numbers, one with a fraction, instead of strings.
    write(folder, QStringLiteral("model_description"), QStringLiteral("numbers"), description({"classLabels", "[0, 1.5, 2]"}));
    // A plain comma list with stray spaces and an empty entry between board2 and board3.
    write(folder, QStringLiteral("model_description"), QStringLiteral("classes-text"),
          description({"classes", " board1 , board2,, board3 ", "version", "v3"}));
    write(folder, QStringLiteral("model_description"), QStringLiteral("labels"), description({"labels", R"(["a", "b"])"}));

    // Lies inside the output folder, so it has to be removed before that folder is used as seeds.
    const QString scratch = QDir(folder).filePath(QStringLiteral(".scratch"));
    // The sizes have to agree: two boxes, two rows of scores and two objectness values, with two
    // scores per row for the two class labels.
    TestModels::DetectorSpec detector;
    detector.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}, {0.2f, 0.3f, 0.1f, 0.1f}};
    detector.scores = {{0.9f, 0.1f}, {0.2f, 0.7f}};
    detector.objectness = std::vector<float>{0.9f, 0.8f};
    detector.metadata.insert(QStringLiteral("classLabels"), QStringLiteral(R"(["c1", "c2"])"));
    write(folder, QStringLiteral("onnx_precheck"), QStringLiteral("detector.onnx"),
          modelBytes(scratch, QStringLiteral("detector.onnx"), [&](const QString &dir, const QString &name) {
              return TestModels::makeDetector(dir, name, detector);
          }));
    write(folder, QStringLiteral("onnx_precheck"), QStringLiteral("classifier.onnx"),
          modelBytes(scratch, QStringLiteral("classifier.onnx"), [](const QString &dir, const QString &name) {
              return TestModels::makeClassifier(dir, name, TestModels::fixedClassifier({0.1f, 0.8f}, {"Ah", "back"}));
          }));
    // The suffix forms both the target and the file name, giving xgboost_json/strategy.json and
    // xgboost_ubj/strategy.ubj.
    for (const QString &suffix : {QStringLiteral("json"), QStringLiteral("ubj")}) {
        TestModels::StrategySpec spec;
        spec.attributes.insert(QStringLiteral("versionString"), QStringLiteral("2026.1"));
        write(folder, QStringLiteral("xgboost_") + suffix, QStringLiteral("strategy.") + suffix,
              modelBytes(scratch, QStringLiteral("strategy.") + suffix, [&](const QString &dir, const QString &name) {
                  return TestModels::makeStrategy(dir, name, spec);
              }));
    }
    // Must come after the last modelBytes call, which still reads from this folder.
    QDir(scratch).removeRecursively();

    write(folder, QStringLiteral("update_feed"), QStringLiteral("newer"),
          R"({"version": "1.5.0", "url": "https://example.com/download"})");
    // Leaves out the url, so a feed with nothing but a version is covered as well.
    write(folder, QStringLiteral("update_feed"), QStringLiteral("same"), R"({"version": "1.4.2"})");

    // The first byte picks the status: 0 is 200, 5 is 400 (see authAnswer).
    const auto answer = [](char status, const Json::Value &body) {
        // Puts one raw byte before the JSON text. The refused login below becomes the byte 5
        // followed by {"msg":"Invalid login credentials"}.
        return QByteArray(1, status) + QByteArray::fromStdString(body.dump());
    };
    write(folder, QStringLiteral("auth_answer"), QStringLiteral("session"), answer(0, AccountTest::sessionJson("access", "refresh")));
    write(folder, QStringLiteral("auth_answer"), QStringLiteral("user"), answer(0, AccountTest::userJson()));
    // The nested braces build a JSON object, since each inner pair starts with a string. The user
    // sits one level down here, next to a null session.
    write(folder, QStringLiteral("auth_answer"), QStringLiteral("wrapped-user"),
          answer(0, Json::Value({{"user", AccountTest::userJson(std::nullopt)}, {"session", nullptr}})));
    write(folder, QStringLiteral("auth_answer"), QStringLiteral("refused"),
          answer(5, Json::Value({{"msg", "Invalid login credentials"}})));

    writeDeepNestingSeeds(folder);

    // The declared lengths must fit the bodies: 2 for "{}" here, and a chunk of 5 for "error" in
    // the chunked answer, which the zero chunk ends.
    write(folder, QStringLiteral("live_export_status"), QStringLiteral("ok"),
          "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: application/json\r\n\r\n{}");
    write(folder, QStringLiteral("live_export_status"), QStringLiteral("no-content"), "HTTP/1.1 204 No Content\r\n\r\n");
    write(folder, QStringLiteral("live_export_status"), QStringLiteral("chunked"),
          "HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nerror\r\n0\r\n\r\n");
    // The target is on the local machine, so following the redirect would not reach the network.
    write(folder, QStringLiteral("live_export_status"), QStringLiteral("redirect"),
          "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 0\r\n\r\n");
}

} // namespace quorvel::fuzz
