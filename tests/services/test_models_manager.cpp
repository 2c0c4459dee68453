/*
 * Generates small model files, installs them into slots under temporary folders, loads them back
 * and compares the result with what went in. The source files of the whole run share one folder,
 * while each test that installs uses its own target folder, so no slot carries over from one test
 * to the next. Tests of refused installs first install a working model, take a snapshot of the
 * tree, try the bad install and compare a second snapshot. A lost file or a staging leftover
 * therefore fails a test just as a wrong return value does. Loads take explicit paths, so some
 * tests work with a manager whose root folder does not exist.
 */
#include "services/models/ModelsManager.h"
#include "support/FileSizeLimit.h"
#include "support/DieWhileLoading.h"
#include "support/TestModels.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;
using Slot = ModelsManager::ModelSlot;

// addColumn<Slot> and QFETCH store and read table cells through Qt's meta-type system, so the type
// is registered here, at global scope and ahead of its first use in a data table.
Q_DECLARE_METATYPE(Slot)

// QVERIFY2 builds its message even when the check passes.
#define QVERIFY_EXPECTED(expected) \
    QVERIFY2(expected, qPrintable((expected) ? QString() : (expected).error()))

namespace {

using Metadata = QMap<QString, QString>;

// Every file under a folder with its content hash, to show what changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // A map keeps its keys sorted, so two snapshots compare equal whatever order the file system
    // lists the entries in.
    QMap<QString, QByteArray> out;
    // Hidden makes dot-named staging leftovers count. FollowSymlinks is not set, so the walk does
    // not descend into a linked folder.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A folder gets a fixed text that no hex digest can equal. An empty folder left behind, or
        // a file replaced by a folder, therefore shows up as a difference.
        QByteArray digest = "<dir>";
        if (QFileInfo(path).isFile()) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        }
        // Keys are relative to the folder, for example "Classifier/new.onnx", which lets callers
        // select one slot by its prefix.
        out.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return out;
}

// Rewrites a JSON model file through `edit`.
template <class Edit>
void editJson(const QString &path, Edit &&edit)
{
    // The document is parsed, changed in memory and written back whole under the same name, so
    // apart from the edit the model keeps its structure and values, though not its formatting.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    nlohmann::json document = nlohmann::json::parse(file.readAll().toStdString());
    // Closed before writeFile replaces the contents of the same path.
    file.close();
    edit(document);
    TestModels::writeFile(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(),
                          QByteArray::fromStdString(document.dump()));
}

