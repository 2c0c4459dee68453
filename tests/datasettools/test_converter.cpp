/*
 * Runs the two exporters on real folders: one writes annotation files into the dataset, the other
 * puts card crops into an output folder split into Training and Validation. A test copies a
 * fixture or builds a small dataset in a temporary folder, lists its manifests, hands both to
 * run() with the options, and compares the returned status and the files on disk with what is
 * expected. Failure comes back as status text starting with “Failed: ”, so the tests read that
 * text. The rules behind an export, such as pixel boxes, crop rectangles, folder names and the
 * split by hash, are also tested by direct calls.
 */
#include "DatasetToolsFixtures.h"
#include "annotator/AnnotatorFixtures.h"
#include "support/FileSizeLimit.h"

#include "datasettools/CreateMLAnnotationFile.h"
#include "datasettools/DatasetFiles.h"
#include "datasettools/converter/ClassifierExport.h"
#include "datasettools/converter/DetectionExport.h"

#include "annotator/files/ManifestFolder.h"
#include "support/LargePictureDataset.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The fixture's input in a temporary folder, with its manifests listed.
struct Dataset {
    // Removes the copy when the object goes, so a Dataset has to live as long as anything reads
    // its folder.
    QTemporaryDir dir;
    QString folder;
    QStringList manifests;

    explicit Dataset(const QString &fixture)
    {
        folder = dir.filePath(QStringLiteral("dataset"));
        copyTree(fixtureFolder(fixture) + QStringLiteral("/input"), folder);
        // Listed once, after the copy. Manifests written later are not in this list, and the
        // exporters are given the list as it stands here.
        manifests = ManifestFolder::listManifests(folder);
    }
};

QString expectedText(const QString &fixture, const QString &name, const QString &folder)
{
    // The golden text holds “<dataset>” where the status names the folder, since the temporary
    // path differs from run to run. One final newline is dropped because the stored file ends with
    // one and the compared text does not.
    QString text = readText(fixtureFolder(fixture) + QStringLiteral("/expected/") + name);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.replace(QStringLiteral("<dataset>"), folder);
}

