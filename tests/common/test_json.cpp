/*
 * Checks reading, writing and validating JSON through the Json functions, with documents built in
 * memory or in temporary folders. Readers and field helpers run inside Json::attempt, which hands
 * a failure back as an Expected error, while parse, readFile and writeFile return an Expected
 * themselves. The file tests write, provoke a refusal and then read again, because a failed write
 * must leave the earlier document in place. Size and nesting limits are tested right at their
 * edges, on the reading and the writing side.
 */
#include "common/Json.h"

#include "support/FileSizeLimit.h"
#include "support/NestedJson.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;

class TestJson : public QObject {
    Q_OBJECT

private slots:
    void dates_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expectedUtc"); // empty: the read fails
        QTest::newRow("whole seconds") << R"("2025-01-31T12:34:56Z")" << "2025-01-31T12:34:56.000Z";
        QTest::newRow("fraction") << R"("2025-01-31T12:34:56.789Z")" << "2025-01-31T12:34:56.789Z";
        // Anything finer than a millisecond is lost: .123456 reads as .123.
        QTest::newRow("long fraction") << R"("2025-01-31T12:34:56.123456Z")" << "2025-01-31T12:34:56.123Z";
        // The offset is taken off to reach UTC: 14:34:56 less two hours is 12:34:56. The next row
        // adds five hours to 07:34:56 and has no colon in its offset.
        QTest::newRow("offset") << R"("2025-01-31T14:34:56+02:00")" << "2025-01-31T12:34:56.000Z";
        QTest::newRow("negative offset") << R"("2025-01-31T07:34:56-0500")" << "2025-01-31T12:34:56.000Z";
        QTest::newRow("unix seconds") << "1735689600" << "2025-01-01T00:00:00.000Z";
        QTest::newRow("unix seconds fraction") << "1735689600.5" << "2025-01-01T00:00:00.500Z";
        // Plain numbers can count from 1970 or from 2001, and their size decides which. 757382400
        // is 978307200 less than the 1735689600 above, exactly the seconds between the two
        // starting points, so both rows give the same day.
        QTest::newRow("seconds since 2001") << "757382400" << "2025-01-01T00:00:00.000Z";
        QTest::newRow("zero is 2001") << "0" << "2001-01-01T00:00:00.000Z";
        // Without a zone the text does not fix a moment, so it is refused rather than taken as
        // local time or UTC.
        QTest::newRow("no zone") << R"("2025-01-31T12:34:56")" << "";
        QTest::newRow("date only") << R"("2025-01-31")" << "";
        QTest::newRow("bad month") << R"("2025-13-31T12:34:56Z")" << "";
        QTest::newRow("boolean") << "true" << "";
        QTest::newRow("object") << "{}" << "";
    }
    void dates()
    {
        QFETCH(QString, json);
        QFETCH(QString, expectedUtc);
        const Json::Value value = Json::Value::parse(json.toStdString());
        Expected<QDateTime> read = Json::attempt([&] { return Json::readDate(value); });
        if (expectedUtc.isEmpty()) {
            QVERIFY(!read);
            return;
        }
        QVERIFY2(read, qPrintable(read ? QString() : read.error()));
        // Compared in UTC with milliseconds, so the moment counts and not the zone the reader
        // kept.
        QCOMPARE(read->toUTC().toString(Qt::ISODateWithMs), expectedUtc);
    }

    void writesWholeSecondsInUtc()
    {
        // The zone is 7200 seconds, two hours, ahead of UTC, so 14:34:56 becomes 12:34:56. The 789
        // milliseconds are cut off; rounding would give second 57.
        const QDateTime moment(QDate(2025, 1, 31), QTime(14, 34, 56, 789), QTimeZone(7200));
        QCOMPARE(Json::formatDate(moment), QStringLiteral("2025-01-31T12:34:56Z"));
    }

    // nlohmann's get<double>() and get<int>() take booleans; ours must not.
    void strictKinds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("ok");
        QTest::newRow("bool as number") << "true" << "double" << false;
        QTest::newRow("bool as integer") << "false" << "integer" << false;
        QTest::newRow("string as number") << R"("1")" << "double" << false;
        QTest::newRow("number as string") << "1" << "string" << false;
        QTest::newRow("fraction as integer") << "1920.5" << "integer" << false;
        // The value decides, not the notation: 1920.0 has no fractional part and is accepted,
        // while 1920.5 would lose its half.
        QTest::newRow("whole float as integer") << "1920.0" << "integer" << true;
        // One more than the largest qint64. The parser can still hold it as an unsigned number, so
        // a plain conversion would turn it negative instead of failing.
        QTest::newRow("beyond int64") << "9223372036854775808" << "integer" << false;
        QTest::newRow("int64 max") << "9223372036854775807" << "integer" << true;
        // Fits a double, but the largest float is about 3.4e38.
        QTest::newRow("beyond float range") << "1e39" << "float" << false;
        QTest::newRow("float") << "0.5" << "float" << true;
        QTest::newRow("integer as double") << "3" << "double" << true;
    }
    void strictKinds()
    {
        QFETCH(QString, json);
        QFETCH(QString, reader);
        QFETCH(bool, ok);
        const Json::Value value = Json::Value::parse(json.toStdString());
        // The values read are dropped, since only success or failure matters here. Any reader name
        // other than the three compared below ends up at readString.
        Expected<void> read = Json::attempt([&] {
            if (reader == "double")
                Json::readDouble(value);
            else if (reader == "float")
                Json::readFloat(value);
            else if (reader == "integer")
                Json::readInteger(value);
            else
                Json::readString(value);
        });
        QCOMPARE(read.hasValue(), ok);
    }

    void errorNamesTheKeyPath()
    {
        const Json::Value doc = Json::Value::parse(R"({"outer": [{"ok": 1}, {"inner": true}]})");
        // The helpers nest: field hands the array to list, which hands each item to the inner
        // field. Item 0 has no "inner" key, so the read fails there and never gets to the boolean
        // in item 1. That is why the expected path says outer[0].
        Expected<qint64> read = Json::attempt([&] {
            return Json::field(doc, "outer", [](const Json::Value &array) {
                return Json::list(array, [](const Json::Value &item) { return Json::field(item, "inner", Json::readInteger); });
            }).front();
        });
        QVERIFY(!read);
        QVERIFY2(read.error().contains("outer[0]"), qPrintable(read.error()));
        QVERIFY2(read.error().contains("\"inner\""), qPrintable(read.error()));
    }

    void nullOptionalIsAbsent()
    {
        const Json::Value doc = Json::Value::parse(R"({"a": null})");
        // An explicit null and a missing key both give an empty result here. The required field
        // below treats null as a failure.
        QVERIFY(!Json::optionalField(doc, "a", Json::readString));
        QVERIFY(!Json::optionalField(doc, "b", Json::readString));
        QVERIFY(!Json::attempt([&] { return Json::field(doc, "a", Json::readString); }));
    }

    void nonFiniteFailsTheWrite()
    {
        Json::Value object = Json::Value::object();
        auto write = [&](double v) {
            // The value comes from a callable, so number() fails within put, and attempt turns
            // that into an error. JSON has no notation for NaN or infinity, and nlohmann on its
            // own would print them as null.
            return Json::attempt([&] { Json::put(object, "x", [&] { return Json::number(v); }); });
        };
        QVERIFY(!write(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!write(std::numeric_limits<double>::infinity()));
        QVERIFY(!Json::attempt([&] { return Json::number(std::numeric_limits<float>::quiet_NaN()); }));
        // The same object still takes a finite value after the refused ones.
        QVERIFY(write(1.5));
        QCOMPARE(object["x"].get<double>(), 1.5);
    }

    void serializesSortedAndPretty()
    {
        Json::Value doc = Json::Value::object();
        // Inserted first on purpose: alpha can come first in the text only if the keys are sorted.
        doc["zeta"] = 1;
        doc["alpha"] = Json::Value::array({1, 2});
        const QByteArray text = Json::serialize(doc);
        QVERIFY(text.indexOf("alpha") < text.indexOf("zeta"));
        QVERIFY(text.contains("\n  \"alpha\""));
        QVERIFY(text.endsWith('\n'));
    }

    // A disk that fills up mid-write: the file size limit makes write() fail even
    // for root, who ignores folder permissions. A small document fails only when
    // the buffered bytes are flushed, a large one already while writing.
    void failedWriteKeepsPreviousFile_data()
    {
        QTest::addColumn<int>("paddingBytes");
        QTest::newRow("fails on the final flush") << 4 * 1024;
        QTest::newRow("fails while writing") << 64 * 1024;
    }
    void failedWriteKeepsPreviousFile()
    {
        QFETCH(int, paddingBytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.json");
        Json::Value first = Json::Value::object();
        first["n"] = 1;
        QVERIFY(Json::writeFile(path, first));

        Json::Value second = Json::Value::object();
        second["n"] = 2;
        second["padding"] = std::string(std::size_t(paddingBytes), 'x');
        Expected<void> written;
        {
            // The limit of 1024 bytes is below both paddings, while the first document was written
            // before it applied. The block ends the limit before the checks read the file again;
            // the result is declared outside so that it outlives the block.
            FileSizeLimit limit(1024);
            written = Json::writeFile(path, second);
        }
        QVERIFY(!written);
        QVERIFY2(written.error().contains(path), qPrintable(written.error()));
        Expected<Json::Value> reread = Json::readFile(path);
        QVERIFY(reread);
        QCOMPARE((*reread)["n"].get<int>(), 1);
        // A failed write must not leave a partial file beside the document.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.json"});
    }

    // Files from outside: only a regular file, and only up to the limit. A FIFO
    // or a device would block the read or never end it.
    void readFileTakesOnlySmallRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // empty: the document is read
        QTest::newRow("file at the limit") << "limit" << "";
        QTest::newRow("one byte over the limit") << "over" << "is too large";
        QTest::newRow("link to a file") << "link" << "";
        QTest::newRow("folder") << "folder" << "is not a regular file";
        QTest::newRow("FIFO") << "fifo" << "is not a regular file";
        QTest::newRow("endless device") << "device" << "is not a regular file";
        QTest::newRow("missing") << "missing" << "Could not read";
    }

    void readFileTakesOnlySmallRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        constexpr qint64 limit = 1000;
        QTemporaryDir dir;
        // The text around the x's takes 7 bytes in front and 2 behind, so 990 x's make 999 bytes
        // and the next line adds one space to reach exactly 1000. Spaces after the document are
        // valid JSON, so the extra one in the "over" case can be refused for its size only.
        QByteArray document = "{\"a\": \"" + QByteArray(limit - 10, 'x') + "\"}";
        document.append(QByteArray(limit - document.size(), ' '));
        QString path = dir.filePath(QStringLiteral("doc.json"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(document);
            if (kind == QLatin1String("over"))
                file.write(" ");
        }
        // From here path is the name given to readFile, and the error has to contain that same
        // name.
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("link.json"))));
            path = dir.filePath(QStringLiteral("link.json"));
        } else if (kind == QLatin1String("folder")) {
            path = dir.path();
        } else if (kind == QLatin1String("fifo")) {
            path = dir.filePath(QStringLiteral("pipe.json"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("missing")) {
            path = dir.filePath(QStringLiteral("none.json"));
        }

        // Read on another thread, so that a call stuck on the FIFO or the device becomes a test
        // failure instead of a hang.
        std::future<Expected<Json::Value>> read =
            std::async(std::launch::async, [&] { return Json::readFile(path, limit); });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // The future of std::async waits for its thread when destroyed, so returning now would
            // hang on a blocked reader. Opening the FIFO for writing releases a reader waiting in
            // open(), and closing it gives that reader the end of the file. O_NONBLOCK makes the
            // open fail at once when nobody is reading, hence the repeated tries.
            while (read.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close(fd);
            QFAIL("the read did not end");
        }
        const Expected<Json::Value> result = read.get();
        if (error.isEmpty()) {
            QVERIFY2(result, qPrintable(result.error()));
            QCOMPARE((*result)["a"].get<std::string>().size(), std::size_t(limit - 10));
        } else {
            QVERIFY(!result);
            QVERIFY2(result.error().contains(error) && result.error().contains(path), qPrintable(result.error()));
        }
    }

    // Documents from outside nest at most 64 levels. A deeper one is refused
    // while it is parsed, before a copy, a print or a comparison of it could
    // recurse off the stack; the error says why and, for a file, which file.
    void nestingIsBounded_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("64 arrays") << test::nestedArrays(64) << true;
        QTest::newRow("65 arrays") << test::nestedArrays(65) << false;
        QTest::newRow("64 objects") << test::nestedObjects(64) << true;
        QTest::newRow("65 objects") << test::nestedObjects(65) << false;
        QTest::newRow("deep inside a record") << "{\"name\": \"x\", \"extra\": " + test::nestedArrays(70) + "}" << false;
        QTest::newRow("300,000 levels") << test::nestedArrays(300000) << false;
        // Both too deep and cut short, so the parser has two reasons to refuse it.
        QTest::newRow("300,000 levels, never closed") << QByteArray(300000, '[') << false;
    }
    void nestingIsBounded()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        const Expected<Json::Value> parsed = Json::parse(text);
        QCOMPARE(bool(parsed), read);
        if (read) {
            // What was read can be copied and printed.
            const Json::Value copy = *parsed;
            // Copying and printing both go down through every level, so the deepest accepted
            // document has to survive them.
            QVERIFY(!Json::serialize(copy).isEmpty());
            return;
        }
        // Only a text that ends with a closing bracket must get the depth message. For the
        // unclosed row any parse error will do.
        if (text.endsWith(']') || text.endsWith('}'))
            QVERIFY2(parsed.error().contains(QStringLiteral("more than 64 levels")), qPrintable(parsed.error()));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deep.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        // Closing flushes the buffered bytes; otherwise readFile could see a shorter document than
        // the one meant.
        file.close();
        const Expected<Json::Value> fromFile = Json::readFile(path);
        QVERIFY(!fromFile);
        QVERIFY2(fromFile.error().contains(path), qPrintable(fromFile.error()));
    }

    // A document is written only when readFile could take it back. Printing
    // indents every line by its depth, so a document far inside the size cap
    // can print far past it; one nested deeper than any reader takes is not
    // written either. Either way the previous file stays as it was.
    void writesOnlyWhatReadsBack_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("elements"); // in the innermost array
        QTest::addColumn<bool>("written");
        QTest::newRow("ordinary") << 3 << 10 << true;
        QTest::newRow("64 levels") << 64 << 10 << true;
        // 150,000 numbers 60 levels deep: 300 KB as compact text, 18 MB printed.
        QTest::newRow("printed past the cap") << 60 << 150000 << false;
        QTest::newRow("65 levels") << 65 << 1 << false;
    }
    void writesOnlyWhatReadsBack()
    {
        QFETCH(int, depth);
        QFETCH(int, elements);
        QFETCH(bool, written);
        Json::Value document = Json::Value::array();
        // This array is the innermost level, so the loop below starts at 1 and adds depth - 1
        // wrappers: depth 3 puts two arrays around ten zeros. At depth 60 each printed zero takes
        // 120 spaces, the digit, a comma and a line break, about 123 bytes, and 150,000 of them
        // make some 18 MB.
        for (int i = 0; i < elements; ++i)
            document.push_back(0);
        // array() is spelled out because bare braces around a single value may be taken as a copy
        // of it, which would add no level. Moving spares copying the whole document at each step.
        for (int level = 1; level < depth; ++level)
            document = Json::Value::array({std::move(document)});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.json"));
        // A small marker document that a refused write has to leave readable.
        QVERIFY(Json::writeFile(path, Json::Value::object({{"previous", true}})));
        const Expected<void> write = Json::writeFile(path, document);
        QCOMPARE(bool(write), written);
        // Read back in both cases: an accepted document must come back equal, a refused one must
        // leave the marker.
        const Expected<Json::Value> reread = Json::readFile(path);
        QVERIFY2(reread, qPrintable(reread.error()));
        if (written) {
            QVERIFY(*reread == document);
        } else {
            QVERIFY2(write.error().contains(path), qPrintable(write.error()));
            QVERIFY((*reread)["previous"] == true);
            // Hidden files are listed as well, so a leftover temporary file with a leading dot
            // would be noticed.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.json"});
        }
    }

    void parseReportsBadJson()
    {
        // The text stops where the value should begin, so this is an incomplete document, not a
        // wrong character.
        Expected<Json::Value> parsed = Json::parse("{\"a\": ");
        QVERIFY(!parsed);
        QVERIFY(parsed.error().startsWith("Invalid JSON"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
