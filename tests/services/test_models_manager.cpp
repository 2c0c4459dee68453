#include "services/models/ModelsManager.h"
#include "support/FileSizeLimit.h"
#include "support/TestModels.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using Slot = ModelsManager::ModelSlot;

Q_DECLARE_METATYPE(Slot)

// QVERIFY2 builds its message even when the check passes.
#define QVERIFY_EXPECTED(expected) \
    QVERIFY2(expected, qPrintable((expected) ? QString() : (expected).error()))

namespace {

using Metadata = QMap<QString, QString>;

// Every file under a folder with its content hash, to show what changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray digest = "<dir>";
        if (QFileInfo(path).isFile()) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        }
        out.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return out;
}

QString sha256sum(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromLatin1(process.readAllStandardOutput()).section(u' ', 0, 0);
}

} // namespace

class TestModelsManager : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_sources; // model files as the user picked them
    int m_counter = 0;

    QString classifier(const QStringList &labels, const QString &name = QString())
    {
        return TestModels::makeClassifier(m_sources.path(),
                                          name.isEmpty() ? QStringLiteral("cards%1.onnx").arg(++m_counter) : name,
                                          TestModels::fixedClassifier(std::vector<float>(labels.size(), 0.5f), labels));
    }
    QString detector(const Metadata &metadata, const QString &name = QString())
    {
        TestModels::DetectorSpec spec;
        spec.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
        spec.scores = {{0.9f, 0.1f, 0.0f}};
        spec.metadata = metadata;
        return TestModels::makeDetector(
            m_sources.path(), name.isEmpty() ? QStringLiteral("boxes%1.onnx").arg(++m_counter) : name, spec);
    }

