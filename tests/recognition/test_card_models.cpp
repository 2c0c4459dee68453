/*
 * Runs the card detector and classifier on small ONNX models written from specs, and checks how a
 * model file and its metadata are read. Most tests come as a pair: a _data slot fills a table with
 * inputs and expected values, and the slot of the same name runs once per row. In most model tests
 * a spec becomes a file in the shared temporary directory, create() loads it, and the detector or
 * classifier is then run on a plain or painted image. create() yields either an object or an error
 * text, so that outcome is checked before the object is used.
 */
#include "recognition/cards/OnnxCardClassifier.h"
#include "recognition/cards/OnnxCardDetector.h"
#include "recognition/models/ModelDescription.h"
#include "recognition/models/OnnxModelFile.h"
#include "support/TestModels.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <atomic>
#include <limits>
#include <thread>

using namespace quorvel;
using TestModels::ClassifierSpec;
using TestModels::DetectorSpec;

// addColumn() stores table cells through Qt's meta-type system, and QFETCH takes them back by type
// and column name, so the type in both places has to be the same.
Q_DECLARE_METATYPE(DetectorSpec)
Q_DECLARE_METATYPE(ClassifierSpec)
Q_DECLARE_METATYPE(std::vector<DetectedRect>)
Q_DECLARE_METATYPE(CardClassification)

using Metadata = QMap<QString, QString>;

// QVERIFY2 builds its message even when the check passes.
#define QVERIFY_EXPECTED(expected) \
    QVERIFY2(expected, qPrintable((expected) ? QString() : (expected).error()))

namespace {

// Comparisons of NaN with < or > are false, so a rule written as "drop if below the threshold"
// would let a NaN through. The rows with this value pin that NaN counts as no confidence.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

DetectedRect box(double x, double y, double w, double h, float confidence, std::optional<QString> label)
{
    return DetectedRect{Rect{x, y, w, h}, confidence, std::move(label)};
}

QString describe(const std::vector<DetectedRect> &list)
{
    QStringList out;
    for (const DetectedRect &d : list)
        out.append(QStringLiteral("(%1,%2,%3,%4 %5 %6)")
                       .arg(d.rect.x)
                       .arg(d.rect.y)
                       .arg(d.rect.width)
                       .arg(d.rect.height)
                       .arg(d.confidence)
                       .arg(d.label.value_or(QStringLiteral("<none>"))));
    return out.join(u' ');
}

QMap<QString, QString> labelsMetadata(const char *json)
{
    // The text goes in as it stands, without a check that it is JSON, and is read as Latin-1, so a
    // UTF-8 label outside ASCII would come out garbled.
    return {{QStringLiteral("classLabels"), QString::fromLatin1(json)}};
}

// Blue bands left and right of a red middle wide enough that the centre crop
// sees only red, while the whole image is mostly blue.
QImage bandedImage(QSize size, bool horizontal)
{
    // At 300 by 100 the red starts at 300 * 4 / 15 = 80 and is 300 * 7 / 15 = 140 wide, so it ends
    // at 220 and covers the centre square, 100 to 200, with 20 pixels to spare on either side.
    // Blue keeps the other 160 columns. The multiplication has to come first: in integers 4 / 15
    // is 0.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    if (horizontal)
        painter.fillRect(QRect(size.width() * 4 / 15, 0, size.width() * 7 / 15, size.height()), Qt::red);
    else
        painter.fillRect(QRect(0, size.height() * 4 / 15, size.width(), size.height() * 7 / 15), Qt::red);
    return image;
}

} // namespace

