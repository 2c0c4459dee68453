// The command-line reader, run as a process on a rendered frame: its JSON, with
// and without model files, and its errors.

#include "common/Json.h"
#include "recognition/advice/PokerAction.h"
#include "support/PokerTableFrame.h"
#include "support/TestModels.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
namespace tf = quorvel::tableframe;

namespace {

// An exit code of -1 marks a run that did not end normally. No test expects it, so a timeout or a
// crash fails at the exit code check.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Waits up to 60 seconds for the tool. If the wait fails, the process is killed and waited for
// again, so that no QProcess is destroyed while its child still runs, and the default Run with -1
// and empty output is returned.
Run runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(RECOGNIZE_FRAME_PATH), arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The result's JSON as the tool writes it.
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

// Results are compared as serialised text, so a failed QCOMPARE can show both sides in readable
// form.
QString text(const Json::Value &value)
{
    return QString::fromUtf8(Json::serialize(value));
}

// The detector models state a box as centre and size, not as corner and size. A rectangle at (0.2,
// 0.4) sized 0.2 by 0.1 becomes {0.3, 0.45, 0.2, 0.1}.
std::array<float, 4> centred(const Rect &r)
{
    return {float(r.midX()), float(r.midY()), float(r.width), float(r.height)};
}

} // namespace

