/*
 * Drives the batch tool panels as a user would, with simulated clicks on the preview, run and info
 * buttons, and checks what comes back in labels, enabled buttons and the model's state. A
 * temporary folder of snapshots feeds a VisualizerViewModel, a BatchToolsController works on that
 * model, and the panels are built on the controller. Edits to the model have to reach the panels
 * by themselves, since no test refreshes them. Batch results arrive later, through the event loop,
 * and are awaited with the QTRY macros, whereas changes due at once are compared directly.
 */
#include "ToolScreenTestSupport.h"
#include "annotator/AnnotatorFixtures.h"

#include "annotator/VisualizerViewModel.h"
#include "datasettools/batch/BatchToolsController.h"
#include "datasettools/batch/HashIndexBuilder.h"
#include "datasettools/views/BatchToolSection.h"
#include "datasettools/views/BatchToolsPanel.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyleFactory>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;
using Tool = BatchToolsController::Tool;

namespace {

// The member order matters: tools takes the address of model, so it is built after the model and
// destroyed before it, and the folder on disk goes last. Tests declare their panels after the
// Annotator, so the panels go before the controller they point to.
struct Annotator {
    QTemporaryDir dir;
    VisualizerViewModel model;
    BatchToolsController tools{&model};

    // Waits for the file work to end, so that a test starts from a settled model. The snapshot
    // count comes back in the status texts, such as "manifests scanned=3" for the default.
    explicit Annotator(int snapshots = 3)
    {
        model.setHashIndexBuilder(HashIndexBuilder::build);
        // The default gives 11-00-00, 11-00-01 and 11-00-02. The zero is part of the pattern, so
        // the last group keeps two digits only up to ten snapshots.
        for (int i = 0; i < snapshots; ++i)
            writeSnapshot(dir.path(), QStringLiteral("11-00-0%1").arg(i));
        model.chooseFolder(dir.path());
        QTRY_VERIFY(!model.isFileWorkPending());
    }
};

// A missing label, a hidden one and one without text all give an empty string. isHidden() asks
// about the label itself and not whether it is on screen, so this also works on panels that are
// never shown.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label && !label->isHidden() ? label->text() : QString();
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data"; the others run
// once.
class TestBatchToolsPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    // The five flags stand in the order of the array of tools in buttonsFollowTheirRules(), so a
    // change to one order needs the same change in the other.
    void buttonsFollowTheirRules_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QList<bool>>("enabled"); // player regions, board/pot, player labels, board labels, card values
        QTest::newRow("nothing open") << "no folder" << QList<bool>{false, false, false, false, false};
        QTest::newRow("a folder without manifests") << "empty folder" << QList<bool>{false, false, false, false, false};
        // Filling labels by hash needs only listed manifests, while copying regions needs a loaded
        // one to copy from.
        QTest::newRow("manifests listed, none loaded") << "none loaded" << QList<bool>{false, false, true, true, false};
        QTest::newRow("a manifest loaded") << "loaded" << QList<bool>{true, true, true, true, false};
        QTest::newRow("a valid label on the player") << "labelled" << QList<bool>{true, true, true, true, true};
        QTest::newRow("board and pot switched off") << "board off" << QList<bool>{true, false, true, true, false};
        QTest::newRow("by hash switched off") << "by hash off" << QList<bool>{true, true, false, false, false};
    }

    // Each situation is brought about in the model first and the panels are built afterwards, so
    // this covers the state a new panel starts in. The rows without snapshots use the bare model;
    // the others create an Annotator and point tools at its controller.
    void buttonsFollowTheirRules()
    {
        QFETCH(QString, situation);
        QFETCH(QList<bool>, enabled);
        QTemporaryDir emptyDir;
        std::unique_ptr<Annotator> annotator;
        VisualizerViewModel bare;
        BatchToolsController bareTools(&bare);
        BatchToolsController *tools = &bareTools;
        if (situation == QLatin1String("empty folder")) {
            bare.chooseFolder(emptyDir.path());
            QTRY_VERIFY(!bare.isFileWorkPending());
        } else if (situation != QLatin1String("no folder")) {
            annotator = std::make_unique<Annotator>();
            tools = &annotator->tools;
            VisualizerViewModel &model = annotator->model;
            // Choosing a folder has already loaded a manifest: the "loaded" row relies on that and
            // changes nothing, so this row has to unload it.
            if (situation == QLatin1String("none loaded"))
                model.loadSelectedManifest(std::nullopt);
            if (situation == QLatin1String("labelled"))
                model.editManifest([](DatasetManifest &m) {
                    // One label out of two is enough to enable the card value copy, even with
                    // spaces around it.
                    m.players[0].hypothesis.cardsLabels = OptionalStrings{std::nullopt, QStringLiteral(" back ")};
                });
            if (situation == QLatin1String("board off")) {
                model.setOption(&VisualizerState::boardBatchCopy, false);
                model.setOption(&VisualizerState::potBatchCopy, false);
            }
            if (situation == QLatin1String("by hash off")) {
                model.setOption(&VisualizerState::playerLabelsByHash, false);
                model.setOption(&VisualizerState::boardLabelsByHash, false);
            }
        }
        BatchToolsPanel player(tools, BatchToolsPanel::Inspector::player);
        BatchToolsPanel board(tools, BatchToolsPanel::Inspector::board);
        const Tool all[] = {Tool::playerRegions, Tool::boardPot, Tool::playerLabels, Tool::boardLabels, Tool::cardValues};
        for (int i = 0; i < 5; ++i) {
            // Board/pot and board labels are looked up in the board panel and the other three
            // tools in the player panel.
            BatchToolSection *section = (all[i] == Tool::boardPot || all[i] == Tool::boardLabels ? board : player).section(all[i]);
            QCOMPARE(section->previewButton()->isEnabled(), enabled[i]);
            QCOMPARE(section->runButton()->isEnabled(), enabled[i]);
        }
        // The options can always be changed.
        QVERIFY(player.findChild<QAbstractButton *>(QStringLiteral("copyPlayerRegions_CopyTokens"))->isEnabled());
        // The second status line explains why the copy is unavailable, so it is empty exactly when
        // the buttons are enabled.
        QCOMPARE(labelText(player.section(Tool::cardValues), QStringLiteral("copyCardValuesSecondStatus")).isEmpty(),
                 enabled[4]);
    }

    // One panel is kept open while the player and the layer change, which shows that it follows
    // the model without being rebuilt.
    void sectionsFollowTheLayerAndThePlayer()
    {
        Annotator annotator;
        BatchToolsPanel panel(&annotator.tools, BatchToolsPanel::Inspector::player);
        panel.show();
        // Asks the panel again on each call, since the set of sections and their titles change
        // between the checks.
        const auto titles = [&] {
            QStringList out;
            for (BatchToolSection *section : panel.visibleSections())
                out << section->title();
            return out;
        };
        QCOMPARE(titles(), (QStringList{"Copy Player P1 Regions to All", "Copy Player P1 Card Values to All",
                                        "Fill Player Card Labels by Hash"}));
        annotator.model.setSelectedPlayerIndex(2);
        QCOMPARE(titles().first(), QStringLiteral("Copy Player P2 Regions to All"));
        annotator.model.setActiveLayer(EditLayer::tokens);
        QCOMPARE(titles(), QStringList{"Copy Player P2 Regions to All"});
        // Even a panel made for the player inspector switches to the board tools on the board
        // layer.
        annotator.model.setActiveLayer(EditLayer::board);
        QCOMPARE(titles(), (QStringList{"Copy Board/Pot Regions to All", "Fill Board Labels by Hash"}));
        BatchToolsPanel boardPanel(&annotator.tools, BatchToolsPanel::Inspector::board);
        QCOMPARE(boardPanel.visibleSections().size(), std::size_t(2));

        // The sliders show two decimals.
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("copyPlayerRegionsIoUSliderValue"))->text(), QStringLiteral("0.25"));
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("copyPlayerRegionsCenterSliderValue"))->text(),
                 QStringLiteral("0.12"));
        // Slider steps are hundredths: position 10 is stored as 0.1 and shown as "0.10", with the
        // trailing zero kept.
        panel.findChild<QSlider *>(QStringLiteral("copyPlayerRegionsCenterSlider"))->setValue(10);
        QCOMPARE(annotator.model.state().batchCenterMaxDist, 0.1);
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("copyPlayerRegionsCenterSliderValue"))->text(),
                 QStringLiteral("0.10"));
    }

    // The flag in the state and the popup must agree in both directions: a click on the info
    // button sets the flag and opens the popup, and closing the popup clears the flag again.
    void helpOpensAndClosesThroughTheState()
    {
        Annotator annotator;
        BatchToolsPanel panel(&annotator.tools, BatchToolsPanel::Inspector::player);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        BatchToolSection *section = panel.section(Tool::playerRegions);
        auto *info = section->findChild<QToolButton *>(QStringLiteral("copyPlayerRegionsInfo"));
        QTest::mouseClick(info, Qt::LeftButton);
        QVERIFY(annotator.model.state().showApplyPlayerInfo);
        QVERIFY(section->helpPopup()->isVisible());
        QCOMPARE(section->helpPopup()->width(), 320);
        // Closes the popup directly, without the info button, so the flag can only be cleared by
        // the popup reporting that it closed.
        section->helpPopup()->close(); // a click elsewhere
        QVERIFY(!annotator.model.state().showApplyPlayerInfo);
        QCOMPARE(panel.section(Tool::cardValues)->helpPopup()->width(), 300);
    }

    // Without a pot box the switch is disabled but keeps its tick, so the user's choice is not
    // lost. The section can still run, because the board half does not depend on the pot.
    void potSwitchNeedsAPotBox()
    {
        Annotator annotator;
        BatchToolsPanel panel(&annotator.tools, BatchToolsPanel::Inspector::board);
        auto *pot = panel.findChild<QAbstractButton *>(QStringLiteral("copyBoardPot_CopyPotRect"));
        QVERIFY(pot->isEnabled() && pot->isChecked());
        annotator.model.editManifest([](DatasetManifest &m) { m.table.potRect.reset(); });
        QVERIFY(!pot->isEnabled());
        QVERIFY(pot->isChecked());
        QVERIFY(panel.section(Tool::boardPot)->runButton()->isEnabled());
        QTest::mouseClick(panel.section(Tool::boardPot)->runButton(), Qt::LeftButton);
        // Compared without waiting: the pot half reports its missing box during the click itself.
        QCOMPARE(labelText(&panel, QStringLiteral("copyBoardPotSecondStatus")), QStringLiteral("Pot: Set potRect first"));
    }

    // Follows one preview from the click to its result. The checks straight after the click do not
    // wait, so the busy state has to be set before control returns to the event loop.
    void aRunShowsItsProgressAndResult()
    {
        Annotator annotator;
        BatchToolsPanel panel(&annotator.tools, BatchToolsPanel::Inspector::board);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        BatchToolSection *boardPot = panel.section(Tool::boardPot);
        QTest::mouseClick(boardPot->previewButton(), Qt::LeftButton);
        QVERIFY(boardPot->findChild<QProgressBar *>(QStringLiteral("copyBoardPotBusy"))->isVisible());
        QVERIFY(!boardPot->runButton()->isEnabled());
        // One running tool blocks the others too, here the label fill in the same panel.
        QVERIFY(!panel.section(Tool::boardLabels)->runButton()->isEnabled());
        QCOMPARE(labelText(&panel, QStringLiteral("copyBoardPotStatus")), QStringLiteral("Board: Processing…"));
        // All three snapshots of the fixture count as scanned and as targets, so the loaded
        // manifest is included in the numbers.
        QTRY_COMPARE(labelText(&panel, QStringLiteral("copyBoardPotStatus")),
                     QStringLiteral("Board: Preview: manifests scanned=3, boards to apply=3"));
        QCOMPARE(labelText(&panel, QStringLiteral("copyBoardPotSecondStatus")),
                 QStringLiteral("Pot: Preview: manifests scanned=3, pot applied=3"));
        QVERIFY(!boardPot->findChild<QProgressBar *>(QStringLiteral("copyBoardPotBusy"))->isVisible());
        // Awaited rather than compared, as the buttons may come back a little later than the
        // result text.
        QTRY_VERIFY(boardPot->runButton()->isEnabled());
    }

    void panelInAnInspectorColumn_data()
    {
        QTest::addColumn<int>("layer");
        QTest::newRow("player cards") << int(EditLayer::cards);
        QTest::newRow("board cards") << int(EditLayer::board);
    }

    // The inner block destroys the column and the annotator before the old palette returns, so no
    // widget of this test lives through the second palette change.
    void panelInAnInspectorColumn()
    {
        QFETCH(int, layer);
        const QPalette previous = QApplication::palette();
        QApplication::setPalette(darkPalette());
        {
            Annotator annotator;
            annotator.model.setActiveLayer(EditLayer(layer));
            // The inspector column is 320 to 420 wide; the panel sits in it and scrolls.
            QScrollArea column;
            column.setWidgetResizable(true);
            // The scroll area takes ownership in setWidget(), so the panel is not deleted here.
            // The column is declared after the annotator and therefore takes the panel down before
            // the controller.
            auto *panel = new BatchToolsPanel(&annotator.tools, BatchToolsPanel::Inspector::player);
            column.setWidget(panel);
            column.resize(420, 800);
            column.show();
            QVERIFY(QTest::qWaitForWindowExposed(&column));
            // Clicks every section without a pause, then waits once for the controller to come to
            // rest.
            for (BatchToolSection *section : panel->visibleSections())
                QTest::mouseClick(section->previewButton(), Qt::LeftButton);
            QTRY_VERIFY(!annotator.tools.isBusy());
            for (BatchToolSection *section : panel->visibleSections()) {
                // This time each preview ends before the next click, so every section has had its
                // own run before the picture is taken and the layout is checked with the status
                // texts filled in.
                QTest::mouseClick(section->previewButton(), Qt::LeftButton);
                QTRY_VERIFY(!annotator.tools.isBusy());
            }
            saveShot(&column, QStringLiteral("batchtools"),
                     layer == int(EditLayer::board) ? QStringLiteral("batch-tools-board") : QStringLiteral("batch-tools-cards"));
            checkNothingSqueezed(panel, &column, QStringLiteral("panel"));
        }
        QApplication::setPalette(previous);
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestBatchToolsPanel)
#include "test_batch_tools_panel.moc"