// Qt Test finds the slots by name through the meta-object, and pairs a test with its table by the
// _data suffix. Renaming one of a pair without the other leaves the test without its rows.
class TestCardModels : public QObject {
    Q_OBJECT

private:
    // The directory and the model files in it are deleted when the test object is destroyed, so
    // they stay available to all the tests of a run.
    QTemporaryDir m_dir;
    int m_counter = 0;
    // The counter runs on across tests and rows, giving model1.onnx, model2.onnx and so on, so a
    // new model doesn't overwrite one written earlier in the same directory.
    QString nextName(const char *suffix = ".onnx") { return QStringLiteral("model%1%2").arg(++m_counter).arg(QLatin1String(suffix)); }

private slots:
    // Qt Test runs this slot first and skips the tests if it fails, so they don't write models to
    // a directory that could not be made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The coordinates are multiples of 1/16, such as 0.3125 = 5/16. Halving and subtracting them
    // is exact in floating point, which lets detectorDecoding() compare with == and no tolerance.
    // New rows need such values too.
    void detectorDecoding_data()
    {
        QTest::addColumn<DetectorSpec>("spec");
        QTest::addColumn<std::vector<DetectedRect>>("expected");

        DetectorSpec labelled;
        labelled.boxes = {{0.625f, 0.5f, 0.25f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.25f}};
        // One row of scores per box, one column per class. The first box takes class 1 with 0.9,
        // "board", and the second class 0 with 0.8, "c1"; the second then comes first in the
        // result, its left edge being 0.125 against 0.5.
        labelled.scores = {{0.1f, 0.9f}, {0.8f, 0.3f}};
        labelled.metadata = labelsMetadata(R"(["c1", "board"])");
        QTest::newRow("labelled, sorted by left edge")
            << labelled
            << std::vector{box(0.125, 0.125, 0.25, 0.25, 0.8f, QStringLiteral("c1")),
                           box(0.5, 0.25, 0.25, 0.5, 0.9f, QStringLiteral("board"))};

        DetectorSpec indexNames = labelled;
        indexNames.metadata.clear();
        QTest::newRow("no labels in the model: class index")
            << indexNames
            << std::vector{box(0.125, 0.125, 0.25, 0.25, 0.8f, QStringLiteral("0")),
                           box(0.5, 0.25, 0.25, 0.5, 0.9f, QStringLiteral("1"))};

        DetectorSpec creatorClasses = labelled;
        // Labels are taken in class order from the pieces between the commas, with the blanks
        // around them removed: class 0 is "card" and class 1 is "pot".
        creatorClasses.metadata = {{QStringLiteral("classes"), QStringLiteral(" card , pot ")}};
        QTest::newRow("labels from the author's classes")
            << creatorClasses
            << std::vector{box(0.125, 0.125, 0.25, 0.25, 0.8f, QStringLiteral("card")),
                           box(0.5, 0.25, 0.25, 0.5, 0.9f, QStringLiteral("pot"))};

        DetectorSpec threshold;
        threshold.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}, {0.25f, 0.5f, 0.25f, 0.25f}, {0.75f, 0.5f, 0.25f, 0.25f}};
        // The first score has to equal the 0.4f that detectorDecoding() passes to create(), or the
        // row no longer tests the boundary.
        threshold.scores = {{0.4f}, {0.39f}, {kNaN}};
        QTest::newRow("equal to the threshold kept, below and NaN dropped")
            << threshold << std::vector{box(0.375, 0.375, 0.25, 0.25, 0.4f, QStringLiteral("0"))};

        DetectorSpec stable;
        // Three boxes share the left edge 0.25; the model's order holds among them.
        stable.boxes = {{0.375f, 0.5f, 0.25f, 0.25f},
                        {0.5f, 0.25f, 0.5f, 0.25f},
                        {0.125f, 0.5f, 0.125f, 0.125f},
                        {0.3125f, 0.75f, 0.125f, 0.25f}};
        stable.scores = {{0.5f}, {0.6f}, {0.7f}, {0.8f}};
        // The left edges work out as 0.25, 0.25, 0.0625 and 0.25, so the third box moves to the
        // front and the rest keep their order. Their confidences differ, which shows any swap
        // among them; ordering ties by top edge would put the 0.6 box ahead of the 0.5 one.
        QTest::newRow("stable sort")
            << stable
            << std::vector{box(0.0625, 0.4375, 0.125, 0.125, 0.7f, QStringLiteral("0")),
                           box(0.25, 0.375, 0.25, 0.25, 0.5f, QStringLiteral("0")),
                           box(0.25, 0.125, 0.5, 0.25, 0.6f, QStringLiteral("0")),
                           box(0.25, 0.625, 0.125, 0.25, 0.8f, QStringLiteral("0"))};

        DetectorSpec edges;
        // The last box starts at 0.0625 - 0.125 = -0.0625, and the second ends at 0.8125 + 0.25 =
        // 1.0625 across and 0.75 + 0.5 = 1.25 down. Callers can therefore get boxes that reach
        // outside 0 to 1.
        edges.boxes = {{0.5f, 0.125f, 0.25f, 0.25f}, {0.9375f, 1.0f, 0.25f, 0.5f}, {0.0625f, 0.5f, 0.25f, 0.25f}};
        edges.scores = {{0.9f}, {0.9f}, {0.9f}};
        QTest::newRow("box conversion: top edge, past the edges, not clamped")
            << edges
            << std::vector{box(-0.0625, 0.375, 0.25, 0.25, 0.9f, QStringLiteral("0")),
                           box(0.375, 0.0, 0.25, 0.25, 0.9f, QStringLiteral("0")),
                           box(0.8125, 0.75, 0.25, 0.5, 0.9f, QStringLiteral("0"))};

        DetectorSpec objectness;
        objectness.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}, {0.25f, 0.5f, 0.25f, 0.25f}, {0.75f, 0.5f, 0.25f, 0.25f}};
        // With no class scores the objectness is the confidence, and the threshold applies to it:
        // 0.4 stays, 0.3 and NaN go.
        objectness.objectness = std::vector<float>{0.4f, 0.3f, kNaN};
        QTest::newRow("unlabelled boxes take their objectness")
            << objectness << std::vector{box(0.375, 0.375, 0.25, 0.25, 0.4f, std::nullopt)};

        DetectorSpec bare;
        // Nothing in this spec says how sure the model is, so the box gets 1.0 and passes the
        // threshold.
        bare.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
        QTest::newRow("unlabelled without objectness: confidence 1")
            << bare << std::vector{box(0.375, 0.375, 0.25, 0.25, 1.0f, std::nullopt)};
    }

    void detectorDecoding()
    {
        QFETCH(DetectorSpec, spec);
        QFETCH(std::vector<DetectedRect>, expected);
        const QString path = TestModels::makeDetector(m_dir.path(), nextName(), spec);
        auto detector = OnnxCardDetector::create(path, 0.4f);
        QVERIFY_EXPECTED(detector);

        // The expected boxes are fractions of the picture and the spec fixes what the model finds,
        // so neither the size nor the colour of this image enters the result.
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const std::vector<DetectedRect> actual = (*detector)->detect(image);
        QVERIFY2(actual == expected, qPrintable(describe(actual) + QStringLiteral("\n   expected ") + describe(expected)));
    }

    // Gives decode() bare vectors, without a model or an image, which allows malformed outputs.
    // Coordinates come in fours, a box after another, and the class scores are laid out box by box
    // in the same way.
    void decodeRules_data()
    {
        QTest::addColumn<std::vector<float>>("coordinates");
        QTest::addColumn<std::vector<float>>("confidence");
        QTest::addColumn<std::vector<DetectedRect>>("expected");

        const std::vector<float> one = {0.5f, 0.5f, 0.5f, 0.5f};
        QTest::newRow("first of equal best classes")
            << one << std::vector{0.6f, 0.6f} << std::vector{box(0.25, 0.25, 0.5, 0.5, 0.6f, QStringLiteral("0"))};
        // The NaN stands first on purpose: a search that took the first score as its starting best
        // would stay there, since 0.5 > NaN is false.
        QTest::newRow("a NaN class score never wins")
            << one << std::vector{kNaN, 0.5f} << std::vector{box(0.25, 0.25, 0.5, 0.5, 0.5f, QStringLiteral("1"))};
        QTest::newRow("all scores NaN") << one << std::vector{kNaN, kNaN} << std::vector<DetectedRect>{};
        QTest::newRow("non-finite box dropped")
            << std::vector{std::numeric_limits<float>::infinity(), 0.5f, 0.5f, 0.5f} << std::vector{0.9f}
            << std::vector<DetectedRect>{};
        // Three numbers don't make a box, and the result is empty instead of a read past the end
        // of the vector.
        QTest::newRow("coordinates not in fours") << std::vector{0.5f, 0.5f, 0.5f} << std::vector<float>{}
                                                  << std::vector<DetectedRect>{};
        // Eight coordinates are two boxes, and three scores can't be shared evenly between them.
        // The whole output is given up, not just the box without a full row.
        QTest::newRow("score rows do not match the boxes")
            << std::vector{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f} << std::vector{0.9f, 0.9f, 0.9f}
            << std::vector<DetectedRect>{};
    }

    void decodeRules()
    {
        QFETCH(std::vector<float>, coordinates);
        QFETCH(std::vector<float>, confidence);
        QFETCH(std::vector<DetectedRect>, expected);
        // The empty label list makes decode() name classes by their index, which is why the
        // expected labels are "0" and "1".
        const auto actual = OnnxCardDetector::decode(coordinates, confidence, std::nullopt, {}, 0.4f);
        QVERIFY2(actual == expected, qPrintable(describe(actual)));
    }

    void detectorOnEmptyImage()
    {
        DetectorSpec spec;
        spec.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
        spec.scores = {{0.9f}};
        auto detector = OnnxCardDetector::create(TestModels::makeDetector(m_dir.path(), nextName(), spec), 0.4f);
        QVERIFY_EXPECTED(detector);
        // The model itself would report a box at 0.9, so the empty list comes from the picture
        // being null and not from a low score.
        QVERIFY((*detector)->detect(QImage()).empty());
    }

    void classifierThresholds_data()
    {
        QTest::addColumn<ClassifierSpec>("spec");
        QTest::addColumn<float>("minConfidence");
        QTest::addColumn<float>("backMinConfidence");
        QTest::addColumn<CardClassification>("expected");

        const QStringList cards = {QStringLiteral("Ah"), QStringLiteral("Kd"), QStringLiteral("Back")};
        // An empty label list here means the three default cards, not a model without labels. The
        // row that needs such a model calls TestModels::fixedClassifier() itself.
        const auto fixed = [&](std::vector<float> scores, QStringList labels = {}) {
            return TestModels::fixedClassifier(scores, labels.isEmpty() ? cards : labels);
        };
        QTest::newRow("equal to the threshold is returned")
            << fixed({0.7f, 0.2f, 0.1f}) << 0.7f << 0.5f << CardClassification{QStringLiteral("Ah"), 0.7f};
        QTest::newRow("below the threshold: no label and 0")
            << fixed({0.69f, 0.2f, 0.1f}) << 0.7f << 0.5f << CardClassification{};
        QTest::newRow("Back against the back threshold, letter case kept")
            << fixed({0.3f, 0.1f, 0.6f}) << 0.7f << 0.5f << CardClassification{QStringLiteral("Back"), 0.6f};
        QTest::newRow("Back below the back threshold")
            << fixed({0.3f, 0.1f, 0.45f}) << 0.7f << 0.5f << CardClassification{};
        // 0.75 passes the ordinary 0.7 but not the back's 0.8, so a back is judged by its own
        // threshold alone, whichever letter case the model gives it in.
        QTest::newRow("BACK held to a back threshold above the ordinary one")
            << fixed({0.1f, 0.1f, 0.75f}, {QStringLiteral("Ah"), QStringLiteral("Kd"), QStringLiteral("BACK")})
            << 0.7f << 0.8f << CardClassification{};
        QTest::newRow("no labels in the model: class index")
            << TestModels::fixedClassifier({0.1f, 0.9f}, {}) << 0.7f << 0.5f
            << CardClassification{QStringLiteral("1"), 0.9f};
        // With the NaN in first place, Kd has to win by being the best of the real scores, 0.8
        // against 0.1.
        QTest::newRow("NaN scores never win")
            << fixed({kNaN, 0.8f, 0.1f}) << 0.7f << 0.5f << CardClassification{QStringLiteral("Kd"), 0.8f};
    }

    void classifierThresholds()
    {
        QFETCH(ClassifierSpec, spec);
        QFETCH(float, minConfidence);
        QFETCH(float, backMinConfidence);
        QFETCH(CardClassification, expected);
        auto classifier = OnnxCardClassifier::create(TestModels::makeClassifier(m_dir.path(), nextName(), spec),
                                                       minConfidence, backMinConfidence);
        QVERIFY_EXPECTED(classifier);
        QImage card(40, 56, QImage::Format_RGB32);
        card.fill(Qt::white);
        const CardClassification actual = (*classifier)->classify(card);
        QCOMPARE(actual.label, expected.label);
        QCOMPARE(actual.confidence, expected.confidence);
        // A null picture gives the same value as a score under the threshold, no label and
        // confidence 0, so callers have one case to handle.
        QVERIFY((*classifier)->classify(QImage()) == CardClassification{});
    }

    // The classifier sees the centre of the card, not the whole picture squeezed.
    void classifierCentreCrop_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("wide") << QSize(300, 100) << true;
        QTest::newRow("tall") << QSize(90, 270) << false;
    }

    void classifierCentreCrop()
    {
        QFETCH(QSize, size);
        QFETCH(bool, horizontal);
        ClassifierSpec spec;
        // One class weighs the red channel and the other the blue, so the scores tell which
        // colours reached the model. A wide picture squeezed whole would be about 140 / 300 = 0.47
        // red and 0.53 blue; the crop gives pure red and exactly 1.
        spec.weights = {{1, 0, 0}, {0, 0, 1}};
        spec.bias = {0, 0};
        spec.metadata = labelsMetadata(R"(["red", "blue"])");
        auto classifier =
            OnnxCardClassifier::create(TestModels::makeClassifier(m_dir.path(), nextName(), spec), 0.7f, 0.5f);
        QVERIFY_EXPECTED(classifier);
        const CardClassification result = (*classifier)->classify(bandedImage(size, horizontal));
        QCOMPARE(result.label, std::optional(QStringLiteral("red")));
        QCOMPARE(result.confidence, 1.0f);
    }

    void unusableModels_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorPart");
        // A single byte is no model of any kind, so the error expected in the two Core ML rows has
        // to come from the file's suffix, in small letters or capitals.
        QTest::newRow("Core ML model") << "cards.mlmodel" << QByteArray("x") << ".onnx";
        QTest::newRow("Core ML compiled, capitals") << "cards.MLMODELC" << QByteArray("x") << "cannot run on Linux";
        // The empty name tells unusableModels() to write no file and to use a path where nothing
        // exists.
        QTest::newRow("missing file") << "" << QByteArray() << "Cannot open";
        QTest::newRow("empty file") << "empty.onnx" << QByteArray() << "empty";
        QTest::newRow("not protobuf") << "text.onnx" << QByteArray("hello, this is not a model\n") << "not";
    }

    void unusableModels()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorPart);
        // absent.onnx must not be written by any test; names from nextName() start with "model"
        // and can't collide with it.
        const QString path = fileName.isEmpty() ? m_dir.filePath(QStringLiteral("absent.onnx"))
                                                : TestModels::writeFile(m_dir.path(), fileName, bytes);
        auto detector = OnnxCardDetector::create(path, 0.4f);
        QVERIFY(!detector);
        QVERIFY2(detector.error().contains(errorPart), qPrintable(detector.error()));
        auto classifier = OnnxCardClassifier::create(path, 0.7f, 0.5f);
        QVERIFY(!classifier);
        QVERIFY2(classifier.error().contains(errorPart), qPrintable(classifier.error()));
    }

    // A classifier is not a detector: the error names the missing output.
    void detectorNeedsCoordinates()
    {
        const QString path =
            TestModels::makeClassifier(m_dir.path(), nextName(), TestModels::fixedClassifier({0.5f}, {}));
        auto detector = OnnxCardDetector::create(path, 0.4f);
        QVERIFY(!detector);
        // The classifier's model loads as ONNX but its one output is "probabilities", so creation
        // has to fail on the outputs and say which one it looked for.
        QVERIFY2(detector.error().contains(QLatin1String("\"coordinates\"")), qPrintable(detector.error()));
    }

    void onnxFileDescription()
    {
        ClassifierSpec spec = TestModels::fixedClassifier({0.5f, 0.5f}, {QStringLiteral("Ah"), QStringLiteral("back")});
        // Width and height differ so that a swap would show: 48 by 24 becomes the shape 1, 3, 24,
        // 48, with the height before the width.
        spec.inputSize = QSize(48, 24);
        spec.metadata.insert(QStringLiteral("versionString"), QStringLiteral("2.1"));
        auto file = OnnxModelFile::read(TestModels::makeClassifier(m_dir.path(), nextName(), spec));
        QVERIFY_EXPECTED(file);
        QCOMPARE(file->inputName, QStringLiteral("image"));
        QCOMPARE(file->inputShape, (std::vector<qint64>{1, 3, 24, 48}));
        QCOMPARE(file->outputNames, QStringList{QStringLiteral("probabilities")});
        QCOMPARE(file->metadata.value(QStringLiteral("versionString")), QStringLiteral("2.1"));
        QCOMPARE(file->metadata.value(QStringLiteral("classLabels")), QStringLiteral(R"(["Ah","back"])"));
    }

    void descriptionRules_data()
    {
        QTest::addColumn<Metadata>("metadata");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("version"); // "-" for absent

        using M = QMap<QString, QString>;
        // Which version counts goes with the source of the labels. Here they come from classLabels
        // and versionString wins; where they come from the author's classes, version wins over
        // versionString.
        QTest::newRow("text labels; versionString wins over the author's version")
            << M{{"classLabels", R"(["Ah","Kd","back"])"}, {"versionString", "3"}, {"version", "author"}}
            << QStringList{"Ah", "Kd", "back"} << "3";
        QTest::newRow("numeric labels as decimal text")
            << M{{"classLabels", "[0, 1, 2]"}} << QStringList{"0", "1", "2"} << "-";
        // A list has to be all text or all numbers; one number among texts discards the whole of
        // classLabels, not just that entry.
        QTest::newRow("mixed labels fall back to the author's classes")
            << M{{"classLabels", R"(["a", 1])"}, {"classes", "x,y"}} << QStringList{"x", "y"} << "-";
        QTest::newRow("classes text: trimmed, empty pieces dropped")
            << M{{"classes", " board1 ,\tboard2,,board3\t"}} << QStringList{"board1", "board2", "board3"} << "-";
        // Empty pieces are dropped before the trimming. The two blanks are not empty at that point
        // and shrink to "" afterwards, which keeps b at class index 2.
        QTest::newRow("classes text: a blank piece stays an empty label")
            << M{{"classes", "a,  ,b"}} << QStringList{"a", "", "b"} << "-";
        // Blanks and tabs are trimmed but line breaks are not, so QString::trimmed() would not do
        // here: it removes both.
        QTest::newRow("classes text keeps line breaks")
            << M{{"classes", "a\n,b"}} << QStringList{"a\n", "b"} << "-";
        QTest::newRow("classes JSON list; the author's version wins")
            << M{{"classes", R"(["p","q"])"}, {"version", "v7"}, {"versionString", "1"}} << QStringList{"p", "q"}
            << "v7";
        // Numbers are accepted as labels in classLabels but not in classes, where the list is
        // passed over and the next source is tried.
        QTest::newRow("classes list of numbers is neither; labels entry used")
            << M{{"classes", "[1, 2]"}, {"labels", R"(["l1","l2"])"}} << QStringList{"l1", "l2"} << "-";
        QTest::newRow("labels entry") << M{{"labels", R"(["a","b"])"}} << QStringList{"a", "b"} << "-";
        QTest::newRow("nothing") << M{{"versionString", "9"}} << QStringList{} << "9";
        // Broken JSON leaves the labels empty without an error; by the rows above, a detector or
        // classifier then falls back to class indices.
        QTest::newRow("malformed classLabels") << M{{"classLabels", "[\"a\""}} << QStringList{} << "-";
    }

    void descriptionRules()
    {
        QFETCH(Metadata, metadata);
        QFETCH(QStringList, labels);
        QFETCH(QString, version);
        const ModelDescription description = ModelDescription::fromMetadata(metadata);
        QCOMPARE(description.labels, labels);
        QCOMPARE(description.version, version == QLatin1String("-") ? std::nullopt : std::optional(version));
    }

    // Several threads share one detector and one classifier.
    void concurrentCalls()
    {
        DetectorSpec spec;
        spec.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
        spec.scores = {{0.9f}};
        auto detector = OnnxCardDetector::create(TestModels::makeDetector(m_dir.path(), nextName(), spec), 0.4f);
        QVERIFY(detector);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::gray);
        // Worker threads only count, and the check is left to the test's own thread. Four threads
        // of 25 calls make 100, so one wrong or lost result shows.
        std::atomic<int> good{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 25; ++i)
                    if ((*detector)->detect(image).size() == 1)
                        ++good;
            });
        // The lambdas hold references to the detector, the image and the counter, so the threads
        // must have ended before the count is read and these locals go.
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(good.load(), 100);
    }
};

// A QCoreApplication is enough, since painting goes to QImage and no window is opened. Including
// the .moc file below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCardModels)
#include "test_card_models.moc"