// A stand-in checker program: a shell script with `body`.
QString fakeChecker(const QString &folder, const QString &name, const QByteArray &body)
{
    const QString path = TestModels::writeFile(folder, name, "#!/bin/sh\n" + body + "\n");
    // A script starts only with its execute bit set. Without it the tests would see a checker that
    // fails to start instead of the verdict the script was written to give.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList entries(const QString &folder)
{
    // Lists one level only, sorted by name so that it can be compared with a literal list. System
    // adds dangling links and special files, which a plain listing leaves out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// An outside program serves as the reference, so a mistake in the manager's own hashing cannot
// confirm itself. A failed start, a timeout or a non-zero exit gives a null string, which matches
// no real digest.
QString sha256sum(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    // The tool prints the digest, two spaces and the path; the piece before the first space is the
    // digest.
    return QString::fromLatin1(process.readAllStandardOutput()).section(u' ', 0, 0);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and one with a _data twin once
// per row of that twin. A single object serves them all, so the source folder and the counter last
// for the whole run.
class TestModelsManager : public QObject {
    Q_OBJECT

private:
    // Kept apart from the install targets, so that writing a new source does not change a snapshot
    // of a target.
    QTemporaryDir m_sources; // model files as the user picked them
    // Shared by both helpers below and raised only when no name is given: an unnamed classifier
    // followed by an unnamed detector gives cards1.onnx and boxes2.onnx.
    int m_counter = 0;

    // Pass a name when the test checks the installed file name or the text of an error; otherwise
    // the counter picks one.
    QString classifier(const QStringList &labels, const QString &name = QString())
    {
        // One score of 0.5 is made per label, so {"Ah", "back"} gives a model with two outputs.
        // The tests look at labels and loading, not at which class wins.
        return TestModels::makeClassifier(m_sources.path(),
                                          name.isEmpty() ? QStringLiteral("cards%1.onnx").arg(++m_counter) : name,
                                          TestModels::fixedClassifier(std::vector<float>(labels.size(), 0.5f), labels));
    }
    QString detector(const Metadata &metadata, const QString &name = QString())
    {
        // A single box with three class scores, which is why the full label lists in
        // labelsAndVersion have three names. The metadata goes in as given, so a test can also
        // leave it empty or name one class only.
        TestModels::DetectorSpec spec;
        spec.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
        spec.scores = {{0.9f, 0.1f, 0.0f}};
        spec.metadata = metadata;
        return TestModels::makeDetector(
            m_sources.path(), name.isEmpty() ? QStringLiteral("boxes%1.onnx").arg(++m_counter) : name, spec);
    }

private slots:
    // When this check fails Qt Test runs none of the test functions, which spares a row of
    // misleading errors about unwritable sources.
    void initTestCase() { QVERIFY(m_sources.isValid()); }

    void absentPath()
    {
        QTemporaryDir root;
        // The root is named but not created; the last check of this test depends on that.
        const ModelsManager manager(root.filePath(QStringLiteral("models")));
        const ModelsManager::LoadedModels loaded =
            manager.loadModels(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(!loaded.playerDetector && !loaded.boardDetector && !loaded.classifier && !loaded.strategy);
        // With no path given the info must equal a default one: no file name, path, hash, version
        // or problem.
        for (const auto *info : {&loaded.playerInfo, &loaded.boardInfo, &loaded.classifierInfo, &loaded.strategyInfo})
            QCOMPARE(*info, ModelsManager::ModelInfo{});
        // Loading must not create the root folder as a side effect; only an install has a reason
        // to do so.
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("models"))));
    }

    void brokenFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << "broken.onnx" << QByteArray("not a model at all");
        QTest::newRow("Core ML") << "cards.mlmodel" << QByteArray("x");
        // An empty name stands for a path that does not exist, and "<empty>" in the next row for
        // an empty path. The test function turns both into the path it passes on.
        QTest::newRow("missing") << "" << QByteArray();
        QTest::newRow("empty text") << "<empty>" << QByteArray();
    }

    void brokenFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QString path;
        if (fileName == QLatin1String("<empty>"))
            path = QString();
        else if (fileName.isEmpty())
            path = m_sources.filePath(QStringLiteral("gone/absent.onnx"));
        else
            path = TestModels::writeFile(m_sources.path(), fileName, bytes);
        // Loads work on the path they are given, so this root only fills the constructor argument.
        const ModelsManager manager(m_sources.filePath(QStringLiteral("unused-root")));

        // A failed load still reports which file was meant. The other fields stay at their
        // defaults: even the garbage file, whose bytes could be read, gets no hash. For the empty
        // path the two fields are present and hold empty text rather than being absent.
        ModelsManager::ModelInfo expected;
        expected.fileName = QFileInfo(path).fileName();
        expected.installedURL = path;
        // Each row goes through all three loaders, so the strategy loader also meets .onnx paths
        // and has to answer with the same plain info.
        const auto [detector, detectorInfo] = manager.loadDetector(path);
        QVERIFY(!detector);
        QCOMPARE(detectorInfo, expected);
        const auto [classifierModel, classifierInfo] = manager.loadClassifier(path);
        QVERIFY(!classifierModel);
        QCOMPARE(classifierInfo, expected);
        const auto [strategy, strategyInfo] = manager.loadStrategy(path);
        QVERIFY(!strategy);
        QCOMPARE(strategyInfo, expected);
    }

    void labelsAndVersion_data()
    {
        QTest::addColumn<Metadata>("metadata");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("version"); // "-" for absent

        // This row and the next carry both version keys and expect opposite winners: with
        // classLabels it is versionString, with classes it is version. The key that holds the
        // labels thus decides which version is reported.
        QTest::newRow("text labels; versionString although the author gives a version")
            << Metadata{{"classLabels", R"(["Ah", "Kd", "back"])"}, {"versionString", "1.2"}, {"version", "author"}}
            << QStringList{"Ah", "Kd", "back"} << "1.2";
        QTest::newRow("classes as a list; the author's version")
            << Metadata{{"classes", R"(["board1", "board2", "board3"])"}, {"version", "v3"}, {"versionString", "1"}}
            << QStringList{"board1", "board2", "board3"} << "v3";
        // Splitting at commas gives " board1 ", " board2", "" and " board3 ". The empty piece is
        // dropped and the others are trimmed, which leaves three labels.
        QTest::newRow("classes as text with blanks and two commas in a row")
            << Metadata{{"classes", " board1 , board2,, board3 "}} << QStringList{"board1", "board2", "board3"}
            << "-";
        // The middle piece is three blanks, so it is not empty when empty pieces are dropped, and
        // trimming turns it into "". Trimming first would lose it and move board3 from index 2 to
        // 1, where it would name the wrong class.
        QTest::newRow("classes text with a blank piece")
            << Metadata{{"classes", "board1,   ,board3"}} << QStringList{"board1", "", "board3"} << "-";
        // Numbers in the list are accepted and come back as text.
        QTest::newRow("numeric labels") << Metadata{{"classLabels", "[0, 1, 2]"}} << QStringList{"0", "1", "2"}
                                        << "-";
        QTest::newRow("labels entry") << Metadata{{"labels", R"(["a", "b", "c"])"}} << QStringList{"a", "b", "c"}
                                      << "-";
        // Missing metadata is no reason to refuse a model: it loads, with no labels and no
        // version.
        QTest::newRow("no description") << Metadata{} << QStringList{} << "-";
    }

    void labelsAndVersion()
    {
        QFETCH(Metadata, metadata);
        QFETCH(QStringList, labels);
        QFETCH(QString, version);
        const QString path = detector(metadata);
        // A default-constructed manager is enough, because the path is explicit and nothing is
        // installed.
        const auto [model, info] = ModelsManager().loadDetector(path);
        QVERIFY(model);
        QCOMPARE(info.labels, labels);
        // The table has a plain text column, so "-" is turned back into an absent version here.
        QCOMPARE(info.version, version == QLatin1String("-") ? std::nullopt : std::optional(version));
        QCOMPARE(info.fileName, std::optional(QFileInfo(path).fileName()));
        QCOMPARE(info.installedURL, std::optional(path));
        QCOMPARE(info.hash, std::optional(sha256sum(path)));
    }

    void strategySlot()
    {
        // Only the version is set by this test. The three action labels and the absent threshold
        // checked below have to come out of an otherwise default strategy file.
        TestModels::StrategySpec spec;
        spec.attributes.insert(QStringLiteral("versionString"), QStringLiteral("2026.1"));
        const QString path = TestModels::makeStrategy(m_sources.path(), QStringLiteral("policy.json"), spec);
        const auto [engine, info] = ModelsManager().loadStrategy(path);
        QVERIFY(engine);
        QVERIFY(!engine->minConfidenceThreshold());
        QCOMPARE(info.labels, (QStringList{"fold", "call", "raise"}));
        QCOMPARE(info.version, std::optional(QStringLiteral("2026.1")));
        QCOMPARE(info.hash, std::optional(sha256sum(path)));
    }

    void hashEqualsSha256sum()
    {
        // Several read buffers long, with a tail that fills none exactly.
        QByteArray bytes(5 * 1024 * 1024 + 77, Qt::Uninitialized);
        // A fixed seed repeats the same random words on each run, so a failure can be reproduced.
        QRandomGenerator generator(7);
        // The size is 5242957 bytes, and a quarter of that rounds down to 1310739 words, or
        // 5242956 bytes. The last byte keeps whatever it held, which does no harm because both
        // hashes are taken from the written file.
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const QString path = TestModels::writeFile(m_sources.path(), QStringLiteral("big.bin"), bytes);
        const std::optional<QString> hash = ModelsManager::sha256Hex(path);
        QVERIFY(hash);
        // SHA-256 gives 32 bytes, hence 64 hex digits.
        QCOMPARE(hash->size(), 64);
        QCOMPARE(*hash, sha256sum(path));
        // A folder or a missing file gives no hash at all, rather than the digest of empty input,
        // which would look like a real one.
        QCOMPARE(ModelsManager::sha256Hex(m_sources.path()), std::nullopt);
        QCOMPARE(ModelsManager::sha256Hex(m_sources.filePath(QStringLiteral("absent"))), std::nullopt);
    }

    void installTouchesOnlyItsSlot_data()
    {
        QTest::addColumn<Slot>("slot");
        QTest::newRow("player detector") << Slot::playerDetector;
        QTest::newRow("board detector") << Slot::boardDetector;
        QTest::newRow("classifier") << Slot::classifier;
        QTest::newRow("strategy") << Slot::strategy;
    }

    void installTouchesOnlyItsSlot()
    {
        QFETCH(Slot, slot);
        QTemporaryDir rootDir;
        const QString root = rootDir.filePath(QStringLiteral("Quorvel_Models"));
        const ModelsManager manager(root);
        // Every slot already holds a model.
        const QString detectorFile = detector({});
        const QString classifierFile = classifier({"Ah", "back"});
        const QString strategyFile = TestModels::makeStrategy(m_sources.path(), QStringLiteral("first.json"));
        // The same file goes into both detector slots, so replacing one of them also shows that
        // slots are kept apart by folder and not by file name or content.
        QVERIFY_EXPECTED(manager.installModel(detectorFile, Slot::playerDetector));
        QVERIFY_EXPECTED(manager.installModel(detectorFile, Slot::boardDetector));
        QVERIFY_EXPECTED(manager.installModel(classifierFile, Slot::classifier));
        QVERIFY_EXPECTED(manager.installModel(strategyFile, Slot::strategy));
        const QMap<QString, QByteArray> before = snapshot(root);

        // The new file has another name than the one in the slot, so the old model has to be
        // removed and cannot merely be overwritten.
        const QString source = slot == Slot::strategy ? TestModels::makeStrategy(m_sources.path(), QStringLiteral("new.json"))
                               : slot == Slot::classifier ? classifier({"Ah", "Kd", "back"}, QStringLiteral("new.onnx"))
                                                          : detector({}, QStringLiteral("new.onnx"));
        const Expected<QString> installed = manager.installModel(source, slot);
        QVERIFY_EXPECTED(installed);
        const QString folder = ModelsManager::folderName(slot);
        // The returned path is the root, the slot's folder and the source's own file name, for
        // example Classifier/new.onnx below the root.
        QCOMPARE(*installed, QDir(root).filePath(folder + QStringLiteral("/") + QFileInfo(source).fileName()));

        QMap<QString, QByteArray> after = snapshot(root);
        // The slot holds exactly the new model, a copy of the source.
        QCOMPARE(QDir(QDir(root).filePath(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(source).fileName()});
        QCOMPARE(ModelsManager::sha256Hex(*installed), ModelsManager::sha256Hex(source));
        // Everything else is as it was, and nothing was left beside the slots.
        QMap<QString, QByteArray> expected = before;
        // The slash keeps the slot's own folder entry in the comparison, because the key
        // "Classifier" does not start with "Classifier/". Only what lies inside the slot is left
        // out.
        for (auto it = before.begin(); it != before.end(); ++it)
            if (it.key().startsWith(folder + QLatin1Char('/')))
                expected.remove(it.key());
        // The loop header has no increment: erase already returns the next entry, and stepping on
        // from an erased iterator would be invalid.
        for (auto it = after.begin(); it != after.end();)
            it = it.key().startsWith(folder + QLatin1Char('/')) ? after.erase(it) : std::next(it);
        // A staging folder left beside the slots would be an extra key here.
        QCOMPARE(after, expected);
    }

    void failedInstallKeepsTheModel_data()
    {
        // The kind selects a branch in the test function; a value that none of the named branches
        // matches is handled as the missing source.
        QTest::addColumn<QString>("kind");
        QTest::newRow("source does not load") << "broken";
        QTest::newRow("wrong kind of model") << "strategy";
        QTest::newRow("copy fails") << "copy";
        QTest::newRow("Core ML source") << "coreml";
        QTest::newRow("missing source") << "missing";
    }

    void failedInstallKeepsTheModel()
    {
        QFETCH(QString, kind);
        QTemporaryDir rootDir;
        const QString root = rootDir.filePath(QStringLiteral("Quorvel_Models"));
        const ModelsManager manager(root);
        const Expected<QString> first = manager.installModel(classifier({"Ah", "back"}), Slot::classifier);
        QVERIFY_EXPECTED(first);
        const QMap<QString, QByteArray> before = snapshot(root);

        // Starts as an error with empty text. Should a branch fail to assign a result, the check
        // for a non-empty message below catches it.
        Expected<QString> second = makeError(QString());
        if (kind == QLatin1String("broken")) {
            second = manager.installModel(TestModels::writeFile(m_sources.path(), QStringLiteral("bad.onnx"), "garbage"),
                                          Slot::classifier);
        } else if (kind == QLatin1String("strategy")) {
            second = manager.installModel(TestModels::makeStrategy(m_sources.path(), QStringLiteral("s.json")),
                                          Slot::classifier);
        } else if (kind == QLatin1String("copy")) {
            // 256 KiB is four times the 64 KiB limit. The source is written before the limit
            // object exists, since the limit would get in the way of writing it too.
            QByteArray big(256 * 1024, 'x');
            const QString source = TestModels::writeFile(m_sources.path(), QStringLiteral("large.onnx"), big);
            FileSizeLimit limit(64 * 1024);
            second = manager.installModel(source, Slot::classifier);
        } else if (kind == QLatin1String("coreml")) {
            second = manager.installModel(TestModels::writeFile(m_sources.path(), QStringLiteral("c.mlmodel"), "x"),
                                          Slot::classifier);
            // Checked before the text is read, because an error message exists only in a failed
            // result. The message has to name both the accepted file type and the platform, so the
            // user learns what to pick instead.
            QVERIFY(!second);
            QVERIFY2(second.error().contains(QLatin1String(".onnx")) && second.error().contains(QLatin1String("Linux")),
                     qPrintable(second.error()));
        } else {
            second = manager.installModel(m_sources.filePath(QStringLiteral("none.onnx")), Slot::classifier);
        }
        QVERIFY(!second);
        QVERIFY(!second.error().isEmpty());
        QCOMPARE(snapshot(root), before);
        // Unchanged bytes are not the whole promise: the manager must also still agree to load the
        // earlier model.
        const auto [model, info] = manager.loadClassifier(*first);
        QVERIFY(model);
        QCOMPARE(info.labels, (QStringList{"Ah", "back"}));
    }

    void reinstallTheInstalledFile()
    {
        QTemporaryDir rootDir;
        const ModelsManager manager(rootDir.filePath(QStringLiteral("Quorvel_Models")));
        const QString source = classifier({"Ah", "Kd", "back"});
        const Expected<QString> first = manager.installModel(source, Slot::classifier);
        QVERIFY_EXPECTED(first);
        // The source now lies inside the slot that is being replaced. Emptying the slot before
        // copying would destroy the only file to copy from.
        const Expected<QString> again = manager.installModel(*first, Slot::classifier);
        QVERIFY_EXPECTED(again);
        QCOMPARE(*again, *first);
        // Compared with the original in the source folder. Comparing with the first installed path
        // would hash one and the same file twice and prove nothing.
        QCOMPARE(ModelsManager::sha256Hex(*again), ModelsManager::sha256Hex(source));
        const auto [model, info] = manager.loadClassifier(*again);
        QVERIFY(model);
        QCOMPARE(info.labels, (QStringList{"Ah", "Kd", "back"}));
    }

    void reinstallReplaces()
    {
        QTemporaryDir rootDir;
        const ModelsManager manager(rootDir.filePath(QStringLiteral("Quorvel_Models")));
        // Different file names make the old file's removal visible; with equal names an overwrite
        // would look the same.
        const Expected<QString> first = manager.installModel(classifier({"Ah"}, QStringLiteral("old.onnx")), Slot::classifier);
        QVERIFY_EXPECTED(first);
        const Expected<QString> second = manager.installModel(classifier({"Kd"}, QStringLiteral("new.onnx")), Slot::classifier);
        QVERIFY_EXPECTED(second);
        QVERIFY(!QFileInfo::exists(*first));
        QCOMPARE(QFileInfo(*second).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("new.onnx")});
        // Only the slot that was used exists. The other slots get no empty folders, and no staging
        // folder remains.
        QCOMPARE(QDir(rootDir.filePath(QStringLiteral("Quorvel_Models")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Classifier")});
    }

    // Files that crashed or corrupted the model libraries: each is refused at
    // install (the slot keeps its model) and never loaded in the process.
    void craftedFilesAreRefused_data()
    {
        // The craft text selects how a good file is damaged, and after "tree_info=" it also
        // carries the number to store.
        QTest::addColumn<QString>("craft");
        QTest::addColumn<Slot>("slot");
        QTest::addColumn<QString>("reason");
        // The classifier made for this row has four labels, and the row name gives 12 stored
        // values. A shape of [4000000, 3] claims 12 million, so code that trusted it would read
        // far past the data.
        QTest::newRow("ONNX weight shaped far beyond its 12 values")
            << "weight" << Slot::classifier << R"(tensor "probabilities_w" is shaped [4000000, 3])";
        QTest::newRow("ONNX bias shaped beyond its data") << "bias" << Slot::playerDetector
                                                               << R"(tensor "coordinates_b" is shaped [1000])";
        QTest::newRow("XGBoost tree in output group 100000 of 3")
            << "tree_info=100000" << Slot::strategy << "tree_info[0] is 100000, but the model has 3 output groups";
        // With three output groups the valid indexes are 0 to 2, so 3 is the first one outside and
        // catches a comparison that is off by one.
        QTest::newRow("XGBoost tree in output group 3 of 3")
            << "tree_info=3" << Slot::strategy << "tree_info[0] is 3";
        QTest::newRow("XGBoost child outside the tree")
            << "child" << Slot::strategy << "tree 0: node 0 has a child outside the tree";
        QTest::newRow("XGBoost branch back up the tree") << "loop" << Slot::strategy << "is reached twice";
        // The model has 20 features, so index 5000 would be read far outside a row of input.
        QTest::newRow("XGBoost split on a feature it does not have")
            << "feature" << Slot::strategy << "splits on feature 5000 of 20";
    }

    void craftedFilesAreRefused()
    {
        QFETCH(QString, craft);
        QFETCH(Slot, slot);
        QFETCH(QString, reason);
        QTemporaryDir rootDir;
        const ModelsManager manager(rootDir.filePath(QStringLiteral("Quorvel_Models")));
        const QString good = slot == Slot::strategy ? TestModels::makeStrategy(m_sources.path(), QStringLiteral("good.json"))
                             : slot == Slot::classifier ? classifier({"Ah", "back"}, QStringLiteral("good.onnx"))
                                                        : detector({}, QStringLiteral("good.onnx"));
        QVERIFY_EXPECTED(manager.installModel(good, slot));
        // Covers the whole temporary folder and not just the models root, so files dropped beside
        // the root are noticed as well.
        const QMap<QString, QByteArray> before = snapshot(rootDir.path());

        QString crafted;
        if (craft == QLatin1String("weight")) {
            crafted = classifier({"Ah", "Kd", "Qs", "back"}, QStringLiteral("crafted.onnx"));
            TestModels::setWeightShape(crafted, QStringLiteral("probabilities_w"), {4000000, 3});
        } else if (craft == QLatin1String("bias")) {
            crafted = detector({}, QStringLiteral("crafted.onnx"));
            TestModels::setWeightShape(crafted, QStringLiteral("coordinates_b"), {1000});
        } else {
            crafted = TestModels::makeStrategy(m_sources.path(), QStringLiteral("crafted.json"));
            // The edits follow the layout of XGBoost's JSON format. They are made through
            // references into the document, so editJson writes them out when this function
            // returns.
            editJson(crafted, [&](nlohmann::json &document) {
                nlohmann::json &model = document["learner"]["gradient_booster"]["model"];
                nlohmann::json &tree = model["trees"][0];
                if (craft.startsWith(QLatin1String("tree_info=")))
                    model["tree_info"][0] = craft.section(u'=', 1).toInt();
                else if (craft == QLatin1String("child"))
                    tree["left_children"][0] = 99999;
                else if (craft == QLatin1String("loop")) {
                    // A branch below the root's children turned back to its parent.
                    const nlohmann::json &parents = tree["parents"];
                    // Starts at 1 because the root has no parent node. It looks for a node that is
                    // not a child of the root and has a left child, -1 marking a leaf. If node 3
                    // has parent 1, its left child becomes 1, so node 1 is reached from the root
                    // and again from node 3.
                    for (size_t node = 1; node < parents.size(); ++node) {
                        const int parent = parents[node].get<int>();
                        if (parent != 0 && tree["left_children"][node].get<int>() != -1) {
                            tree["left_children"][node] = parent;
                            // Leaves the edit after the first change, so the failure after the
                            // loop is reached only when no node qualifies.
                            return;
                        }
                    }
                    QFAIL("the model has no branch deep enough");
                }
                else
                    tree["split_indices"][0] = 5000;
            });
        }

        const Expected<QString> installed = manager.installModel(crafted, slot);
        QVERIFY(!installed);
        // The message opens with the bare file name, so the suffix is json for a strategy and onnx
        // for the others.
        QVERIFY2(installed.error().startsWith(QStringLiteral("crafted.%1 cannot be used as the ")
                                                  .arg(QFileInfo(crafted).suffix())),
                 qPrintable(installed.error()));
        QVERIFY2(installed.error().contains(reason), qPrintable(installed.error()));
        // The folder under which installs are prepared means nothing to the user and must not show
        // up in the message.
        QVERIFY2(!installed.error().contains(rootDir.path()), qPrintable(installed.error()));
        QCOMPARE(snapshot(rootDir.path()), before);

        // Stored as a slot's path (say, copied there by hand), it does not load.
        const bool loaded = slot == Slot::strategy     ? bool(manager.loadStrategy(crafted).first)
                            : slot == Slot::classifier ? bool(manager.loadClassifier(crafted).first)
                                                       : bool(manager.loadDetector(crafted).first);
        QVERIFY(!loaded);
    }

    // What the checker process answers decides the install; the working model stays.
    void checkerVerdicts_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: no checker program at all
        QTest::addColumn<QString>("reason");
        // $$ is the shell's own process number, so the checker itself dies from the signal instead
        // of reporting a failed child.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << "it crashed the model checker";
        // exec puts sleep in the shell's place, so stopping the checker stops the sleep too and
        // leaves no orphan running for 30 seconds. The 0.3 s in the message is the 300 ms limit
        // given in the test.
        QTest::newRow("hang") << QByteArray("exec sleep 30") << "did not finish with it within 0.3 s";
        // The script prints its second argument and exits with 1, and the printed sentence has to
        // reach the user. The next row prints nothing and exits with 3, so the message falls back
        // to the exit code.
        QTest::newRow("refusal") << QByteArray("echo \"$2 holds no graph.\"; exit 1") << "cards.onnx holds no graph.";
        QTest::newRow("failure") << QByteArray("exit 3") << "the model checker failed (exit code 3)";
        QTest::newRow("missing") << QByteArray() << "could not be started";
    }

    void checkerVerdicts()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        QTemporaryDir rootDir;
        const QString root = rootDir.filePath(QStringLiteral("Quorvel_Models"));
        // The first model goes in through a manager with the default checker, because the fake
        // ones would refuse it.
        QVERIFY_EXPECTED(ModelsManager(root).installModel(classifier({"Ah", "back"}), Slot::classifier));
        const QMap<QString, QByteArray> before = snapshot(root);

        // An empty script means a path at which no program exists. The fake checker is written
        // beside the models root, so it does not appear in the snapshots.
        const QString program = script.isEmpty() ? rootDir.filePath(QStringLiteral("no-checker"))
                                                 : fakeChecker(rootDir.path(), QStringLiteral("checker"), script);
        const ModelsManager manager(root, ModelChecker(program, std::chrono::milliseconds(300)));
        QElapsedTimer clock;
        clock.start();
        const Expected<QString> installed =
            manager.installModel(classifier({"Kd", "back"}, QStringLiteral("cards.onnx")), Slot::classifier);
        // Ten seconds lies well above the 0.3 s limit and well below the 30 s sleep, so passing
        // shows that the hanging checker was not waited for.
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(!installed);
        QVERIFY2(installed.error().startsWith(QLatin1String("cards.onnx cannot be used as the card classifier: ")),
                 qPrintable(installed.error()));
        QVERIFY2(installed.error().contains(reason), qPrintable(installed.error()));
        QCOMPARE(snapshot(root), before);
    }

    // Opening a FIFO for reading waits for a writer: a stored path or a picked
    // file that names one must not stop Quorvel.
    void fifoNeverBlocks()
    {
        QTemporaryDir dir;
        const QString onnx = dir.filePath(QStringLiteral("pipe.onnx"));
        const QString json = dir.filePath(QStringLiteral("pipe.json"));
        // The FIFOs carry the usual model suffixes, so a check of the file name alone would let
        // them through to the open that blocks.
        QCOMPARE(::mkfifo(QFile::encodeName(onnx).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(json).constData(), 0600), 0);
        const ModelsManager manager(dir.filePath(QStringLiteral("models")));

        // Runs on its own thread so that the test can notice a block and report it instead of
        // hanging with it.
        std::future<QStringList> outcome = std::async(std::launch::async, [&] {
            // Collects the steps that went wrong. An empty list is a pass, and otherwise the
            // comparison at the end prints their names.
            QStringList loaded;
            if (manager.loadDetector(onnx).first)
                loaded << QStringLiteral("detector");
            if (manager.loadClassifier(onnx).first)
                loaded << QStringLiteral("classifier");
            if (manager.loadStrategy(json).first)
                loaded << QStringLiteral("strategy");
            if (ModelsManager::sha256Hex(onnx))
                loaded << QStringLiteral("hash");
            const Expected<QString> installed = manager.installModel(onnx, Slot::classifier);
            if (installed || !installed.error().contains(QLatin1String("is not a regular file")))
                loaded << QStringLiteral("install: ") + installed.error();
            return loaded;
        });
        if (outcome.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked reader go (a writer that closes gives it an end of file).
            while (outcome.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                for (const QString &pipe : {onnx, json})
                    if (const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                        ::close(fd);
            QFAIL("reading a FIFO blocked");
        }
        QCOMPARE(outcome.get(), QStringList{});
    }

    // Installing never deletes through a symbolic link: a slot folder or a
    // staging leftover that is a link is unlinked, and the folder it points to
    // keeps everything in it.
    void nothingIsDeletedThroughLinks_data()
    {
        // The name under which a link to the outside folder is placed in the models root before
        // the install.
        QTest::addColumn<QString>("link");
        QTest::newRow("slot folder") << "Classifier";
        // Has the shape of a staging folder from an install that was cut short; the next install
        // is expected to clear it away.
        QTest::newRow("staging leftover") << ".Classifier.staging-a1b2c3";
    }

    void nothingIsDeletedThroughLinks()
    {
        QFETCH(QString, link);
        QTemporaryDir rootDir;
        const QString root = rootDir.filePath(QStringLiteral("Quorvel_Models"));
        const QString outside = rootDir.filePath(QStringLiteral("user-files"));
        // The nested folder matters: a recursive delete that followed the link would show in the
        // deeper file as well as in the top one.
        QVERIFY(QDir().mkpath(root) && QDir().mkpath(outside + QStringLiteral("/inner")));
        TestModels::writeFile(outside, QStringLiteral("precious.txt"), "keep me");
        TestModels::writeFile(outside + QStringLiteral("/inner"), QStringLiteral("deeper.txt"), "and me");
        const QMap<QString, QByteArray> before = snapshot(outside);
        QVERIFY(QFile::link(outside, QDir(root).filePath(link)));

        const ModelsManager manager(root);
        const Expected<QString> installed = manager.installModel(classifier({"Ah", "back"}), Slot::classifier);
        QVERIFY_EXPECTED(installed);
        QCOMPARE(snapshot(outside), before);
        // The link is gone in both rows, and the only entry left is the slot folder.
        QCOMPARE(entries(root), QStringList{QStringLiteral("Classifier")});
        // The slot must now be a real folder. Writing through the old link would have put the
        // model among the user's files.
        QVERIFY(!QFileInfo(QDir(root).filePath(QStringLiteral("Classifier"))).isSymLink());
        QVERIFY(manager.loadClassifier(*installed).first);
    }

    // A model whose load took the process down is not loaded again at the next
    // start; the slot says why, and installing the file again clears that.
    void unfinishedLoadIsNotRepeated()
    {
        QTemporaryDir rootDir;
        const QString root = rootDir.filePath(QStringLiteral("Quorvel_Models"));
        const ModelsManager manager(root);
        const QString source = classifier({"Ah", "back"}, QStringLiteral("cards.onnx"));
        const Expected<QString> installed = manager.installModel(source, Slot::classifier);
        QVERIFY_EXPECTED(installed);

        // A load under way in this process (another thread) does not stop one.
        {
            // The guard lives to the end of this block, so the load below runs while a load of the
            // same path by this process is still open.
            const ModelLoadMarker::Guard inFlight = manager.loadMarker().begin(*installed);
            QVERIFY(manager.loadClassifier(*installed).first);
        }
        // A process that died while loading it.
        QVERIFY(test::dieWhileLoading(manager.loadMarker(), *installed));

        const auto [skipped, why] = manager.loadClassifier(*installed);
        QVERIFY(!skipped);
        // The info still names the file and its path so that the slot can show them, but the
        // labels stay empty because the model is not opened.
        QCOMPARE(why.fileName, std::optional(QStringLiteral("cards.onnx")));
        QCOMPARE(why.installedURL, installed.value());
        QVERIFY(why.labels.isEmpty());
        // Checked on its own first, since the next line reads through the optional.
        QVERIFY(why.problem);
        QVERIFY2(why.problem->startsWith(QLatin1String("cards.onnx was not loaded: its last load did not finish")), qPrintable(*why.problem));
        // Refusing a load must not clear the marker. If it did, the model would be tried again and
        // could take the process down at every second start.
        QVERIFY(!manager.loadClassifier(*installed).first); // and at every start after

        // The same source goes to the same path, so the path alone does not decide the refusal: a
        // successful install has to remove the old marker.
        QVERIFY_EXPECTED(manager.installModel(source, Slot::classifier));
        const auto [model, info] = manager.loadClassifier(*installed);
        QVERIFY(model);
        QCOMPARE(info.problem, std::nullopt);
        // Finished loads leave no marker behind.
        QCOMPARE(entries(root), QStringList{QStringLiteral("Classifier")});
    }

    // The Session screen installs and loads on a worker thread, never on the GUI thread.
    void installAndLoadOnAWorkerThread()
    {
        QTemporaryDir rootDir;
        const ModelsManager manager(rootDir.filePath(QStringLiteral("Quorvel_Models")));
        const QString source = classifier({"Ah", "back"});
        // Returns empty text for success and otherwise the reason, so one comparison reports
        // either failure. The test thread only waits, which leaves the worker as the sole user of
        // the manager.
        std::future<QString> outcome = std::async(std::launch::async, [&] {
            const Expected<QString> installed = manager.installModel(source, Slot::classifier);
            if (!installed)
                return installed.error();
            return manager.loadClassifier(*installed).first ? QString() : QStringLiteral("did not load");
        });
        QCOMPARE(outcome.get(), QString());
    }

    // Installed paths remembered in settings come back as loaded models.
    void storedPaths()
    {
        QTemporaryDir rootDir;
        const ModelsManager manager(rootDir.filePath(QStringLiteral("Quorvel_Models")));
        // A single word without commas is a list of one label, checked below as "card".
        const Expected<QString> board = manager.installModel(detector({{"classes", "card"}}), Slot::boardDetector);
        const Expected<QString> cards = manager.installModel(classifier({"Ah", "back"}), Slot::classifier);
        QVERIFY_EXPECTED(board);
        QVERIFY_EXPECTED(cards);
        {
            QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
            // Cleared first so that the player and strategy keys are surely absent; the test
            // expects those two slots to stay empty. The QSettings object ends with this block,
            // and its destructor writes pending values out before the manager reads them.
            settings.clear();
            settings.setValue(ModelsManager::settingsKey(Slot::boardDetector), *board);
            settings.setValue(ModelsManager::settingsKey(Slot::classifier), *cards);
        }
        // The keys are spelled out here on purpose. Paths already saved under them would no longer
        // be found if a key were renamed.
        QCOMPARE(ModelsManager::settingsKey(Slot::playerDetector), QStringLiteral("PokerLog.playerDetectorPath"));
        QCOMPARE(ModelsManager::settingsKey(Slot::strategy), QStringLiteral("PokerLog.strategyModelPath"));
        const ModelsManager::LoadedModels loaded = manager.loadStoredModels();
        QVERIFY(!loaded.playerDetector && loaded.boardDetector && loaded.classifier && !loaded.strategy);
        QCOMPARE(loaded.boardInfo.labels, QStringList{QStringLiteral("card")});
        QCOMPARE(loaded.classifierInfo.installedURL, std::optional(*cards));
        QCOMPARE(loaded.playerInfo, ModelsManager::ModelInfo{});
        // The engine gets the classifier that was just loaded, not a second one.
        QVERIFY(loaded.engineModels().classifier == loaded.classifier);
        // Removes the stored paths again, since they point into a temporary folder that is deleted
        // when this function returns.
        QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    }
};

// The guiless main starts an application without a display, so the tests also run on a headless
// machine. The moc include after it is needed because a class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestModelsManager)
#include "test_models_manager.moc"
