// The Session screen's inspector, offscreen: the column (width limits, card
// order, the toolbar toggle), and each card bound to a Session tab on fakes:
// capture (displays, Play/Stop with Space, Advanced and its stored state, the
// sliders and their stored values), models (slots, install of fixture models,
// a failed install, reset, the eight thresholds reaching the settings, the
// coordinator and one engine rebuild), dataset (save, Auto, the stepper, the
// two switches), performance and live export.

#include "InspectorTestSupport.h"
#include "support/DarkPalette.h"
#include "support/DieWhileLoading.h"
#include "support/TestModels.h"

#include "widgets/controls/AdvancedToggleButton.h"
#include "widgets/controls/CardChrome.h"
#include "screen/inspector/ControlsCaptureView.h"
#include "screen/inspector/ControlsDatasetView.h"
#include "screen/inspector/ControlsLiveExportView.h"
#include "screen/inspector/ControlsModelsView.h"
#include "screen/inspector/ControlsPerfView.h"
#include "widgets/controls/ElidedLabel.h"
#include "screen/inspector/LiveExportURLField.h"
#include "screen/inspector/RectToggle.h"
#include "widgets/controls/StatusDot.h"
#include "widgets/style/AppStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSplitter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QSettings settings()
{
    return QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
}

QVariant stored(const QString &key)
{
    return settings().value(key);
}