// The peak resident memory, in MiB, of a child process that runs `work`: the
// test process's own peak says nothing once anything before grew it.
double peakMemoryOfChild(const std::function<void()> &work)
{
    // The child starts as a copy of this process, so `work` can use what the caller prepared, and
    // what it allocates is gone when it ends.
    const pid_t child = ::fork();
    if (child == 0) {
        // _exit leaves at once, without destructors or exit handlers. A plain exit would run the
        // test program's own clean-up a second time in the child and could print its buffered
        // output twice.
        work();
        ::_exit(0);
    }
    int status = 0;
    rusage usage {};
    // wait4 gives the usage of this one child. A failed fork, a crash or a non-zero exit code all
    // give -1, which no real peak can be, so callers test for a value above zero.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

class TestConverter : public QObject {
    Q_OBJECT

private slots:
    void detectionExportMatchesItsGoldenFolder_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("playerZones");
        QTest::addColumn<bool>("boardCards");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("players, zones and boards") << "detection-basic" << true << true
                                                   << QStringList{"cards.json", "player_zones.json", "board_cards.json"};
        QTest::newRow("no manifests") << "detection-empty" << true << true
                                      << QStringList{"cards.json", "player_zones.json", "board_cards.json"};
        QTest::newRow("zones and boards switched off") << "detection-switched-off" << false << false
                                                       << QStringList{"cards.json"};
        // With a plain file where the folder should be, nothing is written, so the status text is
        // what shows how the export ended.
        QTest::newRow("a file named annotations") << "detection-annotations-file" << true << true << QStringList{};
    }

    void detectionExportMatchesItsGoldenFolder()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, playerZones);
        QFETCH(bool, boardCards);
        QFETCH(QStringList, written);
        // The switched-off case shares the input of detection-basic and differs only in the two
        // flags and in its expected files.
        const QString source = fixture == QLatin1String("detection-switched-off") ? QStringLiteral("detection-basic") : fixture;
        Dataset dataset(source);
        // Taken before the run, so that the difference afterwards shows each file the export
        // added, expected or not.
        const QStringList before = filesBelow(dataset.folder);
        ToolProgress progress;
        const QString status = DetectionExport::run({dataset.folder, dataset.manifests, playerZones, boardCards}, progress);
        QCOMPARE(status, expectedText(fixture, QStringLiteral("status.txt"), dataset.folder));

        QStringList added;
        for (const QString &file : filesBelow(dataset.folder)) {
            if (!before.contains(file))
                added << file;
        }
        QStringList expectedFiles;
        for (const QString &name : written)
            expectedFiles << QStringLiteral("annotations/") + name;
        // The rows list the names in another order than the folder listing gives: sorted,
        // board_cards.json comes before cards.json.
        expectedFiles.sort();
        QCOMPARE(added, expectedFiles);
        for (const QString &name : written) {
            const QString path = dataset.folder + QStringLiteral("/annotations/") + name;
            const Json::Value actual = readJson(path);
            const Json::Value expected = readJson(fixtureFolder(fixture) + QStringLiteral("/expected/annotations/") + name);
            // A null expected value is ruled out first, since two null values would compare equal
            // and the test would pass without comparing anything.
            QVERIFY2(!expected.is_null() && actual == expected, actual.dump(1).c_str());
            // Readers of the format take back what was written.
            QVERIFY(CreateMLAnnotationFile::read(path));
        }
    }

    void boxesArePixelsOfTheImage_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QList<double>>("expected"); // x, y, width, height; empty: no box
        // Times a picture width of 200 this overflows to infinity, which has to give no box and
        // not a broken number in the file.
        const double huge = std::numeric_limits<double>::max();
        // x and y are the middle of the box, not its corner: (0.6 + 0.25 / 2) × 301 = 218.225 and
        // (0.1 + 0.8 / 2) × 120 = 60. Nothing is rounded to whole pixels.
        QTest::newRow("fractions stay") << Rect{0.6, 0.1, 0.25, 0.8} << QSizeF(301, 120)
                                        << QList<double>{218.225, 60, 75.25, 96};
        // A width of -0.1 from 0.9 spans 0.8 to 0.9, so the middle is 0.85 × 200 = 170 and the
        // width comes out as a positive 20.
        QTest::newRow("negative size counts from the other edge")
            << Rect{0.9, 0.5, -0.1, -0.5} << QSizeF(200, 100) << QList<double>{170, 25, 20, 50};
        // The middle may lie outside the picture: (0.9 + 0.15) × 100 = 105 for a picture 100
        // pixels wide.
        QTest::newRow("past the picture, not clamped") << Rect{0.9, -0.2, 0.3, 0.4} << QSizeF(100, 100)
                                                      << QList<double>{105, 0, 30, 40};
        QTest::newRow("beyond any number") << Rect{0.1, 0.1, huge, 0.5} << QSizeF(200, 100) << QList<double>{};
        QTest::newRow("not a number") << Rect{std::nan(""), 0.1, 0.2, 0.5} << QSizeF(200, 100) << QList<double>{};
    }

    void boxesArePixelsOfTheImage()
    {
        QFETCH(Rect, rect);
        QFETCH(QSizeF, size);
        QFETCH(QList<double>, expected);
        const auto annotation = DetectionExport::box(QStringLiteral("card"), rect, size);
        QCOMPARE(annotation.has_value(), !expected.isEmpty());
        if (!annotation)
            return;
        const auto &c = annotation->coordinates;
        const QList<double> actual{c.x, c.y, c.width, c.height};
        // For doubles QCOMPARE allows a tiny relative difference, so the rounding of the fractions
        // does not fail a row.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(actual[i], expected[i]);
    }

    void annotationFilesAreReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        // Unknown keys are passed over, and whole and fractional numbers are both taken as
        // coordinates.
        QTest::newRow("whole") << QByteArray(R"([{"annotations": [{"coordinates": {"height": 1, "width": 2, "x": 3.5, "y": 4},
                                                  "label": "pot"}], "image": "b.png", "extra": 1}])")
                               << true;
        QTest::newRow("empty") << QByteArray("[]") << true;
        // One bad annotation makes the whole file invalid; it is not skipped to save the rest.
        QTest::newRow("no coordinates") << QByteArray(R"([{"annotations": [{"label": "pot"}], "image": "b.png"}])") << false;
        QTest::newRow("a coordinate missing")
            << QByteArray(R"([{"annotations": [{"coordinates": {"height": 1, "width": 2, "x": 3}, "label": "pot"}],
                               "image": "b.png"}])")
            << false;
        QTest::newRow("text for a number")
            << QByteArray(R"([{"annotations": [{"coordinates": {"height": 1, "width": 2, "x": "3", "y": 4},
                                                "label": "pot"}], "image": "b.png"}])")
            << false;
        QTest::newRow("not an array") << QByteArray(R"({"image": "b.png", "annotations": []})") << false;
    }

    void annotationFilesAreReadStrictly()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("board_cards.json"));
        // Written through the project's own writer and checked, so a row that expects an invalid
        // file cannot pass merely because no file was there.
        QVERIFY(DatasetFiles::writeFile(path, json));
        QCOMPARE(CreateMLAnnotationFile::read(path).hasValue(), valid);
    }

    void classifierExportMatchesItsGoldenFolder_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("onlyTrain");
        QTest::newRow("labels, crops, sizes and duplicates") << "classifier-basic" << false;
        QTest::newRow("only train makes no Validation") << "classifier-only-train" << true;
    }

    void classifierExportMatchesItsGoldenFolder()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, onlyTrain);
        Dataset dataset(fixture);
        ClassifierExport::Options options;
        options.datasetFolder = dataset.folder;
        options.manifests = dataset.manifests;
        options.onlyTrain = onlyTrain;
        ToolProgress progress;
        const QString status = ClassifierExport::run(options, progress);
        QCOMPARE(status, expectedText(fixture, QStringLiteral("status.txt"), dataset.folder));
        // The names of the crops include their label folder and part of a hash, so comparing the
        // listing also checks labels, split and hashed content.
        QCOMPARE(filesBelow(dataset.folder + QStringLiteral("/CardsDataset")).join(QLatin1Char('\n')),
                 expectedText(fixture, QStringLiteral("files.txt"), dataset.folder));
        // Checked as a folder of its own, since an empty Validation folder would not appear in a
        // list of files.
        QCOMPARE(QFileInfo(dataset.folder + QStringLiteral("/CardsDataset/Validation")).isDir(), !onlyTrain);
        // Nothing is left beside the output but the output.
        QCOMPARE(QDir(dataset.folder).entryList({QStringLiteral(".CardsDataset*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void savedCropsAreCopiedAsTheyAre()
    {
        Dataset dataset(QStringLiteral("classifier-basic"));
        ClassifierExport::Options options;
        options.datasetFolder = dataset.folder;
        options.manifests = dataset.manifests;
        ToolProgress progress;
        ClassifierExport::run(options, progress);
        const QImage source(dataset.folder + QStringLiteral("/CardsCrops/Board/12-34-56/b0.png"));
        QFile savedCrop(dataset.folder + QStringLiteral("/CardsCrops/Board/12-34-56/b0.png"));
        QVERIFY(savedCrop.open(QIODevice::ReadOnly));
        // The hash is taken over the file's bytes as stored, not over decoded pixels, and its
        // first eight digits are part of the exported name.
        const QString hash = DatasetFiles::sha256Hex(savedCrop.readAll());
        QStringList written;
        for (const QString &file : filesBelow(dataset.folder + QStringLiteral("/CardsDataset"))) {
            // Only the end of the path is compared, because the split decides whether the crop
            // lies in Training or in Validation. Exactly one match is expected, so it may not be
            // in both.
            if (file.endsWith(QStringLiteral("/Ah/b_12-34-56_0_") + hash.left(8) + QStringLiteral(".png")))
                written << file;
        }
        QCOMPARE(written.size(), 1);
        const QImage copy(dataset.folder + QStringLiteral("/CardsDataset/") + written.first());
        // Both sides are brought to one pixel format first, so the comparison is about the colours
        // and not about how each file stores them.
        QCOMPARE(copy.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
    }

    void cropsThatCannotBeWrittenAreNotCounted()
    {
        Dataset dataset(QStringLiteral("classifier-only-train"));
        ClassifierExport::Options options;
        options.datasetFolder = dataset.folder;
        options.manifests = dataset.manifests;
        options.onlyTrain = true;
        ToolProgress progress;
        // Folders can be made, but no file can grow past one byte: no crop lands.
        const FileSizeLimit limit(1);
        // The run still ends with “Done”: both candidates move to writeFailed, and no class is
        // listed because none received a file.
        QCOMPARE(ClassifierExport::run(options, progress),
                 QStringLiteral("Done: total candidates=2, written Train=0, Val=0, classes=[]\n"
                                "Skipped: invalidLabel=0, tooSmall=0, noImage=0, duplicate=0, writeFailed=2\n"
                                "Output: CardsDataset/Training"));
    }

    // Nothing is read or written through a link: an output folder that is a
    // link, or holds one, is refused by name; a picture that is a link is not
    // the dataset's and gives neither boxes nor crops. What lies outside the
    // dataset is left exactly as it was.
    void linksAreNotFollowed_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("link");   // inside the dataset, to the outside folder or its picture
        QTest::addColumn<QString>("tool"); // "detection" or "classifier"
        QTest::addColumn<QString>("status"); // the start of the status text
        QTest::newRow("annotations folder") << "detection-basic" << "annotations" << "detection" << "Failed: ";
        QTest::newRow("output folder") << "classifier-basic" << "CardsDataset" << "classifier" << "Failed: ";
        QTest::newRow("Training in the output folder")
            << "classifier-basic" << "CardsDataset/Training" << "classifier" << "Failed: ";
        QTest::newRow("a player picture") << "detection-basic" << "player1_12-30-05.png" << "detection" << "Done: ";
        QTest::newRow("the board picture") << "classifier-basic" << "board_12-34-56.png" << "classifier" << "Done: ";
    }
    void linksAreNotFollowed()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, link);
        QFETCH(QString, tool);
        QFETCH(QString, status);
        Dataset dataset(fixture);
        QTemporaryDir outside;
        // A picture no crop or box of the dataset may come from: another size, another colour.
        {
            QImage magenta(QSize(999, 777), QImage::Format_RGB32);
            magenta.fill(Qt::magenta);
            QVERIFY(magenta.save(outside.filePath(QStringLiteral("picture.png"))));
        }
        // Bears a name the detection export writes, so writing through a linked annotations folder
        // would replace this file and change its hash below.
        QVERIFY(DatasetFiles::writeFile(outside.filePath(QStringLiteral("cards.json")), "[]\n"));
        const QString inside = dataset.folder + QLatin1Char('/') + link;
        // The link needs a free name, so the fixture's own picture of that name goes first. Where
        // nothing is there, the call does nothing.
        QFile::remove(inside);
        // Needed for CardsDataset/Training, whose parent folder does not exist yet.
        QDir().mkpath(QFileInfo(inside).absolutePath());
        const bool picture = link.endsWith(QStringLiteral(".png"));
        QVERIFY(QFile::link(picture ? outside.filePath(QStringLiteral("picture.png")) : outside.path(), inside));
        // Each entry is a file's name with the hash of its content, so an added, removed, renamed
        // or changed file outside shows up in the comparison.
        const auto contents = [&] {
            QStringList files;
            for (const QString &file : filesBelow(outside.path())) {
                QFile in(outside.filePath(file));
                files << file + QLatin1Char(' ')
                             + (in.open(QIODevice::ReadOnly) ? DatasetFiles::sha256Hex(in.readAll()) : QString());
            }
            return files;
        };
        const QStringList before = contents();

        ToolProgress progress;
        QString done;
        if (tool == QLatin1String("detection")) {
            done = DetectionExport::run({dataset.folder, dataset.manifests, true, true}, progress);
        } else {
            ClassifierExport::Options options;
            options.datasetFolder = dataset.folder;
            options.manifests = dataset.manifests;
            // Saved crops are separate files that would still be exported. With them off, a crop
            // showing the linked picture could come only from following the link.
            options.useSavedCrops = false; // every crop is cut from its picture
            done = ClassifierExport::run(options, progress);
        }
        QVERIFY2(done.startsWith(status), qPrintable(done));
        if (status == QLatin1String("Failed: "))
            QVERIFY2(done.contains(QStringLiteral("symbolic link")), qPrintable(done));
        QCOMPARE(contents(), before);
        // The folder cases end here: their export was refused, and the checks below are about what
        // a picture contributes.
        if (!picture)
            return;
        // The linked picture gave nothing: no box names it, no crop shows it.
        for (const QString &file : filesBelow(dataset.folder + QStringLiteral("/annotations")))
            QVERIFY2(!readText(dataset.folder + QStringLiteral("/annotations/") + file).contains(link), qPrintable(file));
        for (const QString &file : filesBelow(dataset.folder + QStringLiteral("/CardsDataset"))) {
            const QImage crop(dataset.folder + QStringLiteral("/CardsDataset/") + file);
            // The outside picture is magenta all over, so any crop cut from it would be magenta at
            // its centre, wherever it was cut.
            QVERIFY2(crop.pixelColor(crop.width() / 2, crop.height() / 2) != QColor(Qt::magenta), qPrintable(file));
        }
    }

    // The export decodes one region picture at a time: its peak memory over a
    // snapshot with sixteen seat pictures is that over a snapshot with one.
    // Holding them all, sixteen 5600 × 5600 pictures of 120 KB each on disk took
    // 2 GB (bench/datasettools_bench measures that case); here smaller pictures
    // keep the test quick.
    void exportMemoryDoesNotGrowWithThePictures()
    {
        constexpr int side = 2400; // 22 MiB decoded
        const auto peakFor = [&](int pictures) {
            QTemporaryDir dir;
            // Written, like the manifest list, by the parent before the fork, so that this work is
            // not done inside the measured child.
            writeLargePictureDataset(dir.path(), pictures, side);
            ClassifierExport::Options options;
            options.datasetFolder = dir.path();
            options.manifests = ManifestFolder::listManifests(dir.path());
            // Keeps the comparison about decoding: crops with equal content are not dropped as
            // duplicates.
            options.deduplicateByHash = false;
            // Two candidates are expected for each seat picture, so sixteen pictures give 32. This
            // shows that the export went through all of them and did not use little memory by
            // skipping some.
            const QString done = QStringLiteral("Done: total candidates=%1, written Train=").arg(2 * pictures);
            return peakMemoryOfChild([&] {
                ToolProgress progress;
                // The child cannot report a failed check to the test, so it says so by its exit
                // code, which turns the peak into -1.
                if (!ClassifierExport::run(options, progress).startsWith(done))
                    ::_exit(2);
            });
        };
        const double one = peakFor(1);
        const double sixteen = peakFor(16);
        QVERIFY2(one > 0 && sixteen > 0, "the export did not finish");
        const double picture = side * side * 4.0 / (1024 * 1024);
        // Half a decoded picture, about 11 MiB, is room for ordinary variation. Even one more
        // picture held at the peak would take 22 MiB and fail.
        double allowance = picture / 2;
        // AddressSanitizer keeps freed blocks back (quarantine_size_mb in
        // tools/asan-options), so freed pictures stay resident up to that much;
        // sixteen pictures held at once would still be some 330 MiB more.
#if defined(__SANITIZE_ADDRESS__)
        allowance += 64;
#endif
        QVERIFY2(sixteen - one < allowance,
                 qPrintable(QStringLiteral("peak %1 MiB with one picture, %2 MiB with sixteen").arg(one).arg(sixteen)));
    }

    // An export never adds to an earlier one: a second export into a folder
    // that holds files is refused whatever changed (a new seed or ratio would
    // otherwise put one crop in both splits), and leaves it as it was. An
    // empty folder is taken.
    void anExportNeverAddsToAnEarlierOne_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("onlyTrain");
        QTest::newRow("the same settings") << 42 << 0.8 << false;
        QTest::newRow("another seed") << 7 << 0.8 << false;
        QTest::newRow("another ratio") << 42 << 0.5 << false;
        QTest::newRow("only train") << 42 << 0.8 << true;
    }
    void anExportNeverAddsToAnEarlierOne()
    {
        QFETCH(int, seed);
        QFETCH(double, ratio);
        QFETCH(bool, onlyTrain);
        Dataset dataset(QStringLiteral("classifier-basic"));
        // Made empty beforehand, so the first export also shows that an existing empty folder is
        // accepted.
        QVERIFY(QDir().mkpath(dataset.folder + QStringLiteral("/CardsDataset")));
        ClassifierExport::Options options;
        options.datasetFolder = dataset.folder;
        options.manifests = dataset.manifests;
        ToolProgress progress;
        // Runs with the options' default seed and ratio. The row's values are set only for the
        // second run.
        QVERIFY(ClassifierExport::run(options, progress).startsWith(QStringLiteral("Done: ")));
        const QString output = dataset.folder + QStringLiteral("/CardsDataset");
        const QStringList first = filesBelow(output);
        QVERIFY(!first.isEmpty());
        QByteArray bytes;
        for (const QString &file : first)
            bytes += readText(output + QLatin1Char('/') + file).toUtf8();
        options.splitSeed = seed;
        options.trainRatio = ratio;
        options.onlyTrain = onlyTrain;
        const QString status = ClassifierExport::run(options, progress);
        QVERIFY2(status.startsWith(QStringLiteral("Failed: “CardsDataset” already exists and is not empty.")),
                 qPrintable(status));
        // The list shows that no file came or went; the joined contents below show that none of
        // the listed ones was rewritten with something else.
        QCOMPARE(filesBelow(output), first);
        QByteArray after;
        for (const QString &file : first)
            after += readText(output + QLatin1Char('/') + file).toUtf8();
        QCOMPARE(after, bytes);
        QCOMPARE(QDir(dataset.folder).entryList({QStringLiteral(".CardsDataset*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // Cards cut from a 1-bit picture at x positions that are no multiple of 8:
    // three exports write the same files with the same bytes.
    void oneBitPicturesExportTheSameBytesEveryRun()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("dataset"));
        // Format_Mono packs eight pixels into a byte, so a crop that starts inside a byte has to
        // shift bits, and the unused bits at the end of a row have to come out the same each time.
        QImage board(203, 61, QImage::Format_Mono);
        board.fill(0);
        // Sets one pixel in five along a row and moves the pattern by one from row to row: x = 0,
        // 5, 10 in the first, x = 1, 6, 11 in the second. A crop shifted by a single pixel would
        // therefore look different.
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x)
                board.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 ? 1 : 0);
        QDir().mkpath(folder);
        QVERIFY(board.save(folder + QStringLiteral("/board_09-00-00.png"), "PNG"));
        Json::Value manifest = manifestJson(0);
        Json::Value rects = Json::Value::array();
        Json::Value labels = Json::Value::array();
        const char *names[] = {"Ah", "Kd", "Qs", "Jc", "Th"};
        for (int i = 0; i < 5; ++i) {
            // The pixel values are divided by the picture's 203 × 61, as manifests hold fractions.
            // Left edges are 3, 40, 77, 114 and 151, and sizes run from 21 × 40 to 25 × 40, so the
            // crops all differ in width and none is a duplicate of another.
            rects.push_back({{(3.0 + 37 * i) / 203.0, 5.0 / 61.0}, {(21.0 + i) / 203.0, 40.0 / 61.0}});
            labels.push_back(names[i]);
        }
        manifest["table"]["boardCardsRects"] = rects;
        manifest["table"]["boardCardsLabels"] = labels;
        // The manifest and the board picture carry the same time in their names, 09-00-00.
        writeManifest(folder, QStringLiteral("09-00-00"), manifest);

        QStringList names3;
        QList<QByteArray> contents;
        for (int run = 0; run < 3; ++run) {
            ClassifierExport::Options options;
            options.datasetFolder = folder;
            options.manifests = ManifestFolder::listManifests(folder);
            // A folder for each run, since an export into one that already holds files is refused.
            options.outputFolderName = QStringLiteral("Run%1").arg(run);
            // The crops are 21 to 25 pixels wide, so this minimum lets all five through.
            options.minCropWidth = 8;
            ToolProgress progress;
            const QString status = ClassifierExport::run(options, progress);
            QVERIFY2(status.startsWith(QStringLiteral("Done: total candidates=5, written Train=")), qPrintable(status));
            const QString output = folder + QLatin1Char('/') + options.outputFolderName;
            const QStringList files = filesBelow(output);
            QCOMPARE(files.size(), 5);
            QByteArray all;
            for (const QString &name : files) {
                QFile crop(output + QLatin1Char('/') + name);
                QVERIFY(crop.open(QIODevice::ReadOnly));
                // Name and content together, in listing order, so one comparison of the runs
                // covers both.
                all += name.toUtf8() + crop.readAll();
            }
            names3 << files.join(QLatin1Char('|'));
            contents << all;
        }
        QCOMPARE(names3[1], names3[0]);
        QCOMPARE(names3[2], names3[0]);
        QVERIFY(contents[1] == contents[0]);
        QVERIFY(contents[2] == contents[0]);
    }

    void outputFolderNameIsOneFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "CardsDataset" << true;
        // Outer spaces do not make a name invalid. What is refused is a name that is empty, means
        // the folder itself or its parent, or contains a slash.
        QTest::newRow("with spaces") << " My set " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("a path") << "../elsewhere" << false;
        QTest::newRow("nested") << "a/b" << false;
        QTest::newRow("absolute") << "/tmp/x" << false;
    }

    void outputFolderNameIsOneFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(ClassifierExport::isFolderName(name), accepted);
        if (accepted)
            return;
        QTemporaryDir dir;
        ClassifierExport::Options options;
        // This folder is never created: a refused name has to fail before anything is written.
        options.datasetFolder = dir.filePath(QStringLiteral("dataset"));
        options.outputFolderName = name;
        ToolProgress progress;
        QVERIFY(ClassifierExport::run(options, progress).startsWith(QStringLiteral("Failed: ")));
        QCOMPARE(filesBelow(dir.path()), QStringList());
        // This is where “../elsewhere” would lead from the dataset folder. It is looked for by
        // itself because an empty folder would not appear in the list of files.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
    }

    void cropRectangles_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<QRect>("expected");
        // The rows are worked out for the 200 × 100 picture used below: 0.1 × 200 = 20 and 0.2 ×
        // 200 = 40 across, 0.1 × 100 = 10 and 0.5 × 100 = 50 down.
        QTest::newRow("whole pixels") << Rect{0.1, 0.1, 0.2, 0.5} << QRect(20, 10, 40, 50);
        // Left and top round down, right and bottom round up: 20.5 to 60.5 becomes 20 to 61, a
        // width of 41, so no partly covered pixel is lost.
        QTest::newRow("widened to whole pixels") << Rect{0.1025, 0.105, 0.2, 0.5} << QRect(20, 10, 41, 51);
        QTest::newRow("negative size") << Rect{0.375, 0.75, -0.25, -0.5} << QRect(25, 25, 50, 50);
        // Runs from 180 to 240 and is cut at the picture's width of 200, which leaves 20 pixels.
        QTest::newRow("clipped at the edge") << Rect{0.9, 0.5, 0.3, 0.8} << QRect(180, 50, 20, 50);
        QTest::newRow("wholly outside") << Rect{1.5, 0.1, 0.1, 0.5} << QRect();
        // Far beyond what an int can hold, yet it covers the picture and has to give all of it, so
        // the clipping must come before the conversion to int.
        QTest::newRow("huge") << Rect{-1e300, -1e300, 1e301, 1e301} << QRect(0, 0, 200, 100);
        QTest::newRow("not finite") << Rect{0.1, std::numeric_limits<double>::infinity(), 0.2, 0.5} << QRect();
    }

    void cropRectangles()
    {
        QFETCH(Rect, rect);
        QFETCH(QRect, expected);
        QCOMPARE(ClassifierExport::cropRect(rect, QSize(200, 100)), expected);
    }

    void splitIsFixedBySeedAndFollowsTheRatio()
    {
        int training = 0;
        int changedBySeed = 0;
        for (int i = 0; i < 10000; ++i) {
            // Hashes of the numbers 0 to 9999 serve as keys: spread like real crop hashes, and the
            // same in each run, so the counts below do not vary by chance.
            const QString key = DatasetFiles::sha256Hex(QByteArray::number(i));
            const QString split = ClassifierExport::splitForHash(key, 42, 0.8);
            QVERIFY(split == QLatin1String("Training") || split == QLatin1String("Validation"));
            training += split == QLatin1String("Training") ? 1 : 0;
            // The same key and seed give the same split, run after run.
            QCOMPARE(ClassifierExport::splitForHash(key, 42, 0.8), split);
            changedBySeed += ClassifierExport::splitForHash(key, 7, 0.8) != split ? 1 : 0;
        }
        // With 10000 keys and a ratio of 0.8 the count would vary by about 40 around 8000 if it
        // were random, so 150 is a wide margin that still catches a wrong ratio.
        QVERIFY2(std::abs(training - 8000) <= 150, qPrintable(QString::number(training)));
        // Two independent splits at 0.8 would differ for about 2 × 0.8 × 0.2 = 32 % of the keys,
        // some 3200. More than 1000 is enough to show that the seed matters.
        QVERIFY2(changedBySeed > 1000, qPrintable(QString::number(changedBySeed)));
        // At a ratio of 1.0 nothing is left for Validation, and a key that is no hash is accepted
        // as well.
        QCOMPARE(ClassifierExport::splitForHash(QStringLiteral("x"), 42, 1.0), QStringLiteral("Training"));
    }
};

QTEST_GUILESS_MAIN(TestConverter)
#include "test_converter.moc"
