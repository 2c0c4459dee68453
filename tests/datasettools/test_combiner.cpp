/*
 * Checks the merging of two dataset folders into one, for detector and for classifier datasets.
 * Most merge tests copy a fixture into a temporary workspace, run DetectorMerge or ClassifierMerge
 * directly and compare the status text and the files with golden ones. The remaining tests go
 * through CombinerViewModel, which decides whether a result folder is acceptable, runs the merge
 * in the background and turns errors into status texts. Several tests also list the files before
 * and after, to show that a merge or a refusal leaves everything outside its result alone.
 */
#include "DatasetToolsFixtures.h"

#include "datasettools/DatasetFiles.h"
#include "datasettools/combiner/ClassifierMerge.h"
#include "datasettools/combiner/CombinerViewModel.h"
#include "datasettools/combiner/DetectorMerge.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A private copy of a fixture's input folder, so a merge can write and a test can delete without
// touching the fixture itself. The copy goes with the temporary folder when the Workspace is
// destroyed.
struct Workspace {
    QTemporaryDir dir;
    QString root;

    explicit Workspace(const QString &fixture)
    {
        root = dir.filePath(QStringLiteral("work"));
        copyTree(fixtureFolder(fixture) + QStringLiteral("/input"), root);
    }
    // Only joins the text; the path need not exist, and tests use it for results still to be made
    // as well.
    QString path(const QString &relative) const { return root + QLatin1Char('/') + relative; }
};

// Drops one final line break, which a text file usually ends with but a status text or a joined
// file list does not. Further empty lines stay and would make the comparison fail.
QString expectedText(const QString &fixture, const QString &name)
{
    QString text = readText(fixtureFolder(fixture) + QLatin1Char('/') + name);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Keeps the order, so the first relative path stays input A and the second input B. The same path
// may come twice.
QStringList resolved(const Workspace &work, const QStringList &relative)
{
    QStringList out;
    for (const QString &path : relative)
        out << work.path(path);
    return out;
}

// Every file and folder below the root, folders ending in "/", sorted.
QStringList entriesBelow(const QString &root)
{
    QStringList entries;
    // Hidden and system entries are asked for too, so a leftover temporary file with a leading dot
    // is noticed. Links are listed but not entered, because following them is a separate iterator
    // flag.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    // The iterator promises no order, and two listings are compared as whole lists.
    entries.sort();
    return entries;
}

} // namespace

