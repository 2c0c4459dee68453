// Manifest files as the Annotator and the batch tools read and rewrite them:
// dates, folder listing and names, crop paths, unknown keys.
#include "AnnotatorFixtures.h"

#include "annotator/files/FlexibleDate.h"
#include "annotator/files/ImageFile.h"
#include "annotator/files/ManifestDocument.h"
#include "annotator/files/ManifestFolder.h"
#include "support/NestedJson.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// Local time as a POSIX TZ string, so no zone database is needed.
class LocalZone {
public:
    explicit LocalZone(const QByteArray &tz)
        : m_previous(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previous;
    bool m_had;
};

QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

} // namespace

class TestAnnotatorFiles : public QObject {
    Q_OBJECT

private slots:
    // Text is ISO 8601; a number up to 10^9 counts seconds since 2001, above it
    // seconds since 1970, or milliseconds when that reading falls in 2010…2100
    // of the local zone, which is where the zone matters.
    void flexibleDates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected"); // ISO with milliseconds, or "error"

        QTest::newRow("ISO whole seconds") << QByteArray("\"2025-01-31T12:34:56Z\"") << QByteArray("UTC0")
                                           << "2025-01-31T12:34:56.000Z";
        QTest::newRow("ISO fractional") << QByteArray("\"2025-01-31T12:34:56.789Z\"") << QByteArray("UTC0")
                                        << "2025-01-31T12:34:56.789Z";
        QTest::newRow("ISO with offset") << QByteArray("\"2025-01-31T13:34:56+01:00\"") << QByteArray("UTC0")
                                         << "2025-01-31T12:34:56.000Z";
        QTest::newRow("space instead of T") << QByteArray("\"2025-01-31 12:34:56\"") << QByteArray("UTC0") << "error";
        QTest::newRow("number as text") << QByteArray("\"1735689600\"") << QByteArray("UTC0") << "error";
        QTest::newRow("seconds since 2001") << QByteArray("757382400") << QByteArray("UTC0")
                                            << "2025-01-01T00:00:00.000Z";
        QTest::newRow("zero") << QByteArray("0") << QByteArray("UTC0") << "2001-01-01T00:00:00.000Z";
        QTest::newRow("Unix seconds") << QByteArray("1735689600") << QByteArray("UTC0") << "2025-01-01T00:00:00.000Z";
        QTest::newRow("Unix seconds, fractional") << QByteArray("1735689600.25") << QByteArray("UTC0")
                                                  << "2025-01-01T00:00:00.250Z";
        QTest::newRow("Unix seconds in 2080") << QByteArray("3500000000") << QByteArray("UTC0")
                                              << "2080-11-28T06:13:20.000Z";
        QTest::newRow("Unix milliseconds") << QByteArray("1735689600000") << QByteArray("UTC0")
                                           << "2025-01-01T00:00:00.000Z";
        QTest::newRow("Unix milliseconds, UTC-5") << QByteArray("1735689600000") << QByteArray("EST5")
                                                  << "2025-01-01T00:00:00.000Z";
        // 2009-12-31T23:59:59Z: 2009 in UTC, already 2010 an hour east.
        QTest::newRow("before 2010 in UTC") << QByteArray("1262303999000") << QByteArray("UTC0") << "error";
        QTest::newRow("2010 at UTC+1") << QByteArray("1262303999000") << QByteArray("CET-1")
                                       << "2009-12-31T23:59:59.000Z";
        // 2101-01-01T00:00:00Z: 2101 in UTC, still 2100 five hours west.
        QTest::newRow("after 2100 in UTC") << QByteArray("4133980800000") << QByteArray("UTC0") << "error";
        QTest::newRow("2100 at UTC-5") << QByteArray("4133980800000") << QByteArray("EST5")
                                       << "2101-01-01T00:00:00.000Z";
        QTest::newRow("boolean") << QByteArray("true") << QByteArray("UTC0") << "error";
        QTest::newRow("huge") << QByteArray("1e300") << QByteArray("UTC0") << "error";
    }
    void flexibleDates()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        const LocalZone local(zone);
        const Json::Value value = Json::Value::parse(json.constData());
        Expected<QDateTime> date = Json::attempt([&] { return decodeFlexibleDate(value); });
        if (expected == QLatin1String("error")) {
            QVERIFY(!date);
            QCOMPARE(date.error(), QStringLiteral("Unsupported date format"));
            return;
        }
        QVERIFY2(date, qPrintable(date.error()));
        QCOMPARE(date->toUTC().toString(Qt::ISODateWithMs), expected);
    }

    // Only the folder's own "manifest_*.json" entries, in file-name order.
    void listingFilterAndOrder()
    {
        QTemporaryDir dir;
        const QStringList names = {"manifest_b.json", "manifest_a.json", "Manifest_c.json", "manifest_d.JSON",
                                   "manifest_e.json.bak", "x_manifest_f.json", "board_a.png", "manifest_10.json",
                                   "manifest_9.json", ".manifest_h.json", "manifest_.json"};
        for (const QString &name : names)
            test::writeText(dir.filePath(name), "{}");
        test::writeText(dir.filePath("sub/manifest_z.json"), "{}");
        const QStringList listed = ManifestFolder::listManifests(dir.path());
        QCOMPARE(fileNames(listed), QStringList({"manifest_.json", "manifest_10.json", "manifest_9.json",
                                                 "manifest_a.json", "manifest_b.json"}));
        QCOMPARE(listed.first(), dir.filePath("manifest_.json"));
        QVERIFY(ManifestFolder::listManifests(dir.filePath("missing")).isEmpty());
        // A folder the user picked is taken as picked, a link to it too.
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(dir.path(), elsewhere.filePath("linked")));
        QCOMPARE(fileNames(ManifestFolder::listManifests(elsewhere.filePath("linked"))), fileNames(listed));
    }

    // The listing reads names only, keyed once, and keeps the set and the order
    // a listing of every entry sorted with fileNameLess gives: names that
    // compose alike (kept in listing order), letters beyond the first plane,
    // bytes that are no UTF-8, and entries that are no file.
    void listingOrderOnTrickyNames()
    {
        QTemporaryDir dir;
        const QList<QByteArray> stems = {
            "b", "a", "B", "_", "", "10", "9", "a.b", "e", "f",
            "\xC3\xA9",                 // é
            "e\xCC\x81",                // e and a combining acute: é once composed
            "A\xCC\x8A",                // A and a combining ring: Å once composed
            "\xE2\x84\xAB",             // the Ångström sign: Å once composed
            ";", "\xCD\xBE",             // the Greek question mark: ";" once composed
            "\xE1\x84\x80\xE1\x85\xA1", // two Hangul jamo: U+AC00 once composed
            "\xEA\xB0\x81",             // U+AC01
            "\xEE\x80\x80",             // U+E000: after U+1F600's surrogates in UTF-16
            "\xF0\x9F\x98\x80",         // U+1F600
            "\xEF\xBF\xBD",             // U+FFFD
            "\xFF", "\xFE",             // no UTF-8: left out
            "\xCC\x81",                 // a combining mark with nothing before it to compose with
            "\xEF\xBC\xA1",             // fullwidth A
        };
        const QByteArray root = QFile::encodeName(dir.path()) + '/';
        auto make = [&](const QByteArray &name) {
            const int fd = ::open((root + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            QVERIFY2(fd >= 0, name.constData());
            QCOMPARE(::write(fd, "{}", 2), ssize_t(2));
            ::close(fd);
        };
        for (const QByteArray &stem : stems)
            make("manifest_" + stem + ".json");
        for (const char *other : {"Manifest_c.json", "manifest_d.JSON", "manifest_e.json.bak", "x_manifest_f.json",
                                  "board_a.png", ".manifest_h.json"})
            make(other);
        QVERIFY(QDir(dir.path()).mkdir("manifest_folder.json"));
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("manifest_link.json")));
        QCOMPARE(::mkfifo((root + "manifest_fifo.json").constData(), 0600), 0);

        // As the folder was listed before names were keyed once.
        QStringList expected;
        for (const QString &name : QDir(dir.path()).entryList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort)) {
            if (ManifestFolder::isManifestFileName(name))
                expected << name;
        }
        std::stable_sort(expected.begin(), expected.end(), ManifestFolder::fileNameLess);
        for (const char *noFile : {"manifest_folder.json", "manifest_link.json", "manifest_fifo.json"})
            QVERIFY2(expected.contains(noFile), noFile);

        const QStringList listed = ManifestFolder::listManifests(dir.path());
        QCOMPARE(fileNames(listed), expected);
        QCOMPARE(listed.first(), dir.filePath(expected.first()));
        // Names Qt cannot remove.
        for (const char *name : {"manifest_\xFF.json", "manifest_\xFE.json"})
            QCOMPARE(::unlink((root + name).constData()), 0);
    }

    void snapshotNames_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<qint64>("player");
        QTest::addColumn<QString>("playerImage");
        QTest::addColumn<QString>("boardImage");
        QTest::newRow("time stamp") << "/d/manifest_12-30-05.json" << qint64(2) << "/d/player2_12-30-05.png"
                                    << "/d/board_12-30-05.png";
        QTest::newRow("suffixed stamp") << "/d/manifest_12-30-05-2.json" << qint64(1) << "/d/player1_12-30-05-2.png"
                                        << "/d/board_12-30-05-2.png";
        QTest::newRow("every occurrence removed") << "/d/manifest_x.jsonmanifest_.json" << qint64(1)
                                                  << "/d/player1_x.png" << "/d/board_x.png";
        QTest::newRow("nothing selected") << "" << qint64(1) << "/d/player1_.png" << "/d/board_.png";
    }
    void snapshotNames()
    {
        QFETCH(QString, manifest);
        QFETCH(qint64, player);
        QFETCH(QString, playerImage);
        QFETCH(QString, boardImage);
        const QString stamp = ManifestFolder::stamp(manifest);
        QCOMPARE(ManifestFolder::playerImagePath("/d", player, stamp), playerImage);
        QCOMPARE(ManifestFolder::boardImagePath("/d", stamp), boardImage);
    }

    // Stored crop paths stay inside the dataset folder.
    void cropPaths_data()
    {
        QTest::addColumn<QString>("folder"); // "-" for none
        QTest::addColumn<QString>("stored"); // "-" for none
        QTest::addColumn<QString>("expected"); // "-" for none
        const QString folder = "/data/2025-01-31";
        QTest::newRow("nested") << folder << "CardsCrops/Board/12-30-05/board_b1.png"
                                << "/data/2025-01-31/CardsCrops/Board/12-30-05/board_b1.png";
        QTest::newRow("file name") << folder << "b1.png" << "/data/2025-01-31/b1.png";
        QTest::newRow("dot segment") << folder << "./CardsCrops/b1.png" << "/data/2025-01-31/CardsCrops/b1.png";
        QTest::newRow("no folder") << "-" << "b1.png" << "-";
        QTest::newRow("no path") << folder << "-" << "-";
        QTest::newRow("empty path") << folder << "" << "-";
        QTest::newRow("parent") << folder << "../2025-01-30/b1.png" << "-";
        QTest::newRow("parent inside") << folder << "CardsCrops/../../x.png" << "-";
        QTest::newRow("parent at the end") << folder << "CardsCrops/.." << "-";
        QTest::newRow("absolute") << folder << "/etc/passwd" << "-";
    }
    void cropPaths()
    {
        QFETCH(QString, folder);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        auto optional = [](const QString &text) { return text == "-" ? std::nullopt : std::optional<QString>(text); };
        QCOMPARE(ManifestFolder::cropPath(optional(folder), optional(stored)).value_or("-"), expected);
    }

    // Only regular files whose real place is inside the folder are opened.
    void openableCropFiles()
    {
        QTemporaryDir outside;
        QTemporaryDir dataset;
        test::writeImage(dataset.filePath("CardsCrops/b1.png"), QSize(10, 14), Qt::red);
        test::writeImage(outside.filePath("secret.png"), QSize(10, 14), Qt::blue);
        QVERIFY(QFile::link(outside.filePath("secret.png"), dataset.filePath("CardsCrops/escape.png")));
        QVERIFY(QFile::link(dataset.filePath("CardsCrops/b1.png"), dataset.filePath("CardsCrops/alias.png")));
        QVERIFY(QDir().mkpath(dataset.filePath("CardsCrops/folder.png")));
        QCOMPARE(::mkfifo(QFile::encodeName(dataset.filePath("CardsCrops/fifo.png")).constData(), 0600), 0);

        const std::optional<QString> folder = dataset.path();
        QCOMPARE(ManifestFolder::openableCropFile(folder, QStringLiteral("CardsCrops/b1.png")).value_or(""),
                 dataset.filePath("CardsCrops/b1.png"));
        // A link is not followed even when it stays inside the folder.
        QVERIFY(!ManifestFolder::openableCropFile(folder, QStringLiteral("CardsCrops/alias.png")));
        QVERIFY(!ManifestFolder::openableCropFile(folder, QStringLiteral("CardsCrops/escape.png")));
        QVERIFY(!ManifestFolder::openableCropFile(folder, QStringLiteral("CardsCrops/folder.png")));
        QVERIFY(!ManifestFolder::openableCropFile(folder, QStringLiteral("CardsCrops/fifo.png")));
        QVERIFY(!ManifestFolder::openableCropFile(folder, QStringLiteral("CardsCrops/missing.png")));
        QVERIFY(!ImageFile::read(dataset.filePath("CardsCrops/fifo.png")));
        QVERIFY(ImageFile::read(dataset.filePath("CardsCrops/b1.png")));
        QVERIFY(!ImageFile::read(dataset.filePath("CardsCrops/escape.png")));
        QVERIFY(!ImageFile::read(dataset.filePath("CardsCrops/alias.png")));
        // Nor is a folder on the way that is a link.
        QVERIFY(QFile::link(outside.path(), dataset.filePath("CardsCrops/Linked")));
        QVERIFY(!ManifestFolder::openableCropFile(folder, QStringLiteral("CardsCrops/Linked/secret.png")));
    }

    // A rewrite puts back every key the manifest type does not know, at every
    // depth, while keys it knows follow the edited value.
    void rewriteKeepsUnknownKeys()
    {
        Json::Value source = test::manifestJson(2);
        source["timestamp"] = 1735689600.5;
        source["annotator"] = {{"reviewedBy", "ann"}, {"passes", 2}};
        source["roi"]["futureROI"] = {{0.1, 0.1}, {0.2, 0.2}};
        source["table"]["potConfidence"] = 0.75;
        source["table"]["pot"] = "999";
        source["players"][0]["seatName"] = "Button";
        source["players"][0]["hypothesis"]["note"] = "checked";
        source["players"][0]["tokens"][1]["font"] = "mono";
        source["players"][1]["hypothesis"]["name"] = nullptr;

        Expected<ManifestDocument> document = ManifestDocument::decode(source);
        QVERIFY2(document, qPrintable(document.error()));
        document->manifest.table.pot.reset();
        document->manifest.players[0].hypothesis.name = QStringLiteral("Renamed");

        QTemporaryDir dir;
        const QString path = dir.filePath("manifest_x.json");
        QVERIFY(document->write(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const Json::Value written = Json::Value::parse(bytes.constData());

        QVERIFY(written["annotator"] == source["annotator"]);
        QVERIFY(written["roi"]["futureROI"] == source["roi"]["futureROI"]);
        QVERIFY(written["table"]["potConfidence"] == 0.75);
        QVERIFY(written["players"][0]["seatName"] == "Button");
        QVERIFY(written["players"][0]["hypothesis"]["note"] == "checked");
        QVERIFY(written["players"][0]["tokens"][1]["font"] == "mono");
        // Known keys follow the manifest: a removed pot stays removed, the new name is written.
        QVERIFY(!written["table"].contains("pot"));
        QVERIFY(written["players"][0]["hypothesis"]["name"] == "Renamed");
        // A null the type reads as absent comes back as it was.
        QVERIFY(written["players"][1]["hypothesis"]["name"].is_null());
        // Whole-second ISO 8601 in UTC, pretty-printed with sorted keys.
        QVERIFY(written["timestamp"] == "2025-01-01T00:00:00Z");
        QVERIFY(bytes.startsWith("{\n  \"annotator\": {"));
        QVERIFY(bytes.indexOf("\"frameSize\"") < bytes.indexOf("\"players\""));

        // Read back through the same reader, the document is the same again.
        Expected<ManifestDocument> again = ManifestDocument::read(path);
        QVERIFY2(again, qPrintable(again.error()));
        QVERIFY(again->toJson() == written);
    }

    void unreadableManifests_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << "text" << "Invalid JSON";
        QTest::newRow("required key missing") << "noPlayers" << "missing required key \"players\"";
        QTest::newRow("bad date") << "badDate" << "\"timestamp\": Unsupported date format";
        QTest::newRow("folder") << "folder" << "is not a regular file";
        QTest::newRow("FIFO") << "fifo" << "is not a regular file";
        QTest::newRow("too large") << "large" << "is larger than 16 MiB";
        QTest::newRow("missing") << "missing" << "does not exist";
        // 400 KB of brackets: a copy of the document would recurse 200,000 deep.
        QTest::newRow("nested 200,000 deep") << "deep" << "Nested more than 64 levels deep";
        QTest::newRow("a link to a manifest elsewhere") << "link" << "symbolic link";
    }
    void unreadableManifests()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString path = dir.filePath("manifest_x.json");
        Json::Value json = test::manifestJson(1);
        if (kind == "text") {
            test::writeText(path, "not json");
        } else if (kind == "noPlayers") {
            json.erase("players");
            test::writeManifest(dir.path(), "x", json);
        } else if (kind == "badDate") {
            json["timestamp"] = "31/01/2025";
            test::writeManifest(dir.path(), "x", json);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "large") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(ManifestDocument::kMaxBytes + 1));
        } else if (kind == "deep") {
            test::writeText(path, "{\"notes\": " + test::nestedArrays(200000) + ", " + Json::serialize(json).mid(1));
        } else if (kind == "link") {
            test::writeManifest(outside.path(), "x", json);
            QVERIFY(QFile::link(outside.filePath("manifest_x.json"), path));
        }
        const Expected<ManifestDocument> document = ManifestDocument::read(path);
        QVERIFY(!document);
        QVERIFY2(document.error().contains(reason), qPrintable(document.error()));
        QVERIFY2(document.error().contains(path), qPrintable(document.error()));
    }

    // What one manifest may hold is bounded far past any real table; a crafted
    // one beyond it is refused at once, naming the list, instead of giving
    // every screen and tool a list 100,000 long to build rows and boxes for.
    void countsAreBounded_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("reason"); // empty: read
        QTest::newRow("players at the bound") << "players" << 32 << "";
        QTest::newRow("players") << "players" << 33 << "too many players (33; at most 32)";
        QTest::newRow("a player's tokens at the bound") << "tokens" << 4096 << "";
        QTest::newRow("a player's tokens") << "tokens" << 100000 << "too many tokens (100000; at most 4096)";
        QTest::newRow("table tokens") << "tableTokens" << 4097 << "too many tokens";
        QTest::newRow("card boxes at the bound") << "cardsRects" << 32 << "";
        QTest::newRow("card boxes") << "cardsRects" << 20000 << "too many card boxes (20000; at most 32)";
        QTest::newRow("board boxes") << "boardCardsRects" << 33 << "too many card boxes";
        QTest::newRow("card labels") << "cardsLabels" << 100000 << "too many card entries";
        QTest::newRow("board hashes") << "boardCardsHashes" << 33 << "too many card entries";
    }
    void countsAreBounded()
    {
        QFETCH(QString, list);
        QFETCH(int, count);
        QFETCH(QString, reason);
        Json::Value json = test::manifestJson(list == "players" ? count : 1);
        const Json::Value token = json["players"][0]["tokens"][0];
        const Json::Value box = json["table"]["boardCardsRects"][0];
        const auto repeated = [&](const Json::Value &item) { return test::repeated(item, count); };
        if (list == "tokens")
            json["players"][0]["tokens"] = repeated(token);
        else if (list == "tableTokens")
            json["table"]["tokens"] = repeated(token);
        else if (list == "cardsRects")
            json["players"][0]["hypothesis"]["cardsRects"] = repeated(box);
        else if (list == "boardCardsRects")
            json["table"]["boardCardsRects"] = repeated(box);
        else if (list == "cardsLabels")
            json["players"][0]["hypothesis"]["cardsLabels"] = repeated("Ah");
        else if (list == "boardCardsHashes")
            json["table"]["boardCardsHashes"] = repeated(nullptr);
        QTemporaryDir dir;
        const QString path = dir.filePath("manifest_x.json");
        // Compact, as a crafted file would be: 100,000 tokens in 8 MB.
        test::writeText(path, QByteArray::fromStdString(json.dump()));
        const Expected<ManifestDocument> document = ManifestDocument::read(path);
        QCOMPARE(bool(document), reason.isEmpty());
        if (!document) {
            QVERIFY2(document.error().contains(reason), qPrintable(document.error()));
            QVERIFY2(document.error().contains(path), qPrintable(document.error()));
        }
    }

    // A save never leaves a file that a load cannot read: printing indents each
    // line by its depth, so a manifest holding a deep list of many small values
    // under a key of its own prints many times larger than it reads. That save
    // is refused and the file keeps what it held.
    void saveNeverLeavesAnUnreadableFile()
    {
        Json::Value deep = Json::Value::array();
        for (int i = 0; i < 150000; ++i)
            deep.push_back(0);
        for (int level = 1; level < 58; ++level)
            deep = Json::Value::array({std::move(deep)});
        Json::Value json = test::manifestJson(1);
        json["notes"] = std::move(deep);
        QTemporaryDir dir;
        const QString path = dir.filePath("manifest_x.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray::fromStdString(json.dump())) > 0);
        file.close();
        const QByteArray before = test::readBytes(path);
        QVERIFY(before.size() < 2 * 1024 * 1024);

        Expected<ManifestDocument> document = ManifestDocument::read(path);
        QVERIFY2(document, qPrintable(document.error()));
        document->manifest.table.pot = QStringLiteral("99");
        const Expected<void> written = document->write(path);
        QVERIFY(!written);
        QVERIFY2(written.error().contains(path), qPrintable(written.error()));
        QCOMPARE(test::readBytes(path), before);
        QVERIFY(ManifestDocument::read(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"manifest_x.json"});
    }

    // A manifest swapped for a link after it was read is replaced by the saved
    // file; the file the link points to is left alone.
    void saveReplacesALinkNotWhatItPointsTo()
    {
        QTemporaryDir outside;
        QTemporaryDir dir;
        test::writeManifest(dir.path(), "x", test::manifestJson(1));
        test::writeManifest(outside.path(), "x", test::manifestJson(2));
        const QString path = dir.filePath("manifest_x.json");
        const QString target = outside.filePath("manifest_x.json");
        Expected<ManifestDocument> document = ManifestDocument::read(path);
        QVERIFY2(document, qPrintable(document.error()));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(target, path));
        const QByteArray elsewhere = test::readBytes(target);

        document->manifest.table.pot = QStringLiteral("99");
        QVERIFY(document->write(path));
        QCOMPARE(test::readBytes(target), elsewhere);
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(ManifestDocument::read(path)->manifest.table.pot, std::optional<QString>(QStringLiteral("99")));
    }
};

QTEST_GUILESS_MAIN(TestAnnotatorFiles)
#include "test_annotator_files.moc"
