/*
 * Checks that a dataset manifest survives decoding and encoding unchanged, that malformed input is
 * refused with an error naming the place, and that reading and writing treat files carefully.
 * Tests start mostly from two JSON fixtures, used as stored or changed in memory, and pass them
 * through decode(), so a refusal arrives as an Expected without a value. The fixtures are found
 * through the QUORVEL_FIXTURES environment variable, which has to be set for the run.
 */
#include "recognition/types/DatasetManifest.h"

#include "support/FileSizeLimit.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

namespace {

// With the variable unset the path becomes "/manifest_full.json", at the root of the filesystem.
QString fixture(const QString &name) { return qEnvironmentVariable("QUORVEL_FIXTURES") + "/" + name; }

// Ends the whole run when a fixture can't be read: QVERIFY returns from a void function and so
// can't be used in a helper that returns a value. Each call reads the file again, so a test may
// change its copy freely.
Json::Value readFixture(const QString &name)
{
    Expected<Json::Value> json = Json::readFile(fixture(name));
    if (!json)
        qFatal("%s", qPrintable(json.error()));
    return *json;
}

Expected<DatasetManifest> decode(const Json::Value &json)
{
    return Json::attempt([&] { return DatasetManifest::fromJson(json); });
}

} // namespace

class TestManifest : public QObject {
    Q_OBJECT

private slots:
    // Both fixtures are in canonical form, so reading and writing again must give
    // the same document, with every optional key present in one and absent in the other.
    void fixturesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("every optional present") << "manifest_full.json";
        QTest::newRow("every optional absent") << "manifest_minimal.json";
    }
    void fixturesRoundTrip()
    {
        QFETCH(QString, name);
        const Json::Value original = readFixture(name);
        QTemporaryDir dir;
        const QString path = dir.filePath("manifest.json");
        Expected<DatasetManifest> manifest = decode(original);
        // The message argument may be evaluated on success too, so error() is asked for only when
        // there is no value.
        QVERIFY2(manifest, qPrintable(manifest ? QString() : manifest.error()));
        QVERIFY(manifest->write(path));
        Expected<Json::Value> written = Json::readFile(path);
        QVERIFY(written);
        // Numbers compare by value (1 and 1.0 are one number).
        QVERIFY2(*written == original, Json::Value::diff(original, *written).dump().c_str());
        // Equal JSON is not enough: the written file must also be accepted by the manifest's own
        // reader.
        QVERIFY(DatasetManifest::read(path));
    }

    void fullFixtureValues()
    {
        Expected<DatasetManifest> m = decode(readFixture("manifest_full.json"));
        QVERIFY(m);
        QCOMPARE(m->version, std::optional<qint64>(3));
        QCOMPARE(m->timestamp, QDateTime(QDate(2025, 1, 31), QTime(12, 34, 56), Qt::UTC));
        QCOMPARE(m->players.size(), std::size_t(2));
        const PlayerHypothesis &h = m->players[0].hypothesis;
        QCOMPARE(h.cardsLabels->size(), std::size_t(2));
        // The first star opens the optional list, the second the optional label in it. Slot 0
        // holds no label, yet the list still has two slots.
        QVERIFY(!(*h.cardsLabels)[0]);
        QCOMPARE(*(*h.cardsLabels)[1], QStringLiteral("Ah")); // position kept through null
        QCOMPARE(m->table.boardCardsRects->front(), (Rect{0.26, 0.05, 0.22, 0.32}));
        QCOMPARE(m->players[0].tokens[0].confidence, 0.9f);
        QVERIFY(!m->meta->player->modelName);
    }

    void timestampDropsFraction()
    {
        Json::Value json = readFixture("manifest_minimal.json");
        json["timestamp"] = "2025-01-31T12:34:56.789Z";
        Expected<DatasetManifest> m = decode(json);
        QVERIFY(m);
        // The fraction is cut, not rounded: 56.789 seconds rounded would give 57.
        QCOMPARE(m->toJson()["timestamp"].get<std::string>(), std::string("2025-01-31T12:34:56Z"));
    }

    void nullAndUnknownKeysAreDropped()
    {
        Json::Value json = readFixture("manifest_minimal.json");
        // A null optional counts as absent, and unknown keys are tolerated at the root and in
        // nested objects. Comparing with the untouched fixture shows that none of the four comes
        // back on encoding.
        json["presetName"] = nullptr;
        json["extra"] = 1;
        json["table"]["surprise"] = "x";
        json["roi"]["zoom"] = 2;
        Expected<DatasetManifest> m = decode(json);
        QVERIFY(m);
        QCOMPARE(m->toJson(), readFixture("manifest_minimal.json"));
    }

    void decodeFailures_data()
    {
        // The pointer says where the full fixture is damaged, and namedKey is a piece of the error
        // text, not the whole of it.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("replacement"); // empty: remove the key
        QTest::addColumn<QString>("namedKey");
        QTest::newRow("no players") << "/players" << "" << "players";
        QTest::newRow("no table tokens") << "/table/tokens" << "" << "tokens";
        QTest::newRow("no player tokens") << "/players/1/tokens" << "" << "players[1]";
        QTest::newRow("no cardsRects") << "/players/1/hypothesis/cardsRects" << "" << "players[1].hypothesis";
        QTest::newRow("fractional width") << "/frameSize/width" << "1920.5" << "frameSize.width";
        QTest::newRow("boolean width") << "/frameSize/width" << "true" << "frameSize.width";
        QTest::newRow("numeric preset name") << "/presetName" << "7" << "presetName";
        // The raw string keeps the inner quotes, so the replacement parses as JSON text. Without
        // them it would be no valid JSON at all.
        QTest::newRow("bad timestamp") << "/timestamp" << R"("yesterday")" << "timestamp";
        QTest::newRow("label not text") << "/players/0/hypothesis/cardsLabels/1" << "5" << "cardsLabels[1]";
        QTest::newRow("token without box") << "/players/0/tokens/2/box" << "" << "tokens[2]";
        QTest::newRow("bad roi") << "/roi/heroBetROI" << "" << "roi";
    }
    void decodeFailures()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, replacement);
        QFETCH(QString, namedKey);
        Json::Value json = readFixture("manifest_full.json");
        const Json::Value::json_pointer at(pointer.toStdString());
        // A key is erased through its parent: "/players/1/tokens" splits into the object
        // "/players/1" and the key "tokens". Erasing by name needs an object as parent, which
        // holds for the rows with an empty replacement.
        if (replacement.isEmpty())
            json[at.parent_pointer()].erase(at.back());
        else
            json[at] = Json::Value::parse(replacement.toStdString());
        Expected<DatasetManifest> m = decode(json);
        QVERIFY(!m);
        QVERIFY2(m.error().contains(namedKey), qPrintable(m.error()));
    }

    // An empty list of players is accepted, unlike the missing key that decodeFailures() expects
    // to be refused.
    void emptyPlayersIsValid()
    {
        Expected<DatasetManifest> m = decode(readFixture("manifest_minimal.json"));
        QVERIFY(m);
        QVERIFY(m->players.empty());
    }

    void hypothesisEquality()
    {
        Expected<DatasetManifest> m = decode(readFixture("manifest_full.json"));
        QVERIFY(m);
        const PlayerHypothesis a = m->players[0].hypothesis;
        PlayerHypothesis b = a;
        QVERIFY(a == b);
        (*b.cardsHashes)[1] = QStringLiteral("00");
        QVERIFY(!(a == b)); // null vs a digest
        // Takes back the changed hash, so that the next comparison turns on the name alone.
        b = a;
        b.name = QString::fromUtf8("Zoe\u0301"); // decomposed é…
        PlayerHypothesis c = a;
        c.name = QString::fromUtf8("Zo\u00e9"); // …equals the composed one
        QVERIFY(b == c);

        OCRToken t1 = m->players[0].tokens[0];
        OCRToken t2 = t1;
        // Confidence takes part in token equality, and a difference of 0.01 is enough to tell two
        // tokens apart.
        t2.confidence = 0.91f;
        QVERIFY(!(t1 == t2));
    }

    // Makes a write fail in two ways, by a value that JSON can't hold and by a file that can't
    // grow far enough. The bytes of the first good write are compared after both failures, so
    // neither may have touched the file.
    void nonFiniteConfidenceFailsWriteAndKeepsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("manifest.json");
        Expected<DatasetManifest> m = decode(readFixture("manifest_full.json"));
        QVERIFY(m);
        QVERIFY(m->write(path));
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray written = original.readAll();
        original.close();

        DatasetManifest broken = *m;
        broken.players[0].tokens[1].confidence = std::numeric_limits<float>::quiet_NaN();
        Expected<void> result = broken.write(path);
        QVERIFY(!result);
        QVERIFY2(result.error().contains("players[0].tokens[1].confidence"), qPrintable(result.error()));

        DatasetManifest large = *m;
        large.presetName = QString(200000, QLatin1Char('x'));
        {
            // The block bounds the limit's life, so it covers just this write. The preset name
            // alone has 200,000 characters, far more than 4096 bytes.
            FileSizeLimit limit(4096);
            QVERIFY(!large.write(path));
        }
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), written);
    }

    void readReportsThePath()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Wrong in two ways, a numeric timestamp and no frameSize; the test expects the error to
        // name frameSize.
        file.write("{\"timestamp\": 3}");
        file.close();
        Expected<DatasetManifest> m = DatasetManifest::read(path);
        QVERIFY(!m);
        QVERIFY(m.error().contains(path));
        QVERIFY(m.error().contains("frameSize"));
    }

    // A manifest is kilobytes; a valid one past the limit is still not read.
    void readStopsAtTheSizeLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("manifest.json");
        QByteArray bytes = Json::serialize(readFixture("manifest_minimal.json"));
        // Spaces after a JSON document are legal, so the padding brings the file to exactly the
        // limit and leaves it valid. One more space then crosses the limit, and size alone decides
        // the second reading.
        bytes.append(QByteArray(DatasetManifest::kMaxFileBytes - bytes.size(), ' '));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is still open here, so the buffered bytes must be flushed before another handle
        // can read them.
        file.flush();
        QVERIFY(DatasetManifest::read(path));
        file.write(" ");
        file.close();
        const Expected<DatasetManifest> m = DatasetManifest::read(path);
        QVERIFY(!m);
        QVERIFY2(m.error().contains("is too large"), qPrintable(m.error()));
    }
};

QTEST_GUILESS_MAIN(TestManifest)
#include "test_manifest.moc"