private slots:
    void initTestCase() { QVERIFY(m_sources.isValid()); }

    void absentPath()
    {
        QTemporaryDir root;
        const ModelsManager manager(root.filePath(QStringLiteral("models")));
        const ModelsManager::LoadedModels loaded =
            manager.loadModels(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(!loaded.playerDetector && !loaded.boardDetector && !loaded.classifier && !loaded.strategy);
        for (const auto *info : {&loaded.playerInfo, &loaded.boardInfo, &loaded.classifierInfo, &loaded.strategyInfo})
            QCOMPARE(*info, ModelsManager::ModelInfo{});
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("models"))));
    }

    void brokenFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << "broken.onnx" << QByteArray("not a model at all");
        QTest::newRow("Core ML") << "cards.mlmodel" << QByteArray("x");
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
        const ModelsManager manager(m_sources.filePath(QStringLiteral("unused-root")));

        ModelsManager::ModelInfo expected;
        expected.fileName = QFileInfo(path).fileName();
        expected.installedURL = path;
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

        QTest::newRow("text labels; versionString although the author gives a version")
            << Metadata{{"classLabels", R"(["Ah", "Kd", "back"])"}, {"versionString", "1.2"}, {"version", "author"}}
            << QStringList{"Ah", "Kd", "back"} << "1.2";
        QTest::newRow("classes as a list; the author's version")
            << Metadata{{"classes", R"(["board1", "board2", "board3"])"}, {"version", "v3"}, {"versionString", "1"}}
            << QStringList{"board1", "board2", "board3"} << "v3";
        QTest::newRow("classes as text with blanks and two commas in a row")
            << Metadata{{"classes", " board1 , board2,, board3 "}} << QStringList{"board1", "board2", "board3"}
            << "-";
        QTest::newRow("classes text with a blank piece")
            << Metadata{{"classes", "board1,   ,board3"}} << QStringList{"board1", "", "board3"} << "-";
        QTest::newRow("numeric labels") << Metadata{{"classLabels", "[0, 1, 2]"}} << QStringList{"0", "1", "2"}
                                        << "-";
        QTest::newRow("labels entry") << Metadata{{"labels", R"(["a", "b", "c"])"}} << QStringList{"a", "b", "c"}
                                      << "-";
        QTest::newRow("no description") << Metadata{} << QStringList{} << "-";
    }

    void labelsAndVersion()
    {
        QFETCH(Metadata, metadata);
        QFETCH(QStringList, labels);
        QFETCH(QString, version);
        const QString path = detector(metadata);
        const auto [model, info] = ModelsManager().loadDetector(path);
        QVERIFY(model);
        QCOMPARE(info.labels, labels);
        QCOMPARE(info.version, version == QLatin1String("-") ? std::nullopt : std::optional(version));
        QCOMPARE(info.fileName, std::optional(QFileInfo(path).fileName()));
        QCOMPARE(info.installedURL, std::optional(path));
        QCOMPARE(info.hash, std::optional(sha256sum(path)));
    }

    void strategySlot()
    {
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
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const QString path = TestModels::writeFile(m_sources.path(), QStringLiteral("big.bin"), bytes);
        const std::optional<QString> hash = ModelsManager::sha256Hex(path);
        QVERIFY(hash);
        QCOMPARE(hash->size(), 64);
        QCOMPARE(*hash, sha256sum(path));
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
        QVERIFY_EXPECTED(manager.installModel(detectorFile, Slot::playerDetector));
        QVERIFY_EXPECTED(manager.installModel(detectorFile, Slot::boardDetector));
        QVERIFY_EXPECTED(manager.installModel(classifierFile, Slot::classifier));
        QVERIFY_EXPECTED(manager.installModel(strategyFile, Slot::strategy));
        const QMap<QString, QByteArray> before = snapshot(root);

        const QString source = slot == Slot::strategy ? TestModels::makeStrategy(m_sources.path(), QStringLiteral("new.json"))
                               : slot == Slot::classifier ? classifier({"Ah", "Kd", "back"}, QStringLiteral("new.onnx"))
                                                          : detector({}, QStringLiteral("new.onnx"));
        const Expected<QString> installed = manager.installModel(source, slot);
        QVERIFY_EXPECTED(installed);
        const QString folder = ModelsManager::folderName(slot);
        QCOMPARE(*installed, QDir(root).filePath(folder + QStringLiteral("/") + QFileInfo(source).fileName()));

        QMap<QString, QByteArray> after = snapshot(root);
        // The slot holds exactly the new model, a copy of the source.
        QCOMPARE(QDir(QDir(root).filePath(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(source).fileName()});
        QCOMPARE(ModelsManager::sha256Hex(*installed), ModelsManager::sha256Hex(source));
        // Everything else is as it was, and nothing was left beside the slots.
        QMap<QString, QByteArray> expected = before;
        for (auto it = before.begin(); it != before.end(); ++it)
            if (it.key().startsWith(folder + QLatin1Char('/')))
                expected.remove(it.key());
        for (auto it = after.begin(); it != after.end();)
            it = it.key().startsWith(folder + QLatin1Char('/')) ? after.erase(it) : std::next(it);
        QCOMPARE(after, expected);
    }

    void failedInstallKeepsTheModel_data()
    {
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

        Expected<QString> second = makeError(QString());
        if (kind == QLatin1String("broken")) {
            second = manager.installModel(TestModels::writeFile(m_sources.path(), QStringLiteral("bad.onnx"), "garbage"),
                                          Slot::classifier);
        } else if (kind == QLatin1String("strategy")) {
            second = manager.installModel(TestModels::makeStrategy(m_sources.path(), QStringLiteral("s.json")),
                                          Slot::classifier);
        } else if (kind == QLatin1String("copy")) {
            QByteArray big(256 * 1024, 'x');
            const QString source = TestModels::writeFile(m_sources.path(), QStringLiteral("large.onnx"), big);
            FileSizeLimit limit(64 * 1024);
            second = manager.installModel(source, Slot::classifier);
        } else if (kind == QLatin1String("coreml")) {
            second = manager.installModel(TestModels::writeFile(m_sources.path(), QStringLiteral("c.mlmodel"), "x"),
                                          Slot::classifier);
            QVERIFY(!second);
            QVERIFY2(second.error().contains(QLatin1String(".onnx")) && second.error().contains(QLatin1String("Linux")),
                     qPrintable(second.error()));
        } else {
            second = manager.installModel(m_sources.filePath(QStringLiteral("none.onnx")), Slot::classifier);
        }
        QVERIFY(!second);
        QVERIFY(!second.error().isEmpty());
        QCOMPARE(snapshot(root), before);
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
        const Expected<QString> again = manager.installModel(*first, Slot::classifier);
        QVERIFY_EXPECTED(again);
        QCOMPARE(*again, *first);
        QCOMPARE(ModelsManager::sha256Hex(*again), ModelsManager::sha256Hex(source));
        const auto [model, info] = manager.loadClassifier(*again);
        QVERIFY(model);
        QCOMPARE(info.labels, (QStringList{"Ah", "Kd", "back"}));
    }

    void reinstallReplaces()
    {
        QTemporaryDir rootDir;
        const ModelsManager manager(rootDir.filePath(QStringLiteral("Quorvel_Models")));
        const Expected<QString> first = manager.installModel(classifier({"Ah"}, QStringLiteral("old.onnx")), Slot::classifier);
        QVERIFY_EXPECTED(first);
        const Expected<QString> second = manager.installModel(classifier({"Kd"}, QStringLiteral("new.onnx")), Slot::classifier);
        QVERIFY_EXPECTED(second);
        QVERIFY(!QFileInfo::exists(*first));
        QCOMPARE(QFileInfo(*second).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("new.onnx")});
        QCOMPARE(QDir(rootDir.filePath(QStringLiteral("Quorvel_Models")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Classifier")});
    }

    // Installed paths remembered in settings come back as loaded models.
    void storedPaths()
    {
        QTemporaryDir rootDir;
        const ModelsManager manager(rootDir.filePath(QStringLiteral("Quorvel_Models")));
        const Expected<QString> board = manager.installModel(detector({{"classes", "card"}}), Slot::boardDetector);
        const Expected<QString> cards = manager.installModel(classifier({"Ah", "back"}), Slot::classifier);
        QVERIFY_EXPECTED(board);
        QVERIFY_EXPECTED(cards);
        {
            QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
            settings.clear();
            settings.setValue(ModelsManager::settingsKey(Slot::boardDetector), *board);
            settings.setValue(ModelsManager::settingsKey(Slot::classifier), *cards);
        }
        QCOMPARE(ModelsManager::settingsKey(Slot::playerDetector), QStringLiteral("PokerLog.playerDetectorPath"));
        QCOMPARE(ModelsManager::settingsKey(Slot::strategy), QStringLiteral("PokerLog.strategyModelPath"));
        const ModelsManager::LoadedModels loaded = manager.loadStoredModels();
        QVERIFY(!loaded.playerDetector && loaded.boardDetector && loaded.classifier && !loaded.strategy);
        QCOMPARE(loaded.boardInfo.labels, QStringList{QStringLiteral("card")});
        QCOMPARE(loaded.classifierInfo.installedURL, std::optional(*cards));
        QCOMPARE(loaded.playerInfo, ModelsManager::ModelInfo{});
        QVERIFY(loaded.engineModels().classifier == loaded.classifier);
        QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    }
};

QTEST_GUILESS_MAIN(TestModelsManager)
#include "test_models_manager.moc"
