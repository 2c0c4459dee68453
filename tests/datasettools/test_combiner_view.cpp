/*
 * Drives the combiner screen the way a user does, with clicks, typing and answered folder dialogs,
 * and compares what its labels, buttons and model say afterwards. Widgets are found by object
 * name, so the tests depend on those names and not on the layout. Folders reach the model either
 * through the dialogs or directly through its options. A merge goes on after the call that starts
 * it, so the tests wait on the status text or on the model's busy state before they judge the
 * result. Tests that merge work on temporary copies of the fixtures.
 */
#include "DatasetToolsFixtures.h"
#include "ToolScreenTestSupport.h"

#include "datasettools/combiner/CombinerViewModel.h"
#include "datasettools/views/CombinerView.h"
#include "widgets/controls/ElidedLabel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleFactory>

using namespace quorvel;
using namespace quorvel::test;

namespace {

template <class T>
T *child(QWidget *root, const QString &name)
{
    // The search covers the whole tree below `root` and finds hidden widgets too, which the
    // deduplication toggle needs while another target is chosen.
    auto *widget = root->findChild<T *>(name);
    // A missing name ends the whole test program, so callers use the returned pointer without a
    // null check.
    if (!widget)
        qFatal("no %s", qPrintable(name));
    return widget;
}

// The tests compare this with a complete folder path, so text() has to give the whole text even
// where the label shows a shortened one.
QString path(QWidget *root, const char *name) { return child<ElidedLabel>(root, QString::fromLatin1(name))->text(); }

QPushButton *segment(QWidget *root, CombinerTarget target)
{
    // The name carries the enum's number: the target with value 1 is looked up as targetSegment1,
    // so renumbering the enum changes which names are looked for.
    return child<QPushButton>(root, QStringLiteral("targetSegment%1").arg(int(target)));
}

void choose(QWidget *root, const char *button, const QString &folder)
{
    // The answer has to be ready before the click, because the click is what opens the dialog. An
    // empty folder stands for a cancelled dialog.
    if (folder.isEmpty())
        cancelNextFolderDialog();
    else
        acceptNextFolderDialog(folder);
    QTest::mouseClick(child<QPushButton>(root, QString::fromLatin1(button)), Qt::LeftButton);
}

// The detector fixture's inputs in a fresh folder, and the screen shown at the
// window's size.
struct DetectorInputsOnScreen {
    // Declared before the view, so it is destroyed after it: the folder is still there while the
    // view goes away.
    QTemporaryDir dir;
    CombinerView view;

    DetectorInputsOnScreen()
    {
        copyTree(fixtureFolder(QStringLiteral("combiner-detector/input")), dir.path());
        view.resize(1100, 800);
        // The constructor does not wait for the window to appear. Each user of this struct waits
        // for exposure itself before it clicks or asks what is visible.
        view.show();
    }
    QString path(const char *relative) const { return dir.filePath(QString::fromLatin1(relative)); }
};

} // namespace

