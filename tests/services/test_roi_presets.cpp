/*
 * Tests the ROI preset record and its folder store, first by encoding and decoding one preset in
 * memory, then by listing, saving, loading and reloading files in a temporary folder. One
 * temporary root serves the whole run, so init() removes the store's folder before each test
 * function and data row, and no test may build on files left by another. The listing tests write
 * their files directly, past the store's own save path, and compare what loadAll(), load() and
 * reload() return. The shared store is the exception to the temporary root: it works in the
 * generic data location.
 */
#include "services/presets/ROIPresetsStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace quorvel;

namespace {

// Each call draws a new id, so two presets made with the same arguments still compare unequal.
// Keep the returned object when a later comparison needs it.
ROIProfile makePreset(const QString &name, double boardX = 0.35)
{
    OCRROIConfig config = OCRROIConfig::makeDefault();
    config.boardArea.x = boardX;
    return ROIProfile{QUuid::createUuid(), name, config, {}};
}

// A failed QVERIFY2 returns from this helper alone: the test is recorded as failed, but its caller
// carries on with the next line.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// The result of encode() is dereferenced unchecked, so the preset must be encodable, with finite
// rectangles. The file name need not match the preset's name, and several tests rely on that.
void writePreset(const QString &path, const ROIProfile &preset) { writeBytes(path, *preset.encode()); }

// Keeps the input order, so one comparison checks both which presets were listed and how they were
// sorted.
QStringList names(const std::vector<ROIProfile> &presets)
{
    QStringList out;
    for (const ROIProfile &preset : presets)
        out.append(preset.name);
    return out;
}

} // namespace