class TestCombiner : public QObject {
    Q_OBJECT

private slots:
    // The second input of the first row lies one folder deeper, so its parent is a folder of its
    // own and not the one it would share with A.
    void detectorMergeMatchesItsGoldenFolder_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("inputs");
        QTest::newRow("names, clashes and dropped entries") << "combiner-detector" << QStringList{"A", "Bparent/B"};
        QTest::newRow("no annotations anywhere") << "combiner-detector-empty" << QStringList{"A", "B"};
    }

    // The merge is compared in three ways: its status text, the list of files and the parsed
    // annotations. Comparing parsed JSON leaves spacing and the order of object keys out of it.
    void detectorMergeMatchesItsGoldenFolder()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, inputs);
        Workspace work(fixture);
        const QStringList before = filesBelow(work.root);
        const QString result = work.path(QStringLiteral("out/Merged"));
        // DetectorMerge is called without the view model here, so the test prepares the result
        // folder itself.
        QVERIFY(DatasetFiles::ensureFolder(result));
        ToolProgress progress;
        const Expected<QString> status =
            DetectorMerge::run(resolved(work, inputs), result, QStringLiteral("board_cards.json"), progress);
        QVERIFY2(status, qPrintable(status.error()));
        QCOMPARE(*status, expectedText(fixture, QStringLiteral("expected/status.txt")));
        QCOMPARE(filesBelow(result).join(QLatin1Char('\n')), expectedText(fixture, QStringLiteral("expected/files.txt")));
        const Json::Value actual = readJson(result + QStringLiteral("/annotations/board_cards.json"));
        const Json::Value expected =
            readJson(fixtureFolder(fixture) + QStringLiteral("/expected/annotations/board_cards.json"));
        // The null check keeps a golden file that reads as null from matching an equally null
        // result.
        QVERIFY2(!expected.is_null() && actual == expected, actual.dump(1).c_str());
        // Nothing was written outside the result folder.
        for (const QString &file : filesBelow(work.root)) {
            // Finds files that were added elsewhere, since each file outside the result must
            // already have been in the first listing.
            if (!file.startsWith(QStringLiteral("out/Merged/")))
                QVERIFY2(before.contains(file), qPrintable(file));
        }
    }

    // Read together, the rows fix the whole search order: the input's annotations folder, the
    // input itself, the parent's annotations folder, the parent, and last the input's images
    // folder. Each row but the last two also places the file further down the order, so the
    // earlier place has to win.
    void annotationFileIsLookedForNearTheInput_data()
    {
        QTest::addColumn<QStringList>("present"); // relative to the workspace, in which "set/root" is the input
        QTest::addColumn<QString>("found");
        const QString file = QStringLiteral("board_cards.json");
        QTest::newRow("annotations folder first") << QStringList{"set/root/annotations/f", "set/root/f", "set/f"}
                                                  << "set/root/annotations/f";
        QTest::newRow("beside the images") << QStringList{"set/root/f", "set/annotations/f"} << "set/root/f";
        QTest::newRow("the parent's annotations folder") << QStringList{"set/annotations/f", "set/f"}
                                                         << "set/annotations/f";
        QTest::newRow("the parent") << QStringList{"set/f", "set/root/images/f"} << "set/f";
        QTest::newRow("an images folder") << QStringList{"set/root/images/f"} << "set/root/images/f";
        QTest::newRow("nowhere") << QStringList{"elsewhere/f"} << "";
    }

    // The short "f" of the rows is replaced by the real file name, both in the files created and
    // in the expected path.
    void annotationFileIsLookedForNearTheInput()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        QTemporaryDir dir;
        // Created in every row, because the input folder must exist even when the annotations lie
        // only beside it or nowhere near.
        QDir().mkpath(dir.filePath(QStringLiteral("set/root")));
        for (const QString &path : present) {
            QString real = path;
            // Turns "set/root/annotations/f" into "set/root/annotations/board_cards.json". It
            // replaces every "/f", so a new row must not use a folder whose name starts with f
            // below another one.
            real.replace(QStringLiteral("/f"), QStringLiteral("/board_cards.json"));
            QDir().mkpath(QFileInfo(dir.filePath(real)).absolutePath());
            QVERIFY(DatasetFiles::writeFile(dir.filePath(real), "[]"));
        }
        const auto located = DetectorMerge::locateAnnotationFile(dir.filePath(QStringLiteral("set/root")),
                                                                 QStringLiteral("board_cards.json"));
        QString expected = found;
        expected.replace(QStringLiteral("/f"), QStringLiteral("/board_cards.json"));
        // A search without a result is compared as an empty string, which is what the "nowhere"
        // row expects.
        QCOMPARE(located ? QDir(dir.path()).relativeFilePath(*located) : QString(), expected);
    }

    // The last column names a golden folder inside the fixture, so rows can share an input and
    // differ in the outcome.
    void classifierMergeMatchesItsGoldenFolder_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("deduplicate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de-duplicated across inputs and splits")
            << "combiner-classifier" << QStringList{"A", "B"} << true << "expected-dedup";
        // Without de-duplication too, a Validation picture that is in Training stays out.
        QTest::newRow("every file copied, none in both splits")
            << "combiner-classifier" << QStringList{"A", "B"} << false << "expected-all";
        // The same folder as both inputs has its own golden list, as the copies come from
        // identical files with identical names.
        QTest::newRow("one folder chosen twice") << "combiner-classifier" << QStringList{"A", "A"} << false
                                                 << "expected-same";
        // Choosing the split folder instead of the dataset above it must lead to the same result
        // as the first row, hence the shared golden folder.
        QTest::newRow("the Training folder itself") << "combiner-classifier" << QStringList{"A/Training", "B"} << true
                                                    << "expected-dedup";
    }

    // Compares names and status only; the contents of the copied pictures are not read.
    void classifierMergeMatchesItsGoldenFolder()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, inputs);
        QFETCH(bool, deduplicate);
        QFETCH(QString, expected);
        Workspace work(fixture);
        const QString result = work.path(QStringLiteral("out/Merged"));
        QVERIFY(DatasetFiles::ensureFolder(result));
        ToolProgress progress;
        const Expected<QString> status = ClassifierMerge::run(resolved(work, inputs), result, deduplicate, progress);
        QVERIFY2(status, qPrintable(status.error()));
        QCOMPARE(*status, expectedText(fixture, expected + QStringLiteral("/status.txt")));
        QStringList entries = filesBelow(result);
        // Empty class folders count too.
        QDirIterator folders(result, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // filesBelow() gives files, so folders are added by hand with a slash at the end, the way
        // the golden list writes them.
        while (folders.hasNext())
            entries << QDir(result).relativeFilePath(folders.next()) + QLatin1Char('/');
        // Sorted again, because the folders were appended behind the files.
        entries.sort();
        QCOMPARE(entries.join(QLatin1Char('\n')), expectedText(fixture, expected + QStringLiteral("/files.txt")));
    }

    // Inputs without a class folder in either split hold nothing to merge:
    // the merge says so and writes nothing, neither the result nor its
    // Training folder.
    void classifierMergeOfNoClassifierDatasetWritesNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("loosePicture"); // a picture put straight into a split folder
        QTest::newRow("detection datasets") << "combiner-detector" << QStringList{"A", "Bparent/B"} << "";
        QTest::newRow("picture folders") << "combiner-detector-empty" << QStringList{"A", "B"} << "";
        // A picture lying straight in a split folder belongs to no class, so the folder still does
        // not count as a classifier dataset.
        QTest::newRow("a Training folder without class folders")
            << "combiner-detector-empty" << QStringList{"A", "B"} << "A/Training/x.png";
        // Here the split folder itself is the input, written in lower case.
        QTest::newRow("a Validation folder chosen, without class folders")
            << "combiner-detector-empty" << QStringList{"B/validation", "A"} << "B/validation/x.png";
    }

    // The result folder is deliberately not created first, so the final listing would also show a
    // result folder made too early.
    void classifierMergeOfNoClassifierDatasetWritesNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, inputs);
        QFETCH(QString, loosePicture);
        Workspace work(fixture);
        if (!loosePicture.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(work.path(loosePicture)).absolutePath()));
            QVERIFY(DatasetFiles::writeFile(work.path(loosePicture), "png"));
        }
        // Taken after the loose picture is in place, otherwise that picture would look like
        // something the merge wrote.
        const QStringList before = entriesBelow(work.root);
        ToolProgress progress;
        const Expected<QString> status =
            ClassifierMerge::run(resolved(work, inputs), work.path(QStringLiteral("out/Cards")), true, progress);
        QVERIFY2(!status, qPrintable(status ? *status : QString()));
        // The whole sentence is compared, since it tells the user which layout was expected and
        // that nothing was written.
        QCOMPARE(status.error(), QStringLiteral("The inputs hold no card-classifier dataset: neither has a “Training” "
                                                "or “Validation” folder with a folder per card label in it. Nothing "
                                                "was written."));
        QCOMPARE(entriesBelow(work.root), before);
    }

    // Plain files stand where folders belong, one in input B and one at the place of the result's
    // Training folder. The merge must return an error instead of a status; the wording is left
    // open, and the test asks only that there is some.
    void classFolderThatIsAFileStopsTheMerge()
    {
        Workspace work(QStringLiteral("combiner-classifier"));
        QVERIFY(QDir(work.path(QStringLiteral("B/Validation/Qs"))).removeRecursively());
        QVERIFY(DatasetFiles::writeFile(work.path(QStringLiteral("B/Validation/Qs")), "not a folder"));
        const QString result = work.path(QStringLiteral("out/Merged"));
        QVERIFY(DatasetFiles::ensureFolder(result));
        QVERIFY(DatasetFiles::writeFile(result + QStringLiteral("/Training"), "in the way"));
        ToolProgress progress;
        const Expected<QString> status =
            ClassifierMerge::run(resolved(work, {"A", "B"}), result, true, progress);
        QVERIFY(!status);
        QVERIFY(!status.error().isEmpty());
    }

    // The rows ask for a refusal when the result would be an input, lie inside one or hold them,
    // when the name is not a plain name, and when the result already has contents that matter for
    // the target.
    void resultFolderMustStandApart_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        const int board = int(CombinerTarget::boardDetector);
        const int classifier = int(CombinerTarget::cardClassifier);
        QTest::newRow("a new folder beside the inputs") << board << "out" << "Merged" << false;
        // An empty output stands for the temporary folder itself, so together with the name "A"
        // the result is exactly input A.
        QTest::newRow("the result is input A") << board << "" << "A" << true;
        QTest::newRow("inside input B") << board << "B" << "Merged" << true;
        // Both words in angle brackets are filled in by the test, because the temporary folder's
        // path is known only at run time.
        QTest::newRow("holding both inputs") << classifier << "<parent>" << "<base>" << true;
        // The path "up/.." leads back to the folder that holds A and B, so comparing the
        // unresolved text would miss it.
        QTest::newRow("the parent of the inputs") << classifier << "up" << ".." << true;
        QTest::newRow("a path for a name") << board << "out" << "x/y" << true;
        QTest::newRow("annotations already there") << board << "out" << "Done" << true;
        // The same folder as in the row above, but for a detector only the annotation file of its
        // own target stands in the way. A classifier result must be empty altogether, as the next
        // two rows show.
        QTest::newRow("annotations of the other target") << int(CombinerTarget::playerZones) << "out" << "Done" << false;
        QTest::newRow("a classifier result with files") << classifier << "out" << "Done" << true;
        QTest::newRow("an empty classifier result") << classifier << "out" << "Empty" << false;
        QTest::newRow("through a link to an input") << board << "out" << "LinkToA" << true;
    }

    // refusal() returns an empty optional for an acceptable result and otherwise the text to show,
    // which starts with "Failed: ".
    void resultFolderMustStandApart()
    {
        QFETCH(int, target);
        QFETCH(QString, output);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        for (const char *folder : {"A", "B", "out/Done/annotations", "out/Empty", "up"})
            QDir().mkpath(dir.filePath(QString::fromLatin1(folder)));
        QVERIFY(DatasetFiles::writeFile(dir.filePath(QStringLiteral("out/Done/annotations/board_cards.json")), "[]"));
        // The first argument is what the link points to and the second is the link itself, so
        // out/LinkToA leads to input A.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("A")), dir.filePath(QStringLiteral("out/LinkToA"))));
        // For a temporary folder /tmp/x this gives the output /tmp and the name x, so the result
        // would be the folder holding both inputs.
        if (output == QLatin1String("<parent>")) {
            output = QFileInfo(dir.path()).absolutePath();
            name = QFileInfo(dir.path()).fileName();
        } else {
            output = output.isEmpty() ? dir.path() : dir.filePath(output);
        }
        const auto refusal = CombinerViewModel::refusal(CombinerTarget(target), dir.filePath(QStringLiteral("A")),
                                                        dir.filePath(QStringLiteral("B")), output, name);
        QCOMPARE(refusal.has_value(), refused);
        if (refusal)
            QVERIFY(refusal->startsWith(QStringLiteral("Failed: ")));
    }

    // Three cases are told apart: a missing output folder is reported by its name whatever the
    // error says, a denied permission is reported with the full output path, and any other error
    // follows "Failed: " unchanged.
    void failuresNameTheOutputFolder_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("no folder to write into")
            << false << "Could not create the folder “x”."
            << "Failed: No permission to write into “Exports”. Please allow access to the folder and try again.";
        QTest::newRow("access refused") << true << "Could not read “/a/b.png”: Permission denied"
                                        << "Failed: Permission denied for “<output>”.";
        QTest::newRow("anything else") << true << "“/a/annotations/board_cards.json”: missing key image"
                                       << "Failed: “/a/annotations/board_cards.json”: missing key image";
    }

    // Only the existence of the output folder and the error text are varied; no merge runs here.
    void failuresNameTheOutputFolder()
    {
        QFETCH(bool, folderExists);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("Exports"));
        if (folderExists)
            QDir().mkpath(output);
        // The full path is known only now, so the "<output>" of the row is filled in just before
        // the comparison.
        QCOMPARE(CombinerViewModel::failureText(error, output), text.replace(QStringLiteral("<output>"), output));
    }

    // Nothing is written or read through a link: a result folder that is one,
    // or holds one, is refused by name, and so is an input whose annotations
    // folder links elsewhere (a classifier result that holds anything is no new
    // dataset and is refused as such). What lies outside is left exactly as it
    // was.
    void linksAreNotFollowed_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("link"); // in the workspace, to the outside folder
        QTest::addColumn<QString>("reason");
        const QString link = QStringLiteral("is a symbolic link");
        const int board = int(CombinerTarget::boardDetector);
        const int classifier = int(CombinerTarget::cardClassifier);
        QTest::newRow("the result folder") << "combiner-detector" << board << "out/Linked" << link;
        QTest::newRow("a classifier result folder") << "combiner-classifier" << classifier << "out/Linked" << link;
        QTest::newRow("annotations in the result") << "combiner-detector" << board << "out/Linked/annotations" << link;
        QTest::newRow("Training in a classifier result")
            << "combiner-classifier" << classifier << "out/Linked/Training" << "already exists and is not empty";
        // Here the link sits in an input and not in the result, so the refusal has to come from
        // looking at what is read.
        QTest::newRow("annotations of an input") << "combiner-detector" << board << "A/annotations" << link;
    }
    void linksAreNotFollowed()
    {
        QFETCH(QString, fixture);
        QFETCH(int, target);
        QFETCH(QString, link);
        QFETCH(QString, reason);
        Workspace work(fixture);
        QTemporaryDir outside;
        // An input's own annotations move outside, where the link leads.
        const QString annotations = work.path(QStringLiteral("A/annotations/board_cards.json"));
        // Only this row moves real annotations out. The folder must be gone before the link is
        // made, as a link cannot be created over an existing name.
        if (link == QLatin1String("A/annotations")) {
            QVERIFY(QFile::copy(annotations, outside.filePath(QStringLiteral("board_cards.json"))));
            QVERIFY(QDir(work.path(QStringLiteral("A/annotations"))).removeRecursively());
        }
        // Makes the folders above the link. For "out/Linked/annotations" that means a real result
        // folder holding a link, while for "out/Linked" the result itself is the link.
        QDir().mkpath(QFileInfo(work.path(link)).absolutePath());
        QVERIFY(QFile::link(outside.path(), work.path(link)));
        const QStringList before = filesBelow(outside.path());
        const QString beforeText = readText(outside.filePath(QStringLiteral("board_cards.json")));

        CombinerViewModel model;
        model.setOption(&CombinerState::target, CombinerTarget(target));
        model.setOption(&CombinerState::inputA, std::optional<QString>(work.path(QStringLiteral("A"))));
        // The two fixtures keep their second input at different depths.
        const QString inputB = fixture == QLatin1String("combiner-detector") ? QStringLiteral("Bparent/B") : QStringLiteral("B");
        model.setOption(&CombinerState::inputB, std::optional<QString>(work.path(inputB)));
        model.setOption(&CombinerState::outputFolder, std::optional<QString>(work.path(QStringLiteral("out"))));
        // Each link in the output folder is at or below "Linked", so the same name reaches it in
        // every row.
        model.setOption(&CombinerState::outputName, QStringLiteral("Linked"));
        model.combine();
        // Holds at once if combine() refuses without starting work, and otherwise waits up to 20
        // seconds, so the test does not care at which stage the link is found.
        QTRY_VERIFY_WITH_TIMEOUT(!model.isBusy(), 20000);
        QVERIFY2(model.state().status.startsWith(QStringLiteral("Failed: ")), qPrintable(model.state().status));
        QVERIFY2(model.state().status.contains(reason), qPrintable(model.state().status));
        QCOMPARE(filesBelow(outside.path()), before);
        // The list of names alone would not show a file overwritten in place, so the text is
        // compared as well.
        QCOMPARE(readText(outside.filePath(QStringLiteral("board_cards.json"))), beforeText);
    }

    // Goes through the view model from the options to the final status. No target is set, so the
    // default, the board detector, is used.
    void combineChecksThenMergesOffTheGuiThread()
    {
        Workspace work(QStringLiteral("combiner-detector"));
        CombinerViewModel model;
        model.setOption(&CombinerState::inputA, std::optional<QString>(work.path(QStringLiteral("A"))));
        model.setOption(&CombinerState::inputB, std::optional<QString>(work.path(QStringLiteral("Bparent/B"))));
        model.setOption(&CombinerState::outputFolder, std::optional<QString>(work.path(QStringLiteral("out"))));
        // The spaces must not end up in the folder name. The second run below is refused because
        // it meets the same result again.
        model.setOption(&CombinerState::outputName, QStringLiteral("  Merged  "));
        QVERIFY(model.canCombine());
        model.combine();
        // Status and busy flag are checked before the event loop runs again, so combine() has to
        // set both before it returns. While busy, a second start is not offered.
        QCOMPARE(model.state().status, QStringLiteral("Scanning inputs…"));
        QVERIFY(model.isBusy());
        QVERIFY(!model.canCombine());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isBusy(), 20000);
        QCOMPARE(model.state().status, expectedText(QStringLiteral("combiner-detector"), QStringLiteral("expected/status.txt")));

        // A second run into the same result would replace its annotations: refused.
        model.combine();
        // No waiting here: the refusal has to come from the check inside combine(), before any
        // background work begins.
        QVERIFY(!model.isBusy());
        QVERIFY(model.state().status.startsWith(QStringLiteral("Failed: ")));
    }

    // Combining into the same classifier result again is refused: the first
    // result stays as it was, never doubled.
    void aSecondClassifierMergeIsRefused()
    {
        Workspace work(QStringLiteral("combiner-classifier"));
        CombinerViewModel model;
        model.setOption(&CombinerState::target, CombinerTarget::cardClassifier);
        model.setOption(&CombinerState::inputA, std::optional<QString>(work.path(QStringLiteral("A"))));
        model.setOption(&CombinerState::inputB, std::optional<QString>(work.path(QStringLiteral("B"))));
        model.setOption(&CombinerState::outputFolder, std::optional<QString>(work.path(QStringLiteral("out"))));
        model.setOption(&CombinerState::outputName, QStringLiteral("Merged"));
        model.combine();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isBusy(), 20000);
        // De-duplication is left at its default, which is on, so the golden folder is the
        // de-duplicated one.
        QCOMPARE(model.state().status,
                 expectedText(QStringLiteral("combiner-classifier"), QStringLiteral("expected-dedup/status.txt")));
        const QString result = work.path(QStringLiteral("out/Merged"));
        const QStringList first = filesBelow(result);
        // A fixed number keeps the later comparison from passing on two empty lists.
        QCOMPARE(first.size(), 5);
        model.combine();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isBusy(), 20000);
        QVERIFY2(model.state().status.startsWith(QStringLiteral("Failed: “Merged” already exists and is not empty.")),
                 qPrintable(model.state().status));
        QCOMPARE(filesBelow(result), first);
        // Nothing is left beside the result.
        QCOMPARE(QDir(work.path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({".keep", "Merged"}));
    }

    // canCombine() and resultFolder() are given separately, because they do not always agree on
    // what counts as an empty name.
    void theNameIsTrimmed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("result"); // empty: none
        QTest::newRow("as typed") << "MergedDataset" << true << "MergedDataset";
        QTest::newRow("spaces around") << "  My Set  " << true << "My Set";
        QTest::newRow("a tab") << "\tSet" << true << "Set";
        QTest::newRow("spaces only") << "   " << false << "";
        // The one row where they differ: line breaks are enough to enable the button, yet they are
        // trimmed away when the result path is formed. An enabled button therefore does not prove
        // that there is a result folder.
        QTest::newRow("line breaks only") << "\n\n" << true << "";
        QTest::newRow("empty") << "" << false << "";
    }

    void theNameIsTrimmed()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(QString, result);
        CombinerViewModel model;
        // The three folders have the same type, so one loop over member pointers fills them. They
        // need not exist, as only the path text is examined.
        for (auto field : {&CombinerState::inputA, &CombinerState::inputB, &CombinerState::outputFolder})
            model.setOption(field, std::optional<QString>(QStringLiteral("/data/x")));
        model.setOption(&CombinerState::outputName, name);
        QCOMPARE(model.canCombine(), enabled);
        // "  My Set  " becomes "/data/x/My Set": spaces inside the name stay, those around it go.
        // No result is compared as an empty string.
        QCOMPARE(model.resultFolder().value_or(QString()), result.isEmpty() ? QString() : QStringLiteral("/data/x/") + result);
        // A name that trims to nothing changes nothing when pressed.
        if (result.isEmpty()) {
            // combine() must cope with being called although nothing can be done: the status keeps
            // its initial dash, without an error text.
            model.combine();
            QCOMPARE(model.state().status, QStringLiteral("—"));
        }
    }

    // Titles are matched exactly, with upper and lower case told apart, and an unknown title gives
    // an empty optional. The order of all() is checked too.
    void targetTitles()
    {
        QCOMPARE(CombinerTargets::fromTitle(QStringLiteral("Card Classifier")), std::optional(CombinerTarget::cardClassifier));
        QCOMPARE(CombinerTargets::fromTitle(QStringLiteral("card classifier")), std::optional<CombinerTarget>());
        QStringList titles;
        for (CombinerTarget target : CombinerTargets::all())
            titles << CombinerTargets::title(target);
        QCOMPARE(titles, (QStringList{"Board Cards Detector", "Player Zones Detector", "Card Classifier"}));
        // The defaults are part of the contract, as other tests here leave the target or the
        // de-duplication unset.
        const CombinerState fresh;
        QCOMPARE(fresh.target, CombinerTarget::boardDetector);
        QCOMPARE(fresh.outputName, QStringLiteral("MergedDataset"));
        QVERIFY(fresh.deduplicateClassifierByHash);
        QCOMPARE(fresh.status, QStringLiteral("—"));
    }
};

// No widgets are used, so a QCoreApplication is enough. It still supplies the event loop through
// which the background merges report back.
QTEST_GUILESS_MAIN(TestCombiner)
#include "test_combiner.moc"