class TestCombinerView : public QObject {
    Q_OBJECT

private slots:
    // One style for the whole run, so that sizes and screenshots do not follow the desktop's own
    // style.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void freshScreenAndTargets()
    {
        CombinerView view;
        view.resize(1100, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(segment(&view, CombinerTarget::boardDetector)->isChecked());
        for (const char *name : {"chooseInputAPath", "chooseInputBPath", "chooseOutputPath"})
            QCOMPARE(path(&view, name), QStringLiteral("—"));
        QCOMPARE(child<QLineEdit>(&view, QStringLiteral("resultNameField"))->text(), QStringLiteral("MergedDataset"));
        QCOMPARE(child<QLabel>(&view, QStringLiteral("combineStatus"))->text(), QStringLiteral("—"));
        QVERIFY(!child<QPushButton>(&view, QStringLiteral("combineButton"))->isEnabled());
        // The same pointer is used after the target changes below: the toggle is hidden and shown
        // again, not built anew. isVisible() is also false for a child of a window that is not
        // shown, which is why the view is shown first.
        auto *dedup = child<QCheckBox>(&view, QStringLiteral("deduplicateByContentToggle"));
        QVERIFY(!dedup->isVisible());

        QTest::mouseClick(segment(&view, CombinerTarget::cardClassifier), Qt::LeftButton);
        QCOMPARE(view.model()->state().target, CombinerTarget::cardClassifier);
        QVERIFY(dedup->isVisible() && dedup->isChecked());
        QVERIFY(child<QLabel>(&view, QStringLiteral("targetNote"))->text().startsWith(
            QStringLiteral("Merge Image Classification datasets")));
        QTest::mouseClick(segment(&view, CombinerTarget::playerZones), Qt::LeftButton);
        QVERIFY(!dedup->isVisible());
        QVERIFY(child<QLabel>(&view, QStringLiteral("runNote"))->text().contains(QStringLiteral("player_zones.json")));
    }

    void foldersComeFromTheDialogAndACancelClearsThem()
    {
        QTemporaryDir dir;
        for (const char *folder : {"A", "B", "out"})
            QDir().mkpath(dir.filePath(QString::fromLatin1(folder)));
        CombinerView view;
        view.resize(1100, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *combine = child<QPushButton>(&view, QStringLiteral("combineButton"));
        // Two inputs alone leave the button off. It takes the output folder as well before a merge
        // can start.
        choose(&view, "chooseInputAButton", dir.filePath(QStringLiteral("A")));
        choose(&view, "chooseInputBButton", dir.filePath(QStringLiteral("B")));
        QVERIFY(!combine->isEnabled());
        choose(&view, "chooseOutputButton", dir.filePath(QStringLiteral("out")));
        QCOMPARE(path(&view, "chooseOutputPath"), QDir::toNativeSeparators(dir.filePath(QStringLiteral("out"))));
        QVERIFY(combine->isEnabled());
        // The result folder is the output folder plus the name in the field, here still the
        // default one.
        QCOMPARE(view.model()->resultFolder(), std::optional<QString>(dir.filePath(QStringLiteral("out/MergedDataset"))));

        auto *name = child<QLineEdit>(&view, QStringLiteral("resultNameField"));
        name->selectAll();
        // Typing replaces the selected text. A name of spaces only counts as no name, so the
        // button goes off.
        QTest::keyClicks(name, QStringLiteral("   "));
        QVERIFY(!combine->isEnabled());
        name->selectAll();
        // Outer spaces are dropped and the inner one stays: “ Merged set ” gives the folder
        // “Merged set”.
        QTest::keyClicks(name, QStringLiteral(" Merged set "));
        QVERIFY(combine->isEnabled());
        QCOMPARE(view.model()->resultFolder(), std::optional<QString>(dir.filePath(QStringLiteral("out/Merged set"))));

        // A cancelled dialog does not keep the earlier choice: the path returns to the dash, and
        // the missing input turns the button off again.
        choose(&view, "chooseInputAButton", QString());
        QCOMPARE(path(&view, "chooseInputAPath"), QStringLiteral("—"));
        QVERIFY(!combine->isEnabled());
    }

    void combineRunsToDoneWithProgress()
    {
        DetectorInputsOnScreen screen;
        CombinerView &view = screen.view;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CombinerViewModel *model = view.model();
        model->setOption(&CombinerState::inputA, std::optional<QString>(screen.path("A")));
        model->setOption(&CombinerState::inputB, std::optional<QString>(screen.path("Bparent/B")));
        model->setOption(&CombinerState::outputFolder, std::optional<QString>(screen.path("out")));
        model->setOption(&CombinerState::outputName, QStringLiteral("Merged"));
        auto *combine = child<QPushButton>(&view, QStringLiteral("combineButton"));
        auto *status = child<QLabel>(&view, QStringLiteral("combineStatus"));
        QTest::mouseClick(combine, Qt::LeftButton);
        // Read straight after the click, before the test lets the event loop run again, so the
        // first message of the run is still on show.
        QCOMPARE(status->text(), QStringLiteral("Scanning inputs…"));
        QVERIFY(child<QProgressBar>(&view, QStringLiteral("combineProgress"))->isVisible());
        QVERIFY(!combine->isEnabled());
        // Keeps processing events while it waits, for 20 seconds at most; the run's progress and
        // result can reach the label only that way.
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Done: ")), 20000);
        QCOMPARE(status->text(), QStringLiteral("Done: merged 7 entries (source=9, collisions=4). Output: Merged"));
        QVERIFY(!child<QProgressBar>(&view, QStringLiteral("combineProgress"))->isVisible());
        // Another target keeps the result on show.
        QTest::mouseClick(segment(&view, CombinerTarget::cardClassifier), Qt::LeftButton);
        QCOMPARE(status->text(), QStringLiteral("Done: merged 7 entries (source=9, collisions=4). Output: Merged"));
        // The result is there now: a second board merge into it is refused.
        QTest::mouseClick(segment(&view, CombinerTarget::boardDetector), Qt::LeftButton);
        // Folders and name are still those of the first run. The refusal is checked without a
        // wait, so it has to be on the label by the time the click returns.
        QTest::mouseClick(combine, Qt::LeftButton);
        QVERIFY(status->text().startsWith(QStringLiteral("Failed: “Merged” already holds annotations/board_cards.json")));
    }

    // Detection folders given to the card-classifier merge: the status says
    // the inputs hold no classifier dataset, and no result folder appears.
    void classifierMergeOfDetectionFoldersSaysSo()
    {
        DetectorInputsOnScreen screen;
        CombinerView &view = screen.view;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(segment(&view, CombinerTarget::cardClassifier), Qt::LeftButton);
        choose(&view, "chooseInputAButton", screen.path("A"));
        choose(&view, "chooseInputBButton", screen.path("Bparent/B"));
        choose(&view, "chooseOutputButton", screen.path("out"));
        const QDir out(screen.path("out"));
        // Hidden entries are listed too, so a working folder with a dot name left behind would
        // also show up as a difference.
        const QStringList before = out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        auto *status = child<QLabel>(&view, QStringLiteral("combineStatus"));
        QTest::mouseClick(child<QPushButton>(&view, QStringLiteral("combineButton")), Qt::LeftButton);
        // Waits for the end of the run and not for a certain text, so a wrong message fails the
        // next comparison with both texts printed.
        QTRY_VERIFY_WITH_TIMEOUT(!view.model()->isBusy(), 20000);
        QCOMPARE(status->text(), QStringLiteral("Failed: The inputs hold no card-classifier dataset: neither has a "
                                                "“Training” or “Validation” folder with a folder per card label in it. "
                                                "Nothing was written."));
        QCOMPARE(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    void screenAtTheWindowSize_data()
    {
        QTest::addColumn<bool>("sideMenu");
        QTest::addColumn<bool>("dark");
        // The side menu takes width from the screen, so the layout is checked with and without it.
        // The light palette is tried with the menu closed only.
        QTest::newRow("side menu closed") << false << true;
        QTest::newRow("side menu open") << true << true;
        QTest::newRow("light palette") << false << false;
    }

    void screenAtTheWindowSize()
    {
        QFETCH(bool, sideMenu);
        QFETCH(bool, dark);
        // The palette belongs to the application and outlives the window, so it is remembered here
        // for the rows that follow. It is changed before the window is built, so the widgets start
        // out with it.
        const QPalette previous = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkPalette());
        QTemporaryDir dir;
        copyTree(fixtureFolder(QStringLiteral("combiner-classifier/input")), dir.path());
        {
            ShownMainWindow shown;
            auto *view = shown.showTab<CombinerView>(sideMenu);
            QVERIFY(view);
            QCOMPARE(view->objectName(), QStringLiteral("combinerTab"));
            // Keeps the rows from overwriting each other's pictures: the light row saves
            // combiner-fresh-light, the first row plain combiner-fresh.
            const QString suffix =
                QString(sideMenu ? QStringLiteral("-side-menu") : QString()) + (dark ? QString() : QStringLiteral("-light"));
            auto *scroll = view->findChild<QScrollArea *>(QStringLiteral("combinerScroll"));
            // The picture is saved before the layout check, so it is there to look at when the
            // check fails.
            saveShot(shown.window.get(), QStringLiteral("combiner"), QStringLiteral("combiner-fresh") + suffix);
            checkNothingSqueezed(view, scroll, QStringLiteral("fresh"));

            CombinerViewModel *model = view->model();
            model->setOption(&CombinerState::target, CombinerTarget::cardClassifier);
            model->setOption(&CombinerState::inputA, std::optional<QString>(dir.filePath(QStringLiteral("A"))));
            model->setOption(&CombinerState::inputB, std::optional<QString>(dir.filePath(QStringLiteral("B"))));
            model->setOption(&CombinerState::outputFolder, std::optional<QString>(dir.filePath(QStringLiteral("out"))));
            model->combine();
            QTRY_VERIFY_WITH_TIMEOUT(!model->isBusy(), 20000);
            // A finished run puts a longer status on the screen, so the layout is checked a second
            // time in that state.
            saveShot(shown.window.get(), QStringLiteral("combiner"), QStringLiteral("combiner-done") + suffix);
            checkNothingSqueezed(view, scroll, QStringLiteral("done"));
        }
        QApplication::setPalette(previous);
    }
};

QTEST_MAIN(TestCombinerView)
#include "test_combiner_view.moc"