class TestRecognizeFrame : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots and skips them if it fails. The frame and
    // regions files written here are the inputs of the later runs.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_frame = m_dir.filePath(QStringLiteral("frame.png"));
        QVERIFY(tf::render().save(m_frame));
        m_regions = m_dir.filePath(QStringLiteral("regions.json"));
        QVERIFY(Json::writeFile(m_regions, tf::config().toJson()));
    }

    void readsAFrameWithoutModels()
    {
        const Run run = runTool({m_frame, m_regions});
        QCOMPARE(run.exitCode, 0);
        // Even a successful run may not write to the error stream, so a stray warning fails here.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const Expected<Json::Value> output = Json::parse(run.out);
        QVERIFY2(output, run.out.constData());
        // The output object has exactly two members, "result" and "advice"; an extra one fails the
        // test.
        QVERIFY(output->is_object() && output->size() == 2);

        // Starts from the full expected result and takes away what is missing without models: the
        // cards of the players and the board, and the pot. The blinds remain, so they are the
        // single detected note.
        RecognitionResult expected = tf::expectedResult();
        for (PlayerInfo &player : expected.players)
            player.cards.clear();
        expected.table.communityCards.clear();
        expected.table.pot.reset();
        expected.detectedNotes = {QStringLiteral("Blinds=") + tf::blindsText()};
        QCOMPARE(text((*output)["result"]), text(resultJson(expected)));

        // The rule advice for the hero, who has no cards read.
        const Json::Value &advice = (*output)["advice"];
        // With no hero card to judge, the advice is to wait, and the amount hint is left out of
        // the JSON.
        QCOMPARE(Json::readString(advice["action"]), QStringLiteral("wait"));
        QVERIFY(!advice.contains("amountHint"));
        QVERIFY(!Json::readString(advice["reason"]).isEmpty());
        QVERIFY(Json::readString(advice["summary"]).contains(QStringLiteral("Blinds")));
        const double confidence = Json::readDouble(advice["confidence"]);
        QVERIFY(confidence >= 0 && confidence <= 1);
    }

    void readsAFrameWithModelFiles()
    {
        // A models folder as the slots keep it: one file in each slot folder.
        QDir models(m_dir.filePath(QStringLiteral("models")));
        // mkpath also creates the parent "models" folder, so it needs no step of its own.
        QVERIFY(models.mkpath(QStringLiteral("BoardDetector")) && models.mkpath(QStringLiteral("PlayerDetector"))
                && models.mkpath(QStringLiteral("Classifier")));

        TestModels::DetectorSpec board;
        // The label order gives the score columns their meaning: the first is "board", the second
        // "pot". The row {0.02, 0.95} therefore marks the pot box. Boxes and score rows are
        // matched by position and must be pushed in pairs.
        board.metadata.insert(QStringLiteral("classLabels"), QStringLiteral("[\"board\", \"pot\"]"));
        board.boxes.push_back(centred(tf::potBox()));
        board.scores.push_back({0.02f, 0.95f});
        for (int c = 0; c < 5; ++c) {
            board.boxes.push_back(centred(tf::boardCardRect(c)));
            board.scores.push_back({0.9f, 0.05f});
        }
        TestModels::makeDetector(models.filePath(QStringLiteral("BoardDetector")), QStringLiteral("board.onnx"), board);

        TestModels::DetectorSpec player;
        player.metadata.insert(QStringLiteral("classLabels"), QStringLiteral("[\"c1\", \"c2\", \"name\"]"));
        // The right-hand column decides the label, not the box order: seat card 1 comes first and
        // scores 0.9 as "c2", seat card 0 follows with 0.9 as "c1", and the name zone scores 0.8
        // as "name".
        player.boxes = {centred(tf::seatCardRect(1)), centred(tf::seatCardRect(0)), centred(tf::seatNameZone())};
        player.scores = {{0.1f, 0.9f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.8f}};
        TestModels::makeDetector(models.filePath(QStringLiteral("PlayerDetector")), QStringLiteral("seat.onnx"),
                                 player);

        TestModels::makeClassifier(models.filePath(QStringLiteral("Classifier")), QStringLiteral("cards.onnx"),
                                   TestModels::fixedClassifier({0.05f, 0.9f}, {"back", "Ah"}));

        const Run run = runTool({m_frame, m_regions, QStringLiteral("--models"), models.path()});
        QCOMPARE(run.exitCode, 0);
        const Expected<Json::Value> output = Json::parse(run.out);
        QVERIFY2(output, run.out.constData());

        // Every box the models report, named by the one-answer classifier.
        RecognitionResult expected = tf::expectedResult();
        // The classifier scores "Ah" at 0.9 against 0.05 for "back" on every crop, so the two card
        // boxes of each seat and the five board boxes all come out as "Ah".
        for (PlayerInfo &player : expected.players)
            player.cards = {Card{"Ah"}, Card{"Ah"}};
        expected.table.communityCards.assign(5, Card{"Ah"});
        QCOMPARE(text((*output)["result"]), text(resultJson(expected)));
        // Only checks that the action is one the program knows; which one is left to the rule
        // advice tests.
        QVERIFY(pokerActionFromRaw(Json::readString((*output)["advice"]["action"])));
    }

    // Exit code 2 stands for a wrong command line and 1 for an input that cannot be used. The
    // message is a part of the error text, not the whole of it.
    void errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no frame") << QStringList{} << 2 << "usage: recognize_frame FRAME.png";
        QTest::newRow("unknown option") << QStringList{"frame.png", "--fast"} << 2 << "usage:";
        QTest::newRow("models without a folder") << QStringList{"frame.png", "--models"} << 2 << "usage:";
        QTest::newRow("missing frame") << QStringList{"nothing.png"} << 1 << "cannot read the frame";
        QTest::newRow("regions that are no layout") << QStringList{"frame.png", "bad.json"} << 1
                                                    << "are not a region layout";
        QTest::newRow("missing models folder") << QStringList{"frame.png", "--models", "nowhere"} << 1
                                               << "does not exist";
        QTest::newRow("a model that does not load") << QStringList{"frame.png", "--models", "broken"} << 1
                                                    << "cannot load";
        QTest::newRow("a detector whose weight claims far more than it holds")
            << QStringList{"frame.png", "--models", "crafted"} << 1 << R"(tensor "coordinates_w" is shaped [4000000, 3])";
        // Reading this device to its end would never finish, so the tool has to refuse it by file
        // type before reading.
        QTest::newRow("regions from an endless device") << QStringList{"frame.png", "/dev/zero"} << 1
                                                        << "/dev/zero is not a regular file";
    }

    void errors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // Valid JSON, but a number stands where the board rectangle belongs, so it parses and then
        // fails as a layout.
        QVERIFY(Json::writeFile(m_dir.filePath(QStringLiteral("bad.json")), Json::Value{{"boardArea", 3}}));
        QDir(m_dir.path()).mkpath(QStringLiteral("broken"));
        TestModels::writeFile(m_dir.filePath(QStringLiteral("broken")), QStringLiteral("Classifier.onnx"), "not a model");
        TestModels::DetectorSpec spec;
        spec.boxes = {{0.5f, 0.5f, 0.2f, 0.2f}};
        spec.scores = {{0.9f}};
        const QString crafted =
            TestModels::makeDetector(m_dir.filePath(QStringLiteral("crafted")), QStringLiteral("PlayerDetector.onnx"), spec);
        // Starts from a working detector and changes only the shape its weight claims, so that the
        // refusal can come from nothing else.
        TestModels::setWeightShape(crafted, QStringLiteral("coordinates_w"), {4000000, 3});
        // The rows name files relative to the temporary folder, whose path is not known when they
        // are written. Names with a dot and the three folder names get the full path; options such
        // as "--fast" pass unchanged, and so does an absolute path.
        for (QString &argument : arguments) {
            if (argument.startsWith(u'/'))
                continue;
            if (argument.contains(u'.') || argument == u"nowhere" || argument == u"broken" || argument == u"crafted")
                argument = m_dir.filePath(argument);
        }
        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // A failed run leaves standard output empty, so a caller never gets half a result.
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    }

private:
    QTemporaryDir m_dir;
    QString m_frame;
    QString m_regions;
};

QTEST_MAIN(TestRecognizeFrame)
#include "test_recognize_frame.moc"