class TestROIPresets : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Gives the path without creating anything, which lets folderIsCreated() watch the store do
    // it.
    QString folder() const { return m_root.filePath(QStringLiteral("Quorvel_ROIPresets")); }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        // Removes the folder itself and not just its contents, so a test starts with the store's
        // directory absent. On a missing folder this does nothing.
        QDir(folder()).removeRecursively();
    }

    // ---- the preset record ----

    void profileRoundTrip()
    {
        const ROIProfile preset = makePreset(QStringLiteral("Six max"));
        Expected<QByteArray> bytes = preset.encode();
        QVERIFY(bytes);
        QVERIFY(!bytes->contains('\n')); // compact, as saved
        // QUuid prints lower-case digits, so toUpper() is what pins the saved form: upper case,
        // without braces.
        QVERIFY(bytes->contains(preset.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
        Expected<ROIProfile> back = ROIProfile::decode(*bytes);
        QVERIFY(back);
        QCOMPARE(*back, preset);
    }

    void profileDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        // The rows splice this text into hand-written JSON, so what decode() accepts is tested
        // independently of what encode() writes. QByteArray copies the characters before the
        // temporary string goes.
        const QByteArray config = OCRROIConfig::makeDefault().toJson().dump().c_str();
        const QByteArray id = "\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\"";
        QTest::newRow("upper-case id") << "{\"id\":" + id + ",\"name\":\"a\",\"config\":" + config + "}" << true;
        QTest::newRow("lower-case id, extra key")
            << "{\"id\":" + id.toLower() + ",\"name\":\"a\",\"config\":" + config + ",\"x\":1}" << true;
        QTest::newRow("no config") << "{\"id\":" + id + ",\"name\":\"a\"}" << false;
        QTest::newRow("null name") << "{\"id\":" + id + ",\"name\":null,\"config\":" + config + "}" << false;
        QTest::newRow("id not a UUID") << "{\"id\":\"abc\",\"name\":\"a\",\"config\":" + config + "}" << false;
        // QUuid itself parses the braced form, so decode() has to be stricter than a plain
        // conversion to reject this row.
        QTest::newRow("id in braces")
            << "{\"id\":\"{6F9619FF-8B86-D011-B42D-00CF4FC964FF}\",\"name\":\"a\",\"config\":" + config + "}" << false;
        QByteArray infinite = config;
        // 1e999 is well-formed JSON but lies beyond the largest double, about 1.8e308, so the row
        // tests the number's range and not the syntax.
        infinite.replace("[[0.35,0.45]", "[[1e999,0.45]");
        // replace() changes nothing when the text is absent. If the default layout changes, this
        // check says so here, before a row with a valid config is expected to fail.
        QVERIFY(infinite != config);
        QTest::newRow("overflowing rectangle") << "{\"id\":" + id + ",\"name\":\"a\",\"config\":" + infinite + "}" << false;
        QTest::newRow("not JSON") << QByteArray("{\"id\":") << false;

        // A table seats nine; thousands of areas would stall every view of the preset.
        const auto withSlots = [&](int count) {
            Json::Value document = OCRROIConfig::makeDefault().toJson();
            document["playerSlots"] = Json::Value::array();
            // k % 9 cycles through the nine default seats, so slot 9 reuses seat 0. The areas are
            // ordinary ones in each row, which leaves the count as the reason for a refusal.
            for (int k = 0; k < count; ++k)
                document["playerSlots"].push_back(PlayerSlotROI{OCRROIConfig::defaultSeatArea(k % 9)}.toJson());
            return "{\"id\":" + id + ",\"name\":\"a\",\"config\":" + QByteArray::fromStdString(document.dump()) + "}";
        };
        QTest::newRow("nine player areas") << withSlots(9) << true;
        QTest::newRow("ten player areas") << withSlots(10) << false;
        QTest::newRow("20000 player areas") << withSlots(20000) << false;
    }

    void profileDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        Expected<ROIProfile> preset = ROIProfile::decode(json);
        // The message is built even when the check passes, so error() may be read only on the
        // branch without a value.
        QVERIFY2(bool(preset) == valid, preset ? "decoded" : qPrintable(preset.error()));
    }

    // JSON text cannot carry NaN or infinity, but a document built in memory can.
    void nonFiniteRectangleIsUndecodable()
    {
        const ROIProfile preset = makePreset(QStringLiteral("a"));
        for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
            Json::Value document = preset.toJson();
            // Reaches the first number of the second pair in the third player area, deep enough
            // that checking only the config's own rectangles would miss it.
            document["config"]["playerSlots"][2]["area"][1][0] = bad;
            Expected<ROIProfile> decoded = Json::attempt([&] { return ROIProfile::fromJson(document); });
            QVERIFY(!decoded);
            QVERIFY2(decoded.error().contains(QLatin1String("not finite")), qPrintable(decoded.error()));
        }
        // The control case: the same route without the bad number succeeds, so the failures above
        // come from that number.
        Expected<ROIProfile> plain = Json::attempt([&] { return ROIProfile::fromJson(preset.toJson()); });
        QVERIFY(plain);
    }

    void equalityIsIdNameConfig()
    {
        const ROIProfile a = makePreset(QStringLiteral("a"));
        ROIProfile b = a;
        b.fileName = QStringLiteral("elsewhere.json");
        QCOMPARE(b, a); // where it came from is not part of the value
        // Starting again from a undoes the previous change, so the next comparison is decided by
        // the id alone.
        b = a;
        b.id = QUuid::createUuid();
        QVERIFY(!(b == a));
        b = a;
        b.config.boardArea.width += 0.01;
        QVERIFY(!(b == a));
    }

    // ---- the store ----

    void folderIsCreated()
    {
        ROIPresetsStore store(folder());
        // Constructing a store touches nothing on disk; the first listing creates the folder.
        QVERIFY(!QFileInfo::exists(folder()));
        QVERIFY(store.loadAll().empty());
        QVERIFY(QFileInfo(folder()).isDir());
        // The folder can vanish while a store is alive. Asking for the path has to bring it back,
        // so the store cannot rely on having created it once.
        QDir(folder()).removeRecursively();
        QCOMPARE(store.presetsDirectory(), folder());
        QVERIFY(QFileInfo(folder()).isDir());
    }

    void sharedStoreUsesDataLocation()
    {
        const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                     .filePath(QStringLiteral("Quorvel_ROIPresets"));
        // Compares addresses: both calls must return one object, not two stores on the same
        // folder.
        QCOMPARE(&ROIPresetsStore::shared(), &ROIPresetsStore::shared());
        QCOMPARE(ROIPresetsStore::shared().presetsDirectory(), expected);
        QVERIFY(QFileInfo(expected).isDir());
    }

    void listsOnlyReadableJsonFiles()
    {
        ROIPresetsStore store(folder());
        const QDir dir(store.presetsDirectory());
        writePreset(dir.filePath(QStringLiteral("b.json")), makePreset(QStringLiteral("b")));
        writePreset(dir.filePath(QStringLiteral("a.JSON")), makePreset(QStringLiteral("a")));
        writePreset(dir.filePath(QStringLiteral("c.Json")), makePreset(QStringLiteral("c")));
        writePreset(dir.filePath(QStringLiteral("d.json.bak")), makePreset(QStringLiteral("d")));
        writePreset(dir.filePath(QStringLiteral(".hidden.json")), makePreset(QStringLiteral("hidden")));
        writeBytes(dir.filePath(QStringLiteral("notes.txt")), "not a preset");
        writeBytes(dir.filePath(QStringLiteral("broken.json")), "{\"id\":");
        writeBytes(dir.filePath(QStringLiteral("empty.json")), QByteArray());
        // A directory and a dangling link carry the right suffix, so the name alone must not
        // qualify an entry.
        QVERIFY(dir.mkdir(QStringLiteral("folder.json")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing-target")), dir.filePath(QStringLiteral("dangling.json"))));
        // Far larger than any preset: skipped without being read whole.
        writeBytes(dir.filePath(QStringLiteral("huge.json")),
                   QByteArray(int(ROIPresetsStore::kMaxFileSize) + 1, ' '));

        // Files that are not the folder's own: a link to a preset elsewhere, a FIFO.
        QTemporaryDir elsewhere;
        writePreset(elsewhere.filePath(QStringLiteral("outside.json")), makePreset(QStringLiteral("outside")));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("outside.json")), dir.filePath(QStringLiteral("linked.json"))));
        // Opening a FIFO that has no writer blocks a plain read, so a store that skipped the file
        // type check could hang here instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.json"))).constData(), 0600), 0);

        const std::vector<ROIProfile> presets = store.loadAll();
        // The suffix match is case-sensitive, which drops a.JSON and c.Json. The dot file is
        // listed, although presetFilePath() refuses a name that begins with a dot.
        QCOMPARE(names(presets), (QStringList{QStringLiteral("b"), QStringLiteral("hidden")}));
        QCOMPARE(presets[0].fileName, QStringLiteral("b.json"));
        for (const char *name : {"linked", "pipe"}) {
            // Loading by name bypasses the listing, so load() has to make the file type check too.
            // It adds the suffix itself: "linked" means linked.json.
            const Expected<ROIProfile> byName = store.load(QLatin1String(name));
            QVERIFY(!byName);
            QVERIFY2(byName.error().contains(QLatin1String("symbolic link")) || byName.error().contains(QLatin1String("not a regular file")),
                     qPrintable(byName.error()));
        }
    }

    void sortsByCodePointsStably()
    {
        ROIPresetsStore store(folder());
        const QDir dir(store.presetsDirectory());
        writePreset(dir.filePath(QStringLiteral("1.json")), makePreset(QStringLiteral("beta")));
        writePreset(dir.filePath(QStringLiteral("2.json")), makePreset(QStringLiteral("alpha")));
        writePreset(dir.filePath(QStringLiteral("3.json")), makePreset(QStringLiteral("Alpha")));
        // A character beyond the BMP sorts after U+FFxx by code point, though its
        // UTF-16 form starts lower.
        writePreset(dir.filePath(QStringLiteral("4.json")), makePreset(QString::fromUtf8("z\xF0\x9F\x82\xA1")));
        // This is U+FF21, and the character above is U+1F0A1, stored in UTF-16 as D83C DCA1.
        // Comparing UTF-16 units would put D83C before FF21 and reverse the two.
        writePreset(dir.filePath(QStringLiteral("5.json")), makePreset(QString::fromUtf8("z\xEF\xBC\xA1")));
        // "é" decomposed sorts as the composed U+00E9, so after "z", not before "f".
        writePreset(dir.filePath(QStringLiteral("6.json")), makePreset(QString::fromUtf8("e\xCC\x81")));
        writePreset(dir.filePath(QStringLiteral("7.json")), makePreset(QStringLiteral("f")));

        // By code point A is 41, a 61, f 66, z 7A and é E9. The last name is expected still
        // decomposed: composing serves the comparison and leaves the returned name as stored.
        QCOMPARE(names(store.loadAll()),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta"),
                              QStringLiteral("f"), QString::fromUtf8("z\xEF\xBC\xA1"),
                              QString::fromUtf8("z\xF0\x9F\x82\xA1"), QString::fromUtf8("e\xCC\x81")}));
    }

    void equalNamesKeepListingOrder()
    {
        ROIPresetsStore store(folder());
        const QDir dir(store.presetsDirectory());
        const ROIProfile one = makePreset(QStringLiteral("same"), 0.1);
        const ROIProfile two = makePreset(QStringLiteral("same"), 0.2);
        writePreset(dir.filePath(QStringLiteral("one.json")), one);
        writePreset(dir.filePath(QStringLiteral("two.json")), two);
        const std::vector<ROIProfile> presets = store.loadAll();
        // Names need not be unique across files, and neither preset hides the other.
        QCOMPARE(presets.size(), std::size_t(2));
        // Listing order is the file system's: recover it to check stability.
        const QStringList listed = dir.entryList(QDir::Files, QDir::Unsorted);
        const bool oneFirst = listed.indexOf(QStringLiteral("one.json")) < listed.indexOf(QStringLiteral("two.json"));
        QCOMPARE(presets[0], oneFirst ? one : two);
        QCOMPARE(presets[1], oneFirst ? two : one);
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << " \t";
        QTest::newRow("parent") << "../x";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        // Built from pieces because a plain C string, as in the other rows, would end at the NUL
        // and test just "a".
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("leading dot") << ".hidden";
        QTest::newRow("dot dot") << "..";
        // 300 bytes exceed the 255 that common file systems allow for one name, even before a
        // suffix is added.
        QTest::newRow("too long") << QString(300, QLatin1Char('x'));
    }

    void refusedNames()
    {
        QFETCH(QString, name);
        ROIPresetsStore store(folder());
        Expected<QString> path = store.presetFilePath(name);
        QVERIFY(!path);
        QVERIFY(!path.error().isEmpty());
        QVERIFY(!store.save(name, OCRROIConfig::makeDefault()));
        QVERIFY(!store.load(name));
        // No file was written anywhere under the root.
        QStringList written;
        // Starts at the root because "../x" would land beside the store's folder, and includes
        // hidden files because ".hidden" would produce one.
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            written.append(it.next());
        QCOMPARE(written, QStringList());
    }

    void saveThenLoadByName()
    {
        ROIPresetsStore store(folder());
        OCRROIConfig config = OCRROIConfig::makeDefault();
        config.playerSlots.resize(6);
        Expected<ROIProfile> first = store.save(QStringLiteral("Home game 6-max"), config);
        QVERIFY2(first, first ? "" : qPrintable(first.error()));
        QVERIFY(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("Home game 6-max.json"))));
        Expected<ROIProfile> loaded = store.load(QStringLiteral("Home game 6-max"));
        QVERIFY(loaded);
        // Equality covers the id, so the id that save() returned must be the one it wrote to disk.
        QCOMPARE(*loaded, *first);

        // Saving again replaces the file and draws a new id.
        Expected<ROIProfile> second = store.save(QStringLiteral("Home game 6-max"), config);
        QVERIFY(second);
        QVERIFY(second->id != first->id);
        QCOMPARE(store.loadAll().size(), std::size_t(1));
        QCOMPARE(store.loadAll().front(), *second);
    }

    void nonFiniteConfigIsNotSaved()
    {
        ROIPresetsStore store(folder());
        OCRROIConfig config = OCRROIConfig::makeDefault();
        config.heroBetROI.width = std::numeric_limits<double>::infinity();
        QVERIFY(!store.save(QStringLiteral("bad"), config));
        // The error alone is not enough: a save that opened the file before encoding would report
        // failure and still leave an empty bad.json behind.
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("bad.json"))));
    }

    void listedPresetReloadsFromItsOwnFile()
    {
        ROIPresetsStore store(folder());
        const QDir dir(store.presetsDirectory());
        // Inner name differs from the file name: loading by name would miss it.
        const ROIProfile renamed = makePreset(QStringLiteral("Shown name"));
        writePreset(dir.filePath(QStringLiteral("old file name.json")), renamed);
        const std::vector<ROIProfile> presets = store.loadAll();
        QCOMPARE(presets.size(), std::size_t(1));
        // load() looks for "Shown name.json", which does not exist. reload() succeeds below
        // because it goes by the fileName that the listing recorded.
        QVERIFY(!store.load(presets[0].name));
        Expected<ROIProfile> reloaded = store.reload(presets[0]);
        QVERIFY(reloaded);
        QCOMPARE(*reloaded, renamed);

        ROIProfile forged = presets[0];
        forged.fileName = QStringLiteral("../outside.json");
        QVERIFY(!store.reload(forged));
    }
};

QTEST_GUILESS_MAIN(TestROIPresets)
#include "test_roi_presets.moc"