QString labelsJson(const QStringList &labels)
{
    QStringList quoted;
    for (const QString &label : labels)
        quoted << QLatin1Char('"') + label + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString makeDetector(const QString &folder, const QString &name, const QStringList &labels)
{
    TestModels::DetectorSpec spec;
    spec.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
    spec.scores = {std::vector<float>(std::size_t(labels.size()), 0.1f)};
    spec.metadata.insert(QStringLiteral("classLabels"), labelsJson(labels));
    return TestModels::makeDetector(folder, name, spec);
}

QStringList filesUnder(const QString &folder, const QString &pattern)
{
    QStringList found;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

RecognitionResult someTable()
{
    RecognitionResult result;
    result.message = QStringLiteral("OK");
    result.players = {PlayerInfo{QStringLiteral("Alice"), QStringLiteral("1,250"), QStringLiteral("50"), {}}};
    result.table.pot = QStringLiteral("300");
    return result;
}

} // namespace

class TestInspector : public QObject {
    Q_OBJECT

private slots:
    void init() { settings().clear(); }

    // ---- rules shown by the cards ----

    void wholeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("truncated") << 29.9 << "29";
        QTest::newRow("off the width step") << 1000.0 << "1000";
        QTest::newRow("toward zero") << -0.5 << "0";
        QTest::newRow("not a number") << std::nan("") << "—";
        QTest::newRow("infinite") << HUGE_VAL << "—";
        QTest::newRow("too large") << 1e30 << "—";
    }
    void wholeNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ControlsCaptureView::wholeNumberText(value), text);
    }

    void displayTitles_data()
    {
        QTest::addColumn<CaptureDisplay>("display");
        QTest::addColumn<QString>("title");
        QTest::newRow("output and size") << CaptureDisplay{370, "HDMI-1", QRect(1920, 0, 2560, 1440), false}
                                         << "HDMI-1 — 2560 × 1440";
        QTest::newRow("no output name") << CaptureDisplay{7, "", QRect(0, 0, 800, 600), true} << "Display 7 — 800 × 600";
        QTest::newRow("no size") << CaptureDisplay{9, "eDP-1", QRect(), true} << "eDP-1";
    }
    void displayTitles()
    {
        QFETCH(CaptureDisplay, display);
        QFETCH(QString, title);
        QCOMPARE(ControlsCaptureView::displayTitle(display), title);
    }

    void intervalStepper_data()
    {
        QTest::addColumn<double>("bound");
        QTest::addColumn<int>("shown");
        QTest::addColumn<double>("decreased");
        QTest::addColumn<double>("increased");
        QTest::newRow("rounded") << 7.6 << 8 << 7.0 << 9.0;
        QTest::newRow("half away from zero") << 7.5 << 8 << 7.0 << 9.0;
        QTest::newRow("below one") << 0.2 << 1 << 1.0 << 2.0;
        QTest::newRow("above the top") << 500.0 << 300 << 299.0 << 300.0;
        QTest::newRow("at one") << 1.0 << 1 << 1.0 << 2.0;
        QTest::newRow("at the top") << 300.0 << 300 << 299.0 << 300.0;
        QTest::newRow("not a number") << std::nan("") << 1 << 1.0 << 2.0;
    }
    void intervalStepper()
    {
        QFETCH(double, bound);
        QFETCH(int, shown);
        QFETCH(double, decreased);
        QFETCH(double, increased);
        QCOMPARE(ControlsDatasetView::shownInterval(bound), shown);
        QCOMPARE(ControlsDatasetView::decreasedInterval(bound), decreased);
        QCOMPARE(ControlsDatasetView::increasedInterval(bound), increased);
    }

    void cpuText_data()
    {
        QTest::addColumn<double>("usage");
        QTest::addColumn<QString>("text");
        QTest::newRow("idle") << 0.0 << "0%";
        QTest::newRow("full") << 1.0 << "100%";
        QTest::newRow("rounded") << 0.374 << "37%";
        QTest::newRow("up") << 0.376 << "38%";
    }
    void cpuText()
    {
        QFETCH(double, usage);
        QFETCH(QString, text);
        QCOMPARE(ControlsPerfView::cpuText(usage), text);
    }

    void labelsLine_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"back"} << "labels: back";
        QTest::newRow("ten: first eight")
            << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"} << "labels: a, b, c, d, e, f, g, h";
    }
    void labelsLine()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, text);
        QCOMPARE(ControlsModelsView::labelsText(labels), text);
    }

    void urlShownWithoutSecrets_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain stays as typed") << "https://example.com/api/poker/state"
                                              << "https://example.com/api/poker/state";
        QTest::newRow("user-info and query") << "https://bob:s3cret@example.com/api/poker/state?token=abc#x"
                                             << "https://example.com/api/poker/state";
        QTest::newRow("query only") << "http://127.0.0.1:8080/state?key=k" << "http://127.0.0.1:8080/state";
        QTest::newRow("not an address") << "not a url" << "not a url";
        QTest::newRow("empty") << "" << "";
    }
    void urlShownWithoutSecrets()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(LiveExportURLField::redactedText(typed), shown);
    }

    // ---- the column ----

    void columnHoldsTheSixCardsInOrderWithinItsWidthLimits()
    {
        InspectorFixture f;
        InspectorColumn &column = *f.inspector;
        const auto &cards = column.cards();
        QCOMPARE(cards[0]->content(), static_cast<QWidget *>(column.captureView()));
        QCOMPARE(cards[1]->content()->objectName(), QStringLiteral("layoutPanelSlot"));
        QCOMPARE(cards[2]->content(), static_cast<QWidget *>(column.modelsView()));
        QCOMPARE(cards[3]->content(), static_cast<QWidget *>(column.datasetView()));
        QCOMPARE(cards[4]->content(), static_cast<QWidget *>(column.perfView()));
        QCOMPARE(cards[5]->content(), static_cast<QWidget *>(column.liveExportView()));
        QCOMPARE(cards[0]->minimumHeightBound(), std::nullopt);
        QCOMPARE(cards[2]->minimumHeightBound(), std::optional(140));
        QCOMPARE(cards[3]->minimumHeightBound(), std::optional(120));
        QCOMPARE(cards[4]->minimumHeightBound(), std::optional(80));
        // A bound raises a short panel; a taller one keeps what its content needs.
        CardChrome small(new QLabel(QStringLiteral("short")), 140);
        QCOMPARE(small.sizeHint().height(), 140);
        QCOMPARE(small.minimumSizeHint().height(), 140);
        auto *tallContent = new QWidget;
        tallContent->setMinimumHeight(300);
        CardChrome tall(tallContent, 140);
        QCOMPARE(tall.minimumSizeHint().height(), 316);
        // The Layout card shows once its panel is given, in second place.
        QVERIFY(cards[1]->isHidden());
        auto *layoutPanel = new QLabel(QStringLiteral("Layout"));
        column.setLayoutPanel(layoutPanel);
        QVERIFY(!cards[1]->isHidden());
        QCOMPARE(layoutPanel->parentWidget(), cards[1]->content());

        QCOMPARE(column.sizeHint().width(), 380);
        QSplitter splitter;
        auto *rest = new QWidget;
        splitter.addWidget(rest);
        splitter.addWidget(f.inspector.release());
        splitter.resize(1600, 800);
        splitter.show();
        splitter.setSizes({1500, 100});
        QCOMPARE(splitter.widget(1)->width(), 320);
        splitter.setSizes({100, 1500});
        QCOMPARE(splitter.widget(1)->width(), 520);
    }

    void toolbarShowsAndHidesTheInspector()
    {
        InspectorFixture f;
        f.view->show();
        auto *toggle = f.view->findChild<QToolButton *>(QStringLiteral("controlsToggle"));
        QVERIFY(toggle);
        // The screen's own inspector column, with the Layout card second.
        InspectorColumn *shown = f.view->inspector();
        QVERIFY(shown);
        QCOMPARE(shown->parentWidget()->window(), static_cast<QWidget *>(f.view.get()));
        QVERIFY(!shown->cards()[1]->isHidden());
        QVERIFY(!f.view->isControlsSidebarPresented());
        QVERIFY(!shown->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(f.view->isControlsSidebarPresented());
        QVERIFY(shown->isVisible());
        QCOMPARE(toggle->toolTip(), QStringLiteral("Hide Controls"));
        QVERIFY(shown->width() >= 320 && shown->width() <= 520);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!shown->isVisible());
    }

    // ---- capture ----

    void captureListsDisplaysAndSelects()
    {
        InspectorFixture f;
        f.show();
        auto *picker = f.find<QComboBox>(QStringLiteral("displayPicker"));
        QCOMPARE(picker->count(), 2);
        // Named by output and size; the id stays the key.
        QCOMPARE(picker->itemText(0), QStringLiteral("DP-1 — 1920 × 1080"));
        QCOMPARE(picker->itemText(1), QStringLiteral("HDMI-1 — 1280 × 720"));
        QCOMPARE(picker->itemData(1).value<quint32>(), 202u);
        QCOMPARE(picker->currentIndex(), 0);

        // Choosing sets the screen's selection and the coordinator's at once.
        picker->setCurrentIndex(1);
        emit picker->activated(1);
        QCOMPARE(f.view->selectedDisplayID(), std::optional<quint32>(202));
        QCOMPARE(f.vm().selectedDisplayID(), std::optional<quint32>(202));

        // Refresh lists again and keeps the choice.
        const int before = f.displays->listings;
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("refreshDisplaysButton")), Qt::LeftButton);
        QTRY_COMPARE(f.displays->listings, before + 1);
        QCOMPARE(picker->currentIndex(), 1);
        QCOMPARE(f.find<QToolButton>(QStringLiteral("refreshDisplaysButton"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+R")));

        // Play starts on the chosen display.
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("captureToggleButton")), Qt::LeftButton);
        QTRY_VERIFY(f.vm().isCapturing());
        QCOMPARE(f.service()->lastSource.id, 202u);
    }

    void captureWithoutDisplaysLeavesTheOutcomeToTheCoordinator()
    {
        InspectorFixture f;
        f.displays->displays.clear();
        f.view->show();
        f.inspector->show();
        auto *picker = f.find<QComboBox>(QStringLiteral("displayPicker"));
        QTRY_COMPARE(f.displays->listings, 1);
        QCOMPARE(picker->count(), 0);
        auto *play = f.find<QPushButton>(QStringLiteral("captureToggleButton"));
        QVERIFY(play->isEnabled());
        QTest::mouseClick(play, Qt::LeftButton);
        QVERIFY(f.vm().logBufferService().pending().contains(QStringLiteral("Select a screen to capture.")));
        QVERIFY(!f.vm().isCapturing());
        QVERIFY(f.made.empty());
    }

    void spaceStartsAndStopsCapture()
    {
        InspectorFixture f;
        f.show();
        f.inspector->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.inspector.get()));
        auto *play = f.find<QPushButton>(QStringLiteral("captureToggleButton"));
        QCOMPARE(play->text(), QStringLiteral("Play"));
        QCOMPARE(play->property("symbol").toString(), QStringLiteral("play.fill"));

        QTest::keyClick(f.inspector.get(), Qt::Key_Space);
        QTRY_VERIFY(f.vm().isCapturing());
        QCOMPARE(play->text(), QStringLiteral("Stop"));
        QCOMPARE(play->property("symbol").toString(), QStringLiteral("stop.fill"));
        QCOMPARE(play->property("tint").value<QColor>(), AppStyle::green());

        QTest::keyClick(f.inspector.get(), Qt::Key_Space);
        QTRY_VERIFY(!f.vm().isCapturing());
        QCOMPARE(play->text(), QStringLiteral("Play"));

        // A focused switch takes Space for itself; capture stays as it is.
        RectToggle *usesML = f.inspector->datasetView()->usesMLToggle();
        usesML->setFocus();
        QVERIFY(usesML->isOn());
        QTest::keyClick(f.inspector.get(), Qt::Key_Space);
        QTRY_VERIFY(!usesML->isOn());
        QVERIFY(!f.vm().isCapturing());
        QCOMPARE(f.service()->startCalls, 1);
    }

    void advancedSectionAndItsStoredState()
    {
        InspectorFixture f;
        f.show();
        auto *button = f.find<AdvancedToggleButton>(QStringLiteral("captureAdvancedButton"));
        auto *section = f.find<QWidget>(QStringLiteral("captureAdvancedSection"));
        QVERIFY(button->isCollapsed());
        QCOMPARE(button->chevronSymbol(), QStringLiteral("chevron.down"));
        QVERIFY(!section->isVisible());

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(section->isVisible());
        QCOMPARE(button->chevronSymbol(), QStringLiteral("chevron.up"));
        QCOMPARE(stored(QStringLiteral("PokerLog.captureAdvancedCollapsed")).toBool(), false);
        QCOMPARE(f.find<QLabel>(QStringLiteral("captureAdvancedNote"))->text(), QStringLiteral("Applied on next start"));

        // A new panel (the next launch) opens as it was left.
        ControlsCaptureView again;
        QVERIFY(!again.isAdvancedCollapsed());

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!section->isVisible());
        QCOMPARE(stored(QStringLiteral("PokerLog.captureAdvancedCollapsed")).toBool(), true);
    }

    void frameRateAndWidthSlidersReachTheCoordinatorAndTheSettings()
    {
        InspectorFixture f;
        f.show();
        QTest::mouseClick(f.find<AdvancedToggleButton>(QStringLiteral("captureAdvancedButton")), Qt::LeftButton);
        auto *fps = f.find<QSlider>(QStringLiteral("fpsSlider"));
        auto *width = f.find<QSlider>(QStringLiteral("targetWidthSlider"));
        QCOMPARE(fps->minimum(), 15);
        QCOMPARE(fps->maximum(), 60);
        QCOMPARE(f.find<QLabel>(QStringLiteral("fpsValue"))->text(), QStringLiteral("24"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("targetWidthValue"))->text(), QStringLiteral("1280 px"));

        fps->setValue(30);
        QCOMPARE(f.vm().fps(), 30.0);
        QCOMPARE(f.find<QLabel>(QStringLiteral("fpsValue"))->text(), QStringLiteral("30"));
        // Width moves in steps of 80 from 640.
        width->setValue(width->maximum());
        QCOMPARE(f.vm().targetWidth(), 1920.0);
        width->setValue(1);
        QCOMPARE(f.vm().targetWidth(), 720.0);
        QCOMPARE(f.find<QLabel>(QStringLiteral("targetWidthValue"))->text(), QStringLiteral("720 px"));
        // Both are kept for the next launch.
        QCOMPARE(stored(QStringLiteral("PokerLog.fps")).toDouble(), 30.0);
        QCOMPARE(stored(QStringLiteral("PokerLog.targetWidth")).toDouble(), 720.0);

        // Values set elsewhere show truncated, off-step widths as they are.
        f.vm().setFps(29.9);
        f.vm().setTargetWidth(1000);
        QCOMPARE(f.find<QLabel>(QStringLiteral("fpsValue"))->text(), QStringLiteral("29"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("targetWidthValue"))->text(), QStringLiteral("1000 px"));

        // A running capture keeps the settings it started with.
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("captureToggleButton")), Qt::LeftButton);
        QTRY_VERIFY(f.vm().isCapturing());
        const double started = f.service()->lastFps;
        fps->setValue(50);
        QCOMPARE(f.vm().fps(), 50.0);
        QCOMPARE(f.service()->lastFps, started);
        QCOMPARE(f.service()->startCalls, 1);
    }

    // The width slider's top is the chosen display's own width (1920 at
    // least); choosing a display leaves the width as it was.
    void widthSliderReachesTheChosenDisplaysWidth()
    {
        InspectorFixture f;
        const CaptureDisplay wide{303, QStringLiteral("DP-2"), QRect(0, 0, 2560, 1440), false};
        const CaptureDisplay small{404, QStringLiteral("eDP-1"), QRect(0, 0, 1366, 768), false};
        f.show();
        f.displays->displays = {InspectorFixture::kFirst, wide, small};
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("refreshDisplaysButton")), Qt::LeftButton);
        QTest::mouseClick(f.find<AdvancedToggleButton>(QStringLiteral("captureAdvancedButton")), Qt::LeftButton);
        auto *picker = f.find<QComboBox>(QStringLiteral("displayPicker"));
        auto *width = f.find<QSlider>(QStringLiteral("targetWidthSlider"));
        auto choose = [&](int index) {
            picker->setCurrentIndex(index);
            emit picker->activated(index);
        };

        choose(1);
        QCOMPARE(f.vm().targetWidth(), 1280.0);
        QVERIFY(!stored(QStringLiteral("PokerLog.targetWidth")).isValid());
        QCOMPARE(width->value(), (1280 - 640) / 80);
        width->setValue(width->maximum());
        QCOMPARE(f.vm().targetWidth(), 2560.0);
        QCOMPARE(f.find<QLabel>(QStringLiteral("targetWidthValue"))->text(), QStringLiteral("2560 px"));
        QCOMPARE(stored(QStringLiteral("PokerLog.targetWidth")).toDouble(), 2560.0);

        // A narrower display keeps the width chosen; its slider stops at 1920.
        choose(2);
        QCOMPARE(f.vm().targetWidth(), 2560.0);
        QCOMPARE(width->value(), width->maximum());
        width->setValue(width->maximum() - 1);
        width->setValue(width->maximum());
        QCOMPARE(f.vm().targetWidth(), 1920.0);
    }

    // ---- models and thresholds ----

    void modelSlotsShowBuiltInAtFirst()
    {
        InspectorFixture f;
        f.show();
        const QStringList titles{"Player Areas Detector…", "Board Cards Detector…", "Card Classifier…",
                                 "Strategy (Tabular)…"};
        for (int slot = 0; slot < 4; ++slot) {
            QCOMPARE(f.find<QPushButton>(QStringLiteral("modelPickButton%1").arg(slot))->text(), titles[slot]);
            QCOMPARE(f.find<ElidedLabel>(QStringLiteral("modelFileName%1").arg(slot))->text(),
                     QStringLiteral("Built‑in"));
            QVERIFY(f.find<QToolButton>(QStringLiteral("modelResetButton%1").arg(slot))->isHidden());
            QVERIFY(f.find<QLabel>(QStringLiteral("modelLabels%1").arg(slot))->isHidden());
        }
        // Empty slots are judged by the coordinator; the dot says its word.
        auto *classifierDot = f.find<StatusDot>(QStringLiteral("modelValidity2"));
        QCOMPARE(classifierDot->toolTip(), ControlsModelsView::validityText(f.vm().classifierModelValidity()));
        QCOMPARE(f.find<StatusDot>(QStringLiteral("modelValidity0"))->toolTip(), QStringLiteral("Unknown"));
        QCOMPARE(f.find<StatusDot>(QStringLiteral("modelValidity0"))->color(), ControlsModelsView::validityColor(ModelValidity::unknown));
    }

    void slotsSayLoadingWhileTheModelsLoad()
    {
        InspectorFixture f;
        f.show();
        QTemporaryDir picked;
        const QString player = makeDetector(picked.path(), QStringLiteral("players.onnx"), {"c1", "c2"});
        f.vm().reloadModels(player, std::nullopt, std::nullopt, std::nullopt);
        // The request returns before the file is read; every slot says so.
        for (int slot = 0; slot < 4; ++slot)
            QCOMPARE(f.find<ElidedLabel>(QStringLiteral("modelFileName%1").arg(slot))->text(),
                     ControlsModelsView::kLoadingText);
        QTRY_COMPARE(f.find<ElidedLabel>(QStringLiteral("modelFileName0"))->text(), QStringLiteral("players.onnx"));
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("modelFileName1"))->text(), QStringLiteral("Built‑in"));
    }

    void installAFixtureModelThenAFailingOneThenReset()
    {
        InspectorFixture f;
        f.show();
        QTemporaryDir picked;
        f.nextPick = makeDetector(picked.path(), QStringLiteral("player_areas_detector_v2.onnx"),
                                  {"c1", "c2", "name", "stack", "bet"});
        auto *pick = f.find<QPushButton>(QStringLiteral("modelPickButton0"));
        QTest::mouseClick(pick, Qt::LeftButton);
        QCOMPARE(f.picks, 1);
        // Busy from the choice until the install is done: no second operation.
        QVERIFY(!pick->isEnabled());
        QVERIFY(f.inspector->isSlotBusy(0));
        QTest::mouseClick(pick, Qt::LeftButton);
        QCOMPARE(f.picks, 1);
        QTRY_VERIFY(!f.inspector->isSlotBusy(0));
        QVERIFY(pick->isEnabled());

        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("modelFileName0"))->text(),
                 QStringLiteral("player_areas_detector_v2.onnx"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("modelLabels0"))->text(), QStringLiteral("labels: c1, c2, name, stack, bet"));
        QVERIFY(!f.find<QLabel>(QStringLiteral("modelLabels0"))->isHidden());
        QCOMPARE(f.find<StatusDot>(QStringLiteral("modelValidity0"))->toolTip(), QStringLiteral("Valid"));
        QVERIFY(!f.find<QToolButton>(QStringLiteral("modelResetButton0"))->isHidden());
        // The stored path is the installed copy, not the picked file.
        const QString installed = stored(QStringLiteral("PokerLog.playerDetectorPath")).toString();
        QVERIFY2(installed.startsWith(f.modelsRoot()), qPrintable(installed));
        QVERIFY(QFileInfo(installed).isFile());
        QVERIFY(f.vm().customPlayerDetector());

        // A file that is no model: the error is shown, the working model stays.
        f.nextPick = TestModels::writeFile(picked.path(), QStringLiteral("broken.onnx"), "not a model");
        QTest::mouseClick(pick, Qt::LeftButton);
        QTRY_VERIFY(!f.inspector->isSlotBusy(0));
        QVERIFY(f.vm().lastErrorMessage().has_value());
        QVERIFY2(f.vm().lastErrorMessage()->startsWith(QStringLiteral("Failed to install model: ")),
                 qPrintable(*f.vm().lastErrorMessage()));
        QCOMPARE(stored(QStringLiteral("PokerLog.playerDetectorPath")).toString(), installed);
        QVERIFY(QFileInfo(installed).isFile());
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("modelFileName0"))->text(),
                 QStringLiteral("player_areas_detector_v2.onnx"));
        QVERIFY(f.vm().customPlayerDetector());

        // Cancelling the picker changes nothing.
        f.nextPick.reset();
        QTest::mouseClick(pick, Qt::LeftButton);
        QVERIFY(!f.inspector->isSlotBusy(0));
        QCOMPARE(stored(QStringLiteral("PokerLog.playerDetectorPath")).toString(), installed);

        // Reset forgets the slot's setting and shows the built-in behaviour.
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("modelResetButton0")), Qt::LeftButton);
        QVERIFY(f.inspector->isSlotBusy(0));
        QTRY_VERIFY(!f.inspector->isSlotBusy(0));
        QVERIFY(!stored(QStringLiteral("PokerLog.playerDetectorPath")).isValid());
        QTRY_COMPARE(f.find<ElidedLabel>(QStringLiteral("modelFileName0"))->text(), QStringLiteral("Built‑in"));
        QVERIFY(f.find<QToolButton>(QStringLiteral("modelResetButton0"))->isHidden());
        QVERIFY(!f.vm().customPlayerDetector());
    }

    void strategySlotInstallsAnXGBoostModel()
    {
        InspectorFixture f;
        f.show();
        QTemporaryDir picked;
        TestModels::StrategySpec spec;
        spec.classLabels = QStringList{"fold", "call", "raise"};
        f.nextPick = TestModels::makeStrategy(picked.path(), QStringLiteral("strategy.json"), spec);
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("modelPickButton3")), Qt::LeftButton);
        QTRY_VERIFY(!f.inspector->isSlotBusy(3));
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("modelFileName3"))->text(), QStringLiteral("strategy.json"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("modelLabels3"))->text(), QStringLiteral("labels: fold, call, raise"));
        QCOMPARE(f.find<StatusDot>(QStringLiteral("modelValidity3"))->toolTip(), QStringLiteral("Valid"));
        QVERIFY(stored(QStringLiteral("PokerLog.strategyModelPath")).toString().startsWith(f.modelsRoot()));
        // The other slots keep theirs.
        QVERIFY(!stored(QStringLiteral("PokerLog.playerDetectorPath")).isValid());
        QCOMPARE(InspectorColumn::modelFileFilter(3), QStringLiteral("XGBoost models (*.json *.ubj)"));
        QCOMPARE(InspectorColumn::modelFileFilter(0), QStringLiteral("ONNX models (*.onnx)"));
    }

    // A model whose last load took Quorvel down is not loaded at the next start:
    // its slot keeps the file's name and says why, and so does the log.
    void aModelWhoseLoadDidNotFinishIsNotLoadedAgain()
    {
        // On the manual clock the log flushes only when the test moves it: on a
        // slow run a flush could otherwise hand the line to the screen's own
        // handler before this test's is in place.
        InspectorFixture f(true);
        QTemporaryDir picked;
        const ModelsManager manager(f.modelsRoot());
        const Expected<QString> installed =
            manager.installModel(makeDetector(picked.path(), QStringLiteral("seats.onnx"), {"c1", "c2", "name", "stack", "bet"}),
                                 ModelsManager::ModelSlot::playerDetector);
        QVERIFY2(installed, qPrintable(installed.error()));
        settings().setValue(QStringLiteral("PokerLog.playerDetectorPath"), *installed);
        // The process that loaded it last died while loading.
        QVERIFY(dieWhileLoading(manager.loadMarker(), *installed));

        // Under a dark palette, as the screenshot shows it.
        const QPalette dark = darkPalette();
        f.inspector->setPalette(dark);
        f.show();
        // This fixture keeps no log store: catch the lines the log flushes.
        QStringList logged;
        f.vm().setLogFlushHandler([&logged](const QStringList &lines) { logged << lines; });
        auto *why = f.find<QLabel>(QStringLiteral("modelLabels0"));
        QTRY_VERIFY(!why->isHidden());
        QVERIFY2(why->text().startsWith(QLatin1String("seats.onnx was not loaded: its last load did not finish")),
                 qPrintable(why->text()));
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("modelFileName0"))->text(), QStringLiteral("seats.onnx"));
        QVERIFY(!f.find<QToolButton>(QStringLiteral("modelResetButton0"))->isHidden());
        QVERIFY(!f.vm().customPlayerDetector());
        f.scheduler->advance(std::chrono::seconds(1));
        QTRY_VERIFY(logged.contains(why->text()));
        // The whole reason is shown, not cut after two lines, and in the window's text colour.
        QVERIFY(why->heightForWidth(why->width()) <= why->maximumHeight());
        QCOMPARE(why->palette().color(QPalette::WindowText), dark.color(QPalette::WindowText));
        saveShot(f.inspector.get(), QStringLiteral("inspector-model-not-loaded-again"));
    }

    void thresholdRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("shownDefault");
        QTest::addColumn<QString>("recommended");
        QTest::newRow("IoU") << "textIoU" << "IoU ≥" << 0.05 << 0.6 << "0.30" << "Recommended: 0.30";
        QTest::newRow("center") << "textCenterMaxDist" << "Center max dist ≤" << 0.02 << 0.3 << "0.12"
                                << "Recommended: 0.12";
        QTest::newRow("player") << "detMinConfPlayer" << "Player det ≥" << 0.0 << 0.95 << "0.40"
                                << "Recommended: 0.55";
        QTest::newRow("board") << "detMinConfBoard" << "Board det ≥" << 0.0 << 0.95 << "0.40" << "Recommended: 0.60";
        QTest::newRow("pot") << "detMinConfPot" << "Pot det ≥" << 0.0 << 0.95 << "0.40" << "Recommended: 0.55";
        QTest::newRow("text zones") << "textZoneDetMinConf" << "Text zones det ≥" << 0.0 << 0.95 << "0.30"
                                    << "Recommended: 0.46";
        QTest::newRow("classifier") << "clsMinConf" << "Classifier ≥" << 0.0 << 0.99 << "0.70"
                                    << "Recommended: 0.60";
        QTest::newRow("back") << "clsBackMinConf" << "Back ≥" << 0.0 << 0.99 << "0.50" << "Recommended: 0.50";
    }
    void thresholdRows()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QString, shownDefault);
        QFETCH(QString, recommended);
        InspectorFixture f;
        f.show();
        QTest::mouseClick(f.find<AdvancedToggleButton>(QStringLiteral("modelsAdvancedButton")), Qt::LeftButton);
        QCOMPARE(stored(QStringLiteral("PokerLog.modelsAdvancedCollapsed")).toBool(), false);
        auto *slider = f.find<QSlider>(QStringLiteral("thresholdSlider_") + name);
        QVERIFY(slider->isVisible());
        QCOMPARE(slider->minimum(), qRound(minimum * 100));
        QCOMPARE(slider->maximum(), qRound(maximum * 100));
        QCOMPARE(slider->width(), 160);
        QCOMPARE(f.find<QLabel>(QStringLiteral("thresholdValue_") + name)->text(), shownDefault);
        auto *labelButton = f.find<QToolButton>(QStringLiteral("thresholdLabel_") + name);
        QCOMPARE(labelButton->text(), label);

        // The label opens its help with the recommended value; a second click closes it.
        ControlsModelsView *models = f.inspector->modelsView();
        QVERIFY(!models->isInfoShown(name));
        labelButton->click();
        QVERIFY(models->isInfoShown(name));
        QCOMPARE(models->infoPopover(name)->findChild<QLabel *>(QStringLiteral("thresholdRecommended"))->text(),
                 recommended);
        labelButton->click();
        QVERIFY(!models->isInfoShown(name));

        // A slider step reaches the setting, then the coordinator.
        slider->setValue(slider->minimum() + 3);
        const double expected = (slider->minimum() + 3) / 100.0;
        QCOMPARE(stored(QStringLiteral("PokerLog.") + name).toDouble(), expected);
        QCOMPARE(f.vm().property(name.toLatin1().constData()).toDouble(), expected);
        QCOMPARE(f.find<QLabel>(QStringLiteral("thresholdValue_") + name)->text(),
                 ControlsModelsView::valueText(expected));
    }

    void aThresholdDragRebuildsTheEngineOnce()
    {
        InspectorFixture f(true);
        f.show();
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("captureToggleButton")), Qt::LeftButton);
        QTRY_VERIFY(f.vm().isCapturing());
        f.scheduler->advance(std::chrono::milliseconds(200));
        const std::size_t before = f.service()->configCalls.size();

        QTest::mouseClick(f.find<AdvancedToggleButton>(QStringLiteral("modelsAdvancedButton")), Qt::LeftButton);
        auto *slider = f.find<QSlider>(QStringLiteral("thresholdSlider_detMinConfPlayer"));
        for (int value : {45, 50, 55, 62}) {
            slider->setValue(value);
            f.scheduler->advance(std::chrono::milliseconds(10));
        }
        f.scheduler->advance(std::chrono::milliseconds(69));
        QCOMPARE(f.service()->configCalls.size(), before);
        f.scheduler->advance(std::chrono::milliseconds(2));
        QCOMPARE(f.service()->configCalls.size(), before + 1);
        QCOMPARE(f.service()->configCalls.back().thresholds.detMinConfPlayer, 0.62f);
        f.scheduler->advance(std::chrono::seconds(1));
        QCOMPARE(f.service()->configCalls.size(), before + 1);
        QCOMPARE(stored(QStringLiteral("PokerLog.detMinConfPlayer")).toDouble(), 0.62);
    }

    // ---- dataset ----

    void datasetSavesOnceAndSwitchesAutoCapture()
    {
        InspectorFixture f;
        f.show();
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("captureToggleButton")), Qt::LeftButton);
        QTRY_VERIFY(f.vm().isCapturing());
        QImage frame(320, 200, QImage::Format_RGB32);
        frame.fill(Qt::darkGreen);
        emit f.service()->previewPublisher(frame);
        QTRY_VERIFY(!f.vm().lastPreviewImage().isNull());

        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("captureOnceButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!filesUnder(f.datasetRoot(), QStringLiteral("manifest_*.json")).isEmpty(), 10000);

        auto *autoButton = f.find<QPushButton>(QStringLiteral("autoCaptureButton"));
        QCOMPARE(autoButton->property("symbol").toString(), QStringLiteral("play.circle"));
        QTest::mouseClick(autoButton, Qt::LeftButton);
        QVERIFY(f.vm().autoCaptureEnabled());
        QCOMPARE(stored(QStringLiteral("PokerLog.autoCaptureEnabled")).toBool(), true);
        QTRY_VERIFY(f.vm().autoCaptureIsRunning());
        QCOMPARE(autoButton->property("symbol").toString(), QStringLiteral("stop.circle"));
        QCOMPARE(autoButton->property("tint").value<QColor>(), AppStyle::red());
        QTest::mouseClick(autoButton, Qt::LeftButton);
        QVERIFY(!f.vm().autoCaptureEnabled());
        QCOMPARE(stored(QStringLiteral("PokerLog.autoCaptureEnabled")).toBool(), false);
        QTRY_VERIFY(!f.vm().autoCaptureIsRunning());
        QCOMPARE(autoButton->property("symbol").toString(), QStringLiteral("play.circle"));
    }

    // Before capture has delivered a frame the camera button and Auto could do
    // nothing: both are disabled and their tooltips say why. The first frame
    // enables them. Auto, once on, stays enabled so that it can be switched
    // off, and says that it waits while capture is stopped.
    void datasetButtonsWaitForFrames()
    {
        InspectorFixture f;
        f.show();
        auto *once = f.find<QToolButton>(QStringLiteral("captureOnceButton"));
        auto *autoButton = f.find<QPushButton>(QStringLiteral("autoCaptureButton"));
        auto *toggle = f.find<QPushButton>(QStringLiteral("captureToggleButton"));
        QVERIFY(!once->isEnabled());
        QCOMPARE(once->toolTip(), ControlsDatasetView::noFrameHelp());
        QVERIFY(!autoButton->isEnabled());
        QCOMPARE(autoButton->toolTip(), ControlsDatasetView::autoNeedsCaptureHelp());
        QTest::mouseClick(autoButton, Qt::LeftButton);
        QVERIFY(!f.vm().autoCaptureEnabled());
        QVERIFY(!stored(QStringLiteral("PokerLog.autoCaptureEnabled")).isValid());

        // Running, but no frame yet.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(f.vm().isCapturing());
        QVERIFY(!once->isEnabled());
        QVERIFY(!autoButton->isEnabled());

        QImage frame(320, 200, QImage::Format_RGB32);
        frame.fill(Qt::darkGreen);
        emit f.service()->previewPublisher(frame);
        QTRY_VERIFY(once->isEnabled());
        QCOMPARE(once->toolTip(), QStringLiteral("Capture"));
        QVERIFY(autoButton->isEnabled());
        QCOMPARE(autoButton->toolTip(), QString());
        QTest::mouseClick(autoButton, Qt::LeftButton);
        QVERIFY(f.vm().autoCaptureEnabled());

        // Stopped: no frame again; Auto stays on and waits for capture.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(!f.vm().isCapturing());
        QVERIFY(!once->isEnabled());
        QCOMPARE(once->toolTip(), ControlsDatasetView::noFrameHelp());
        QVERIFY(autoButton->isEnabled());
        QCOMPARE(autoButton->toolTip(), ControlsDatasetView::autoWaitsHelp());
        QTest::mouseClick(autoButton, Qt::LeftButton);
        QVERIFY(!f.vm().autoCaptureEnabled());
        QVERIFY(!autoButton->isEnabled());
        QCOMPARE(autoButton->toolTip(), ControlsDatasetView::autoNeedsCaptureHelp());
    }

    void intervalStepperWritesWholeSeconds()
    {
        InspectorFixture f;
        f.show();
        auto *text = f.find<QLabel>(QStringLiteral("intervalText"));
        QCOMPARE(text->text(), QStringLiteral("5 sec"));
        f.vm().setAutoCaptureInterval(7.6);
        QCOMPARE(text->text(), QStringLiteral("8 sec"));
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("intervalDecreaseButton")), Qt::LeftButton);
        QCOMPARE(f.vm().autoCaptureInterval(), 7.0);
        QCOMPARE(stored(QStringLiteral("PokerLog.autoCaptureInterval")).toDouble(), 7.0);
        QCOMPARE(text->text(), QStringLiteral("7 sec"));
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("intervalIncreaseButton")), Qt::LeftButton);
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("intervalIncreaseButton")), Qt::LeftButton);
        QCOMPARE(f.vm().autoCaptureInterval(), 9.0);
        f.vm().setAutoCaptureInterval(300);
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("intervalIncreaseButton")), Qt::LeftButton);
        QCOMPARE(f.vm().autoCaptureInterval(), 300.0);
        QCOMPARE(text->text(), QStringLiteral("300 sec"));
    }

    void theTwoSwitchesStoreAndSetTheCoordinator()
    {
        InspectorFixture f;
        f.show();
        RectToggle *usesML = f.inspector->datasetView()->usesMLToggle();
        RectToggle *crops = f.inspector->datasetView()->cardCropsToggle();
        QVERIFY(usesML->isOn());
        QVERIFY(crops->isOn());
        QCOMPARE(usesML->toolTip(),
                 QStringLiteral("If enabled, the manifest is populated with the results of the selected models."));
        QCOMPARE(usesML->accessibleName(), QStringLiteral("Use ML models"));
        QCOMPARE(usesML->accessibleDescription(), QStringLiteral("On"));
        QCOMPARE(usesML->shownSymbol(), QStringLiteral("cpu.fill"));

        // Anywhere in the rectangle, the space between title and dot included.
        QTest::mouseClick(usesML, Qt::LeftButton, {}, QPoint(usesML->width() - 30, usesML->height() / 2));
        QVERIFY(!usesML->isOn());
        QCOMPARE(stored(QStringLiteral("PokerLog.datasetUsesML")).toBool(), false);
        QVERIFY(!f.vm().datasetUsesML());
        QCOMPARE(usesML->accessibleDescription(), QStringLiteral("Off"));
        QCOMPARE(usesML->shownSymbol(), QStringLiteral("cpu"));

        QTest::mouseClick(crops, Qt::LeftButton);
        QCOMPARE(stored(QStringLiteral("PokerLog.saveCardCrops")).toBool(), false);
        QVERIFY(!f.vm().saveCardCrops());
        QTest::mouseClick(crops, Qt::LeftButton);
        QVERIFY(f.vm().saveCardCrops());
        QVERIFY(crops->isOn());

        // The title is the tooltip when there is no help text.
        RectToggle plain(QStringLiteral("Plain"), QStringLiteral("cpu"));
        QCOMPARE(plain.toolTip(), QStringLiteral("Plain"));
    }

    void rectToggleFillFollowsValueAndAppearance()
    {
        QVERIFY(RectToggle::fillColor(true, false) != RectToggle::fillColor(true, true));
        QVERIFY(qAbs(RectToggle::fillColor(true, true).alphaF() - 0.35f) < 0.001f);
        QVERIFY(qAbs(RectToggle::fillColor(true, false).alphaF() - 0.2f) < 0.001f);
        QVERIFY(qAbs(RectToggle::fillColor(false, true).alphaF() - 0.12f) < 0.001f);
        QVERIFY(qAbs(RectToggle::fillColor(false, false).alphaF() - 0.08f) < 0.001f);
        QCOMPARE(RectToggle::outlineWidth(true), 1.5);
        QCOMPARE(RectToggle::outlineWidth(false), 1.0);

        RectToggle toggle(QStringLiteral("Save card crops"), QStringLiteral("camera.viewfinder"));
        toggle.resize(200, 34);
        toggle.show();
        QVERIFY(!toggle.isDarkAppearance());
        QPalette dark = toggle.palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        toggle.setPalette(dark);
        QVERIFY(toggle.isDarkAppearance());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&toggle, &enter);
        QVERIFY(toggle.isHovered());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&toggle, &leave);
        QVERIFY(!toggle.isHovered());
    }

    // ---- performance ----

    void performanceShowsTheCpuLoad()
    {
        QTemporaryDir proc;
        const QString stat = proc.filePath(QStringLiteral("stat"));
        const auto writeStat = [&stat](const QByteArray &line) {
            QFile file(stat);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(line + "\ncpu0 0 0 0 0 0\n");
        };
        writeStat("cpu  1000 0 0 1000 0 0 0 0 0 0");
        InspectorFixture f(false, stat);
        f.show();
        QCOMPARE(f.inspector->perfView()->shownCpuText(), QStringLiteral("0%"));
        QCOMPARE(f.inspector->perfView()->shownGpuText(), QStringLiteral("—"));
        writeStat("cpu  1374 0 0 1626 0 0 0 0 0 0");
        QTRY_COMPARE_WITH_TIMEOUT(f.inspector->perfView()->shownCpuText(), QStringLiteral("37%"), 5000);
        QCOMPARE(f.inspector->perfView()->shownGpuText(), QStringLiteral("—"));
        // Both tiles share the width at the narrowest inspector.
        f.inspector->resize(InspectorColumn::kMinimumWidth, 1400);
        QApplication::processEvents();
        auto *cpu = f.find<QWidget>(QStringLiteral("cpuTile"));
        auto *gpu = f.find<QWidget>(QStringLiteral("gpuTile"));
        QCOMPARE(cpu->y(), gpu->y());
        QVERIFY(qAbs(cpu->width() - gpu->width()) <= 1);
    }

    // ---- live export ----

    void liveExportSwitchUrlPeriodAndStatus()
    {
        InspectorFixture f;
        f.show();
        auto *toggle = f.find<QCheckBox>(QStringLiteral("liveExportSwitch"));
        auto *url = f.find<LiveExportURLField>(QStringLiteral("liveExportURLField"));
        auto *apply = f.find<QPushButton>(QStringLiteral("liveExportApplyButton"));
        auto *status = f.find<QLabel>(QStringLiteral("liveExportStatusText"));
        QCOMPARE(toggle->toolTip(), QStringLiteral("Enable live export"));
        QCOMPARE(apply->text(), QStringLiteral("Save"));
        QVERIFY(!apply->isEnabled());
        QCOMPARE(status->text(), QStringLiteral("Idle"));
        QVERIFY(f.find<QLabel>(QStringLiteral("liveExportError"))->isHidden());

        // Typing writes the coordinator; Return (even while blank) and Apply store it.
        f.inspector->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.inspector.get()));
        url->setFocus();
        QTest::keyClicks(url, QStringLiteral("   "));
        QVERIFY(!apply->isEnabled());
        int applied = 0;
        connect(f.inspector->liveExportView(), &ControlsLiveExportView::applyRequested, this, [&applied] { ++applied; });
        QTest::keyClick(url, Qt::Key_Return);
        QCOMPARE(applied, 1);
        url->clear();
        QTest::keyClicks(url, QStringLiteral("https://bob:s3cret@127.0.0.1:9/api/poker/state?token=abc"));
        QCOMPARE(f.vm().liveExportURL(), QStringLiteral("https://bob:s3cret@127.0.0.1:9/api/poker/state?token=abc"));
        QVERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(stored(QStringLiteral("PokerLog.liveExport.url")).toString(), f.vm().liveExportURL());
        QCOMPARE(stored(QStringLiteral("PokerLog.liveExport.interval")).toDouble(), 5.0);
        // Not being edited, the field hides the credentials; editing shows them again.
        f.find<QSlider>(QStringLiteral("liveExportPeriodSlider"))->setFocus();
        QCOMPARE(url->text(), QStringLiteral("https://127.0.0.1:9/api/poker/state"));
        QCOMPARE(url->fullText(), f.vm().liveExportURL());
        url->setFocus();
        QCOMPARE(url->text(), f.vm().liveExportURL());

        // The period: whole seconds 1…60, stored as set.
        auto *period = f.find<QSlider>(QStringLiteral("liveExportPeriodSlider"));
        QCOMPARE(period->minimum(), 1);
        QCOMPARE(period->maximum(), 60);
        period->setValue(12);
        QCOMPARE(f.vm().liveExportInterval(), 12.0);
        QCOMPARE(stored(QStringLiteral("PokerLog.liveExport.interval")).toDouble(), 12.0);
        QCOMPARE(f.find<QLabel>(QStringLiteral("liveExportPeriodText"))->text(), QStringLiteral("12 s"));
        period->setValue(60);
        QCOMPARE(f.find<QLabel>(QStringLiteral("liveExportPeriodText"))->text(), QStringLiteral("60 s"));

        // Switching on starts the export once and stores the switch.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(f.vm().liveExportEnabled());
        QCOMPARE(stored(QStringLiteral("PokerLog.liveExport.enabled")).toBool(), true);
        QCOMPARE(toggle->toolTip(), QStringLiteral("Disable live export"));
        QCOMPARE(apply->text(), QStringLiteral("Apply"));
        QTRY_VERIFY(f.vm().liveExportIsRunning());
        QCOMPARE(status->text(), QStringLiteral("Streaming"));
        QCOMPARE(f.find<StatusDot>(QStringLiteral("liveExportStatusDot"))->color(), AppStyle::green());

        // Switching off stops it.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!f.vm().liveExportEnabled());
        QCOMPARE(stored(QStringLiteral("PokerLog.liveExport.enabled")).toBool(), false);
        QTRY_VERIFY(!f.vm().liveExportIsRunning());
        QCOMPARE(status->text(), QStringLiteral("Idle"));
    }

    void liveExportShowsItsErrorAndIdleWhileSwitchedOff()
    {
        InspectorFixture f;
        f.show();
        // A shown table state, so the export posts.
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("captureToggleButton")), Qt::LeftButton);
        QTRY_VERIFY(f.vm().isCapturing());
        emit f.service()->recognitionPublisher(someTable());
        QTRY_VERIFY_WITH_TIMEOUT(f.vm().lastRecognition().has_value(), 5000);

        f.vm().setLiveExportURL(QStringLiteral("ftp://example.com/state"));
        QTest::mouseClick(f.find<QCheckBox>(QStringLiteral("liveExportSwitch")), Qt::LeftButton);
        auto *error = f.find<QLabel>(QStringLiteral("liveExportError"));
        QTRY_VERIFY_WITH_TIMEOUT(!error->isHidden(), 5000);
        QCOMPARE(error->text(), QStringLiteral("Live export URL is not a valid http or https address."));
        QCOMPARE(error->palette().color(QPalette::WindowText), AppStyle::red());

        // Running while switched off (the switch shows the stored choice) reads Idle.
        ControlsLiveExportView panel;
        panel.setRunning(true);
        panel.setEnabledValue(false);
        QCOMPARE(panel.statusText(), QStringLiteral("Idle"));
        panel.setEnabledValue(true);
        QCOMPARE(panel.statusText(), QStringLiteral("Streaming"));
    }
};

QUORVEL_INSPECTOR_TEST_MAIN(TestInspector)
#include "test_inspector.moc"
