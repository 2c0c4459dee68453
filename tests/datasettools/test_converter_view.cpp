/*
 * Drives the converter screen through its real widgets, found by object name, and compares what
 * they show with the state behind view.model(). Folder scans and exports finish some time after
 * the call that starts them, so the tests wait with the QTRY macros, on a label or on isBusy(),
 * before they check results. Fixtures are copied into temporary folders first, because an export
 * writes its output into the folder it reads. Functions ending in _data supply rows, and the test
 * of the same name runs once per row. The last test goes through the whole main window, takes
 * screenshots and checks the layout.
 */
#include "DatasetToolsFixtures.h"
#include "ToolScreenTestSupport.h"

#include "datasettools/converter/ConverterViewModel.h"
#include "datasettools/views/ConverterView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Finds a descendant by type and object name at any depth. A wrong name and a wrong widget type
// both give null, and qFatal then ends the whole program, so callers may use the result without
// checking it. QVERIFY would not work here, since it returns without a value.
template <class T>
T *child(QWidget *root, const char *name)
{
    auto *widget = root->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

// Works for labels only. Spin boxes and line edits go through child() with their own type.
QString text(QWidget *root, const char *name) { return child<QLabel>(root, name)->text(); }

// A copy of the detection fixture with its first three manifests only.
QString threeManifestFolder(QTemporaryDir &dir)
{
    // The result lies inside dir, so the caller must keep dir alive for as long as the view uses
    // the folder.
    const QString folder = dir.filePath(QStringLiteral("three"));
    copyTree(fixtureFolder(QStringLiteral("detection-basic/input")), folder);
    QFile::remove(folder + QStringLiteral("/manifest_12-33-00.json"));
    QFile::remove(folder + QStringLiteral("/manifest_12-34-00.json"));
    return folder;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, with initTestCase once
// before them. A _data slot is not a test itself but fills the table for its partner.
class TestConverterView : public QObject {
    Q_OBJECT

private slots:
    // One fixed style keeps widget sizes and looks from following the platform's own style, which
    // matters for the layout checks and the screenshots.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void freshScreen()
    {
        ConverterView view;
        view.resize(1100, 800);
        view.show();
        // isVisible() is false for any widget whose window has not been shown. Without this wait
        // the next check would pass for the wrong reason.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!child<QWidget>(&view, "datasetFolderPath")->isVisible());
        QCOMPARE(text(&view, "manifestCount"), QStringLiteral("—"));
        QCOMPARE(text(&view, "createMLStatus"), QStringLiteral("—"));
        QCOMPARE(text(&view, "classifierStatus"), QStringLiteral("—"));
        QVERIFY(!child<QPushButton>(&view, "buildCreateMLButton")->isEnabled());
        QVERIFY(!child<QPushButton>(&view, "buildClassifierButton")->isEnabled());
        // Passing the name as the message tells which of the six boxes failed.
        for (const char *name : {"includePlayerZonesToggle", "includeBoardCardsToggle", "buildClassifierToggle",
                                 "useSavedCropsToggle", "rebuildIfMissingToggle", "deduplicateByHashToggle"})
            QVERIFY2(child<QCheckBox>(&view, name)->isChecked(), name);
        QVERIFY(!child<QCheckBox>(&view, "onlyTrainToggle")->isChecked());
        // text() on a spin box includes its suffix, so this checks the value 16 and the unit
        // together. The seed below has no suffix.
        QCOMPARE(child<QSpinBox>(&view, "minCropWidthStepper")->text(), QStringLiteral("16 px"));
        QCOMPARE(child<QSpinBox>(&view, "minCropHeightStepper")->text(), QStringLiteral("16 px"));
        QCOMPARE(child<QSpinBox>(&view, "splitSeedStepper")->text(), QStringLiteral("42"));
        QCOMPARE(text(&view, "trainRatioText"), QStringLiteral("80%"));
        QCOMPARE(child<QLineEdit>(&view, "classifierOutputFolderField")->text(), QStringLiteral("CardsDataset"));
        QVERIFY(child<QSlider>(&view, "trainRatioSlider")->isEnabled());
    }

    void choosingAFolderListsItsManifests()
    {
        QTemporaryDir dir;
        const QString folder = threeManifestFolder(dir);
        ConverterView view;
        view.resize(1100, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The answer has to be arranged before the click, because the click is what opens the
        // dialog.
        acceptNextFolderDialog(folder);
        QTest::mouseClick(child<QPushButton>(&view, "openDatasetFolderButton"), Qt::LeftButton);
        // The count appears only after the scan has ended, so this retries while events run. The
        // checks below depend on that scan and can then be made at once.
        QTRY_COMPARE(text(&view, "manifestCount"), QStringLiteral("3"));
        QCOMPARE(view.model()->state().datasetFolder, std::optional<QString>(folder));
        QVERIFY(child<QWidget>(&view, "datasetFolderPath")->isVisible());
        QVERIFY(child<QPushButton>(&view, "buildCreateMLButton")->isEnabled());
        QVERIFY(child<QPushButton>(&view, "buildClassifierButton")->isEnabled());

        // A folder without manifests: the count goes back to "—" and the builds are off.
        const QString empty = dir.filePath(QStringLiteral("empty"));
        QDir().mkpath(empty);
        acceptNextFolderDialog(empty);
        QTest::mouseClick(child<QPushButton>(&view, "openDatasetFolderButton"), Qt::LeftButton);
        // The folder is awaited before the idle state. Waiting for idle alone could succeed before
        // the new folder is taken up, and the count would then still be the 3 of the first folder.
        QTRY_COMPARE(view.model()->state().datasetFolder, std::optional<QString>(empty));
        QTRY_VERIFY(!view.model()->isBusy());
        QCOMPARE(text(&view, "manifestCount"), QStringLiteral("—"));
        QVERIFY(!child<QPushButton>(&view, "buildCreateMLButton")->isEnabled());
    }

    void optionsFollowTheirRules_data()
    {
        // The action is a small command that the test body interprets, and an empty one changes
        // nothing. The next two columns are the expected enabled states of the two build buttons.
        // ratioEditable stands for both the ratio slider and the split seed.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("createML");
        QTest::addColumn<bool>("classifier");
        QTest::addColumn<bool>("ratioEditable");
        QTest::addColumn<QString>("ratioText");
        QTest::newRow("initial") << "" << true << true << true << "80%";
        QTest::newRow("classifier off") << "classifier off" << true << false << true << "80%";
        // Switching off both detection options does not disable the detection build, so createML
        // stays true here.
        QTest::newRow("zones and boards off keep the build on") << "detection off" << true << true << true << "80%";
        // Training only shows 100% and locks the ratio. The next row switches it off again and
        // expects the earlier 80% back, so the chosen ratio must survive the detour.
        QTest::newRow("only train") << "only train" << true << true << false << "100%";
        QTest::newRow("only train and back") << "only train twice" << true << true << true << "80%";
        QTest::newRow("ratio at the top") << "ratio 95" << true << true << true << "95%";
        QTest::newRow("ratio at the bottom") << "ratio 50" << true << true << true << "50%";
        QTest::newRow("output name cleared") << "clear name" << true << true << true << "80%";
    }

    void optionsFollowTheirRules()
    {
        QFETCH(QString, action);
        QFETCH(bool, createML);
        QFETCH(bool, classifier);
        QFETCH(bool, ratioEditable);
        QFETCH(QString, ratioText);
        QTemporaryDir dir;
        ConverterView view;
        // The folder goes straight to the model, without the dialog, and the view is never shown.
        // Enabled states and click() do not need a visible window.
        view.model()->chooseFolder(threeManifestFolder(dir));
        QTRY_VERIFY(!view.model()->isBusy());
        if (action == QLatin1String("classifier off"))
            child<QCheckBox>(&view, "buildClassifierToggle")->click();
        if (action == QLatin1String("detection off")) {
            child<QCheckBox>(&view, "includePlayerZonesToggle")->click();
            child<QCheckBox>(&view, "includeBoardCardsToggle")->click();
        }
        // The prefix matches both "only train" and "only train twice", so the second action clicks
        // here and once more below, which leaves the box unchecked.
        if (action.startsWith(QLatin1String("only train")))
            child<QCheckBox>(&view, "onlyTrainToggle")->click();
        if (action == QLatin1String("only train twice"))
            child<QCheckBox>(&view, "onlyTrainToggle")->click();
        // mid(6) skips the six characters of "ratio ", so "ratio 95" sets the slider to 95.
        if (action.startsWith(QLatin1String("ratio")))
            child<QSlider>(&view, "trainRatioSlider")->setValue(action.mid(6).toInt());
        if (action == QLatin1String("clear name")) {
            auto *field = child<QLineEdit>(&view, "classifierOutputFolderField");
            // With everything selected, one Backspace empties the field. A real key press is used
            // because setText() would not emit textEdited. The model must hold the empty name, and
            // the row still expects the classifier build to be enabled.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QCOMPARE(view.model()->state().classifierOutputFolderName, QString());
        }
        QCOMPARE(child<QPushButton>(&view, "buildCreateMLButton")->isEnabled(), createML);
        QCOMPARE(child<QPushButton>(&view, "buildClassifierButton")->isEnabled(), classifier);
        QCOMPARE(child<QSlider>(&view, "trainRatioSlider")->isEnabled(), ratioEditable);
        QCOMPARE(child<QSpinBox>(&view, "splitSeedStepper")->isEnabled(), ratioEditable);
        QCOMPARE(text(&view, "trainRatioText"), ratioText);
        // Every option stays editable whatever the classifier switch says.
        QVERIFY(child<QCheckBox>(&view, "useSavedCropsToggle")->isEnabled());
    }

    void steppersStopAtTheirEnds()
    {
        ConverterView view;
        auto *width = child<QSpinBox>(&view, "minCropWidthStepper");
        // Starting from the default 16, the steps must reach 8 and stay there. A step of 2 gives
        // 14, 12, 10, 8, 8, 8, while a step of 1 would end at 10 and fail.
        for (int i = 0; i < 6; ++i)
            width->stepDown();
        QCOMPARE(view.model()->state().minCropWidth, qint64(8));
        // A further step at the upper end must change nothing. The expected values are written as
        // qint64 because QCOMPARE wants the same type on both sides.
        width->setValue(256);
        width->stepUp();
        QCOMPARE(view.model()->state().minCropWidth, qint64(256));
        auto *seed = child<QSpinBox>(&view, "splitSeedStepper");
        // Both ends are tried because a spin box that wraps would jump from 0 to its maximum, or
        // from 10000 to its minimum.
        seed->setValue(0);
        seed->stepDown();
        QCOMPARE(view.model()->state().splitSeed, qint64(0));
        seed->setValue(10000);
        seed->stepUp();
        QCOMPARE(view.model()->state().splitSeed, qint64(10000));
    }

    void exportsRunOffTheWindowAndReport()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("dataset"));
        copyTree(fixtureFolder(QStringLiteral("classifier-basic/input")), folder);
        ConverterView view;
        view.resize(1100, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.model()->chooseFolder(folder);
        QTRY_COMPARE(text(&view, "manifestCount"), QStringLiteral("2"));

        // runs and bars are read with the same index, so their entries must stay in the same
        // order: detection first, then classifier.
        const std::pair<const char *, const char *> runs[] = {{"buildCreateMLButton", "createMLStatus"},
                                                              {"buildClassifierButton", "classifierStatus"}};
        const char *bars[] = {"detectionProgress", "classifierProgress"};
        for (int i = 0; i < 2; ++i) {
            const auto &[button, status] = runs[i];
            // The checks below follow the click without a wait, so they see the screen as the
            // click left it. While one export runs, both builds and the folder button are locked.
            QTest::mouseClick(child<QPushButton>(&view, button), Qt::LeftButton);
            // The work has left the GUI thread: the screen shows it running.
            QCOMPARE(text(&view, status), QStringLiteral("Scanning…"));
            QVERIFY(child<QProgressBar>(&view, bars[i])->isVisible());
            QVERIFY(!child<QPushButton>(&view, "buildCreateMLButton")->isEnabled());
            QVERIFY(!child<QPushButton>(&view, "buildClassifierButton")->isEnabled());
            QVERIFY(!child<QPushButton>(&view, "openDatasetFolderButton")->isEnabled());
            // The "Done: " prefix marks the end of the export, and the bar and the button must
            // have changed along with it. The second round needs the button enabled again, so it
            // cannot start before the first has finished.
            QTRY_VERIFY_WITH_TIMEOUT(text(&view, status).startsWith(QStringLiteral("Done: ")), 20000);
            QVERIFY(!child<QProgressBar>(&view, bars[i])->isVisible());
            QVERIFY(child<QPushButton>(&view, button)->isEnabled());
        }
        // Read after both runs, so this also shows that the classifier export left the detection
        // status alone.
        QCOMPARE(text(&view, "createMLStatus"), QStringLiteral("Done: cards=1 | player_zones=1 | board_cards=1 "
                                                               "(annotated=1, labels=[board1, board2, board3, board4])"));
        QVERIFY(text(&view, "classifierStatus").startsWith(QStringLiteral("Done: total candidates=10,")));
        QVERIFY(QFileInfo(folder + QStringLiteral("/annotations/cards.json")).isFile());
    }

    void screenAtTheWindowSize_data()
    {
        QTest::addColumn<bool>("sideMenu");
        QTest::addColumn<bool>("dark");
        QTest::newRow("side menu closed") << false << true;
        QTest::newRow("side menu open") << true << true;
        QTest::newRow("light palette") << false << false;
    }

    void screenAtTheWindowSize()
    {
        QFETCH(bool, sideMenu);
        QFETCH(bool, dark);
        // The palette belongs to the whole application, so the old one is kept and put back after
        // the window is gone. The dark one is set before the window is built.
        const QPalette previous = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkPalette());
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Session 2025-01-31"));
        copyTree(fixtureFolder(QStringLiteral("classifier-basic/input")), folder);
        {
            // The inner block destroys the window before the palette changes back.
            ShownMainWindow shown;
            QCOMPARE(shown.window->size(), QSize(1100, 800));
            auto *view = shown.showTab<ConverterView>(sideMenu);
            QVERIFY(view);
            QCOMPARE(view->objectName(), QStringLiteral("converterTab"));
            // Keeps the rows from sharing screenshot names: the open menu gives
            // "converter-fresh-side-menu", the light row "converter-fresh-light", and the closed
            // dark row has no suffix.
            const QString suffix =
                QString(sideMenu ? QStringLiteral("-side-menu") : QString()) + (dark ? QString() : QStringLiteral("-light"));
            auto *scroll = view->findChild<QScrollArea *>(QStringLiteral("converterScroll"));
            saveShot(shown.window.get(), QStringLiteral("converter"), QStringLiteral("converter-fresh") + suffix);
            checkNothingSqueezed(view, scroll, QStringLiteral("fresh"));

            // Each step waits for the model to be idle, so that no export is requested while the
            // scan or the other export still runs. The second screenshot then shows both results.
            view->model()->chooseFolder(folder);
            QTRY_VERIFY(!view->model()->isBusy());
            view->model()->buildCreateMLJSON();
            QTRY_VERIFY_WITH_TIMEOUT(!view->model()->isBusy(), 20000);
            view->model()->buildClassifierDataset();
            QTRY_VERIFY_WITH_TIMEOUT(!view->model()->isBusy(), 20000);
            saveShot(shown.window.get(), QStringLiteral("converter"), QStringLiteral("converter-done") + suffix);
            checkNothingSqueezed(view, scroll, QStringLiteral("done"));
        }
        QApplication::setPalette(previous);
    }
};

// Creates the QApplication that widgets need. The .moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestConverterView)
#include "test_converter_view.moc"
