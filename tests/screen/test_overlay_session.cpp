// Region editing on the Session screen: the preview's overlay against the
// coordinator, the region settings card, the layout panel and region presets.

#include "ScreenTestSupport.h"
#include "session/FakeCaptureService.h"
#include "session/ManualScheduler.h"
#include "support/OCRSampleImages.h"

#include "screen/inspector/ControlsLayoutView.h"
#include "screen/inspector/InspectorColumn.h"
#include "widgets/regions/KeyCaptureView.h"
#include "screen/PokerLogView.h"
#include "screen/regions/PreviewRegionEditor.h"
#include "screen/cards/PreviewSectionView.h"
#include "widgets/regions/ROIOverlay.h"
#include "screen/regions/ROISettingsSectionView.h"
#include "widgets/controls/RectEditorView.h"
#include "screen/regions/RegionEditingBindings.h"
#include "screen/regions/RegionPresetsController.h"
#include "services/presets/ROIPresetsStore.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;

Q_DECLARE_METATYPE(quorvel::Rect)
Q_DECLARE_METATYPE(std::optional<quorvel::Rect>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(quorvel::ROIProfile)

namespace {

// The Session tab on fakes and a hand-driven clock, with the region editor, the
// presets controller and the region settings card bound to it as the tab binds them.
struct Session {
    QTemporaryDir folder;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeDisplaySource> displays = std::make_shared<FakeDisplaySource>();
    std::unique_ptr<ROIPresetsStore> presets;
    std::vector<FakeCaptureService *> made;
    std::unique_ptr<PokerLogView> view;
    QWidget host; // stands in for the preview's picture layer
    std::unique_ptr<PreviewRegionEditor> editor;
    std::unique_ptr<RegionPresetsController> controller;

    explicit Session(bool countsReachTheScreen = true)
    {
        presets = std::make_unique<ROIPresetsStore>(folder.filePath(QStringLiteral("presets")));
        PokerLogView::Dependencies deps;
        deps.displaySource = displays;
        deps.presetsStore = presets.get();
        deps.coordinator.scheduler = scheduler;
        deps.coordinator.modelsRoot = folder.filePath(QStringLiteral("models"));
        deps.coordinator.datasetRoot = folder.filePath(QStringLiteral("dataset"));
        deps.coordinator.makeCaptureService = [this](std::shared_ptr<OCREngineFactory>, const OCRROIConfig &roi,
                                                     const OCREngineModels &models, const OCRThresholds &thresholds) {
            auto service = std::make_unique<FakeCaptureService>(roi, models, thresholds);
            made.push_back(service.get());
            return std::unique_ptr<CaptureServiceProtocol>(std::move(service));
        };
        view = std::make_unique<PokerLogView>(nullptr, std::move(deps));
        host.resize(800, 450);
        editor = std::make_unique<PreviewRegionEditor>(view->vm(), &host);
        editor->overlay()->resize(800, 450);
        controller = std::make_unique<RegionPresetsController>(view->vm(), view->settings(), *presets);
        // A changed players count reaches the screen's handler, as the card's binding does.
        if (countsReachTheScreen)
            QObject::connect(&view->vm(), &PokerLogViewModel::playersCountChanged, view.get(),
                         [v = view.get()] { v->playersCountChanged(v->vm().playersCount()); });
    }

    ~Session()
    {
        editor.reset();
    }

    PokerLogViewModel &vm() { return view->vm(); }
    ROIOverlay &overlay() { return *editor->overlay(); }
    QStringList ids() const
    {
        QStringList out;
        for (const ROIItem &item : editor->overlay()->items())
            out << item.id;
        return out;
    }
    QStringList selectedIds() const
    {
        QStringList out;
        for (const ROIItem &item : editor->overlay()->items())
            if (item.isSelected)
                out << item.id;
        return out;
    }
    int rebuildsRun() const
    {
        return static_cast<int>(view->vm().logBufferService().pending().filter(QStringLiteral("Engine config")).size());
    }
    QStringList logLines() const { return view->vm().logBufferService().pending(); }
};

void mouse(QWidget *w, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

QPointF centreOf(const ROIOverlay &overlay, const Rect &r)
{
    return QPointF((r.x + r.width / 2) * overlay.width(), (r.y + r.height / 2) * overlay.height());
}

OCRROIConfig withSeats(int seats)
{
    OCRROIConfig config = OCRROIConfig::makeDefault();
    config.playerSlots.clear();
    for (int k = 0; k < seats; ++k)
        config.playerSlots.push_back(PlayerSlotROI{Rect{0.05, 0.02 + 0.07 * k, 0.2, 0.05}});
    return config;
}

bool near(const Rect &a, const Rect &b)
{
    const auto eq = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return eq(a.x, b.x) && eq(a.y, b.y) && eq(a.width, b.width) && eq(a.height, b.height);
}

} // namespace

class TestOverlaySession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale::c());
    }

    void init()
    {
        QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    }

    // ---- preview editing ----

    void elevenItemsSelectionAndFocus()
    {
        Session s;
        s.vm().setFullConfig(OCRROIConfig::makeDefault());
        QCOMPARE(s.ids(), (QStringList{"table", "board", "p0_area", "p1_area", "p2_area", "p3_area", "p4_area",
                                       "p5_area", "p6_area", "p7_area", "p8_area"}));
        QCOMPARE(s.overlay().items()[2].label, QStringLiteral("P1 Area"));
        QVERIFY(s.selectedIds().isEmpty());

        // A click on the board selects it without exclusive editing.
        const Rect board = s.vm().fullConfig().boardArea;
        const QPointF at = centreOf(s.overlay(), board);
        mouse(&s.overlay(), QEvent::MouseButtonPress, at);
        mouse(&s.overlay(), QEvent::MouseButtonRelease, at);
        QCOMPARE(s.vm().selectedROIId(), std::optional(QStringLiteral("board")));
        QVERIFY(!s.vm().exclusiveEdit());
        QCOMPARE(s.selectedIds(), QStringList{QStringLiteral("board")});
        QCOMPARE(s.ids().size(), 11);
        QCOMPARE(s.view->editingCaption(), std::optional<QString>());

        // Choosing the first seat from the card shows it alone, captioned.
        s.view->selectROI(QStringLiteral("p0_area"));
        QCOMPARE(s.ids(), QStringList{QStringLiteral("p0_area")});
        QCOMPARE(s.selectedIds(), QStringList{QStringLiteral("p0_area")});
        QCOMPARE(s.view->editingCaption(), std::optional(QStringLiteral("Editing: P1 Area")));
        // A click there keeps the focus on it.
        const QPointF seat = centreOf(s.overlay(), s.vm().fullConfig().playerSlots[0].area);
        mouse(&s.overlay(), QEvent::MouseButtonPress, seat);
        mouse(&s.overlay(), QEvent::MouseButtonRelease, seat);
        QVERIFY(s.vm().exclusiveEdit());

        s.view->deselectROI();
        QCOMPARE(s.ids().size(), 11);
        QVERIFY(s.selectedIds().isEmpty());
        QCOMPARE(s.view->editingCaption(), std::optional<QString>());
    }

    void focusedSeatRemovedLeavesAnEmptyPreview()
    {
        Session s;
        s.vm().setFullConfig(OCRROIConfig::makeDefault());
        s.view->selectROI(QStringLiteral("p8_area"));
        QCOMPARE(s.ids(), QStringList{QStringLiteral("p8_area")});
        s.vm().setPlayersCount(6);
        QCOMPARE(s.vm().fullConfig().playerSlots.size(), std::size_t(6));
        QVERIFY(s.ids().isEmpty());
        QCOMPARE(s.view->editingCaption(), std::optional(QStringLiteral("Editing: P9 Area")));
        s.view->deselectROI();
        QCOMPARE(s.ids().size(), 8);
    }

    void arrowKeysReachTheCoordinator_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<Rect>("expected");
        const Rect board{0.35, 0.45, 0.3, 0.18};
        QTest::newRow("move") << std::optional(QStringLiteral("board")) << Qt::KeyboardModifiers()
                              << Rect{0.36, 0.45, 0.3, 0.18};
        QTest::newRow("alt resizes") << std::optional(QStringLiteral("board")) << Qt::KeyboardModifiers(Qt::AltModifier)
                                     << Rect{0.35, 0.45, 0.31, 0.18};
        QTest::newRow("ctrl resizes too") << std::optional(QStringLiteral("board"))
                                          << Qt::KeyboardModifiers(Qt::ControlModifier) << Rect{0.35, 0.45, 0.31, 0.18};
        QTest::newRow("shift is the fine step") << std::optional(QStringLiteral("board"))
                                                << Qt::KeyboardModifiers(Qt::ShiftModifier) << Rect{0.3525, 0.45, 0.3, 0.18};
        QTest::newRow("nothing selected") << std::optional<QString>() << Qt::KeyboardModifiers() << board;
    }

    void arrowKeysReachTheCoordinator()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(Rect, expected);
        Session s;
        OCRROIConfig config = OCRROIConfig::makeDefault();
        config.tableROI = Rect{0.2, 0.25, 0.6, 0.5};
        config.boardArea = Rect{0.35, 0.45, 0.3, 0.18};
        s.vm().setFullConfig(config);
        s.vm().setSelectedROIId(selected);
        QTest::keyClick(s.overlay().keyCaptureView(), Qt::Key_Right, modifiers);
        QVERIFY2(near(s.vm().fullConfig().boardArea, expected), "board rectangle");
    }

    void dragBurstIsOneEngineRebuild()
    {
        Session s;
        s.vm().setFullConfig(OCRROIConfig::makeDefault());
        s.scheduler->advance(std::chrono::seconds(1));
        const int before = s.rebuildsRun();
        const Rect start = s.vm().fullConfig().boardArea;
        const QPointF from = centreOf(s.overlay(), start);
        mouse(&s.overlay(), QEvent::MouseButtonPress, from);
        // A second of dragging at 60 Hz, 2 points a frame.
        for (int i = 1; i <= 60; ++i) {
            mouse(&s.overlay(), QEvent::MouseMove, from + QPointF(i * 2, i));
            s.scheduler->advance(std::chrono::microseconds(16667));
        }
        mouse(&s.overlay(), QEvent::MouseButtonRelease, from + QPointF(120, 60));
        QCOMPARE(s.rebuildsRun(), before);
        QVERIFY(s.vm().isEngineRebuildPending());
        s.scheduler->advance(std::chrono::milliseconds(500));
        QCOMPARE(s.rebuildsRun(), before + 1);
        QVERIFY(s.vm().fullConfig().boardArea.x > start.x);
    }

    // ---- region settings card ----

    void typedValueCommitsOrReverts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<Rect>("board");
        QTest::addColumn<QString>("shown");
        const Rect original{0.35, 0.45, 0.3, 0.18};
        QTest::newRow("commit") << QStringLiteral("0.4") << false << Rect{0.4, 0.45, 0.3, 0.18} << QStringLiteral("0.400");
        QTest::newRow("pushed inside the table") << QStringLiteral("0.1") << false << Rect{0.2, 0.45, 0.3, 0.18}
                                                 << QStringLiteral("0.200");
        QTest::newRow("stopped at the table's right edge") << QStringLiteral("0.9") << false << Rect{0.5, 0.45, 0.3, 0.18}
                                                           << QStringLiteral("0.500");
        QTest::newRow("not a number reverts") << QStringLiteral("abc") << false << original << QStringLiteral("0.350");
        QTest::newRow("above 1 reverts") << QStringLiteral("1.5") << false << original << QStringLiteral("0.350");
        QTest::newRow("escape reverts") << QStringLiteral("0.6") << true << original << QStringLiteral("0.350");
    }

    void typedValueCommitsOrReverts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, escape);
        QFETCH(Rect, board);
        QFETCH(QString, shown);
        ROISettingsSectionView card;
        OCRROIConfig config = OCRROIConfig::makeDefault();
        config.tableROI = Rect{0.2, 0.25, 0.6, 0.5};
        config.boardArea = Rect{0.35, 0.45, 0.3, 0.18};
        card.setConfig(config);
        card.setExpandAll(true);
        card.resize(500, 900);
        card.show();
        card.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&card));
        QSignalSpy edits(&card, &ROISettingsSectionView::configEdited);
        RectEditorView *boardEditor = card.editors().at(1);
        QCOMPARE(boardEditor->label(), QStringLiteral("Board"));
        QLineEdit *field = boardEditor->field(RectEditorView::x);
        QCOMPARE(field->text(), QStringLiteral("0.350"));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, escape ? Qt::Key_Escape : Qt::Key_Return);
        QVERIFY(near(card.config().boardArea, board));
        QCOMPARE(edits.isEmpty(), board == config.boardArea);
        QCOMPARE(field->text(), shown);
        // Leaving the field afterwards adds nothing.
        field->clearFocus();
        QVERIFY(near(card.config().boardArea, board));
    }

    void clampRule_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<std::optional<Rect>>("container");
        QTest::addColumn<Rect>("expected");
        const std::optional<Rect> unit;
        const std::optional<Rect> table = Rect{0.2, 0.25, 0.6, 0.5};
        QTest::newRow("width raised to the minimum") << Rect{0.1, 0.1, 0.001, 0.3} << unit << Rect{0.1, 0.1, 0.02, 0.3};
        QTest::newRow("pushed back from the right") << Rect{0.9, 0.1, 0.3, 0.2} << unit << Rect{0.7, 0.1, 0.3, 0.2};
        QTest::newRow("board x 0.1 in the table") << Rect{0.1, 0.45, 0.3, 0.18} << table << Rect{0.2, 0.45, 0.3, 0.18};
        QTest::newRow("board 0.8 wide cut to the table") << Rect{0.2, 0.45, 0.8, 0.18} << table << Rect{0.2, 0.45, 0.6, 0.18};
        QTest::newRow("container narrower than the minimum")
            << Rect{0.5, 0.5, 0.1, 0.1} << std::optional(Rect{0.4, 0.4, 0.01, 0.5}) << Rect{0.4, 0.5, 0.01, 0.1};
        QTest::newRow("not finite") << Rect{std::nan(""), 0.1, 0.2, 0.2} << unit << Rect{0, 0.1, 0.2, 0.2};
    }

    void clampRule()
    {
        QFETCH(Rect, rect);
        QFETCH(std::optional<Rect>, container);
        QFETCH(Rect, expected);
        QVERIFY(near(RectEditorView::clamped(rect, container, QSizeF(0.02, 0.02)), expected));
    }

    void stepButtonsAndSeatCount()
    {
        ROISettingsSectionView card;
        OCRROIConfig config = withSeats(9);
        config.tableROI.reset();
        config.boardArea = Rect{0.003, 0.4, 0.02, 0.2};
        card.setConfig(config);
        card.setPlayersCount(9);
        card.setExpandAll(true);
        QSignalSpy edited(&card, &ROISettingsSectionView::playersCountEdited);
        QSignalSpy changed(&card, &ROISettingsSectionView::playersCountChanged);
        QSignalSpy select(&card, &ROISettingsSectionView::selectROIRequested);

        // No table stored: the table editor shows the default, the board uses the whole frame.
        RectEditorView *tableEditor = card.editors().at(0);
        QCOMPARE(tableEditor->field(RectEditorView::x)->text(), QStringLiteral("0.200"));
        QCOMPARE(tableEditor->field(RectEditorView::height)->text(), QStringLiteral("0.500"));
        RectEditorView *boardEditor = card.editors().at(1);
        boardEditor->step(RectEditorView::x, -1);
        QCOMPARE(card.config().boardArea.x, 0.0);
        boardEditor->step(RectEditorView::width, -1);
        QCOMPARE(card.config().boardArea.width, 0.02);
        QVERIFY(!card.config().tableROI);
        tableEditor->step(RectEditorView::x, +1);
        QVERIFY(near(*card.config().tableROI, Rect{0.205, 0.25, 0.6, 0.5}));

        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("playersCountLabel"))->text(), QStringLiteral("9 Players"));
        card.findChild<QToolButton *>(QStringLiteral("playersPlus"))->click();
        QVERIFY(edited.isEmpty() && changed.isEmpty());
        card.findChild<QToolButton *>(QStringLiteral("playersMinus"))->click();
        QCOMPARE(edited.size(), 1);
        QCOMPARE(changed.takeFirst().at(0).toInt(), 8);
        card.setPlayersCount(2);
        card.findChild<QToolButton *>(QStringLiteral("playersMinus"))->click();
        QCOMPARE(changed.size(), 0);

        card.findChild<QPushButton *>(QStringLiteral("select.p2_area"))->click();
        card.findChild<QPushButton *>(QStringLiteral("select.table"))->click();
        QCOMPARE(select.size(), 2);
        QCOMPARE(select.at(0).at(0).toString(), QStringLiteral("p2_area"));
        QCOMPARE(select.at(1).at(0).toString(), QStringLiteral("table"));

        card.setExpandAll(false);
        QVERIFY(card.editors().empty());
        QCOMPARE(card.findChild<QPushButton *>(QStringLiteral("expandAllButton"))->text(), QStringLiteral("Expand fields"));
    }

    // ---- presets ----

    void saveTrimsReplacesAndLists()
    {
        Session s;
        QVERIFY(s.controller->savePreset(QStringLiteral("  Home table \n")));
        const QString file = QDir(s.presets->presetsDirectory()).filePath(QStringLiteral("Home table.json"));
        QVERIFY(QFile::exists(file));
        QCOMPARE(s.vm().selectedPresetName(), std::optional(QStringLiteral("Home table")));
        QCOMPARE(s.vm().availablePresets().size(), std::size_t(1));
        const QUuid firstId = s.vm().availablePresets()[0].id;
        QCOMPARE(s.vm().availablePresets()[0].name, QStringLiteral("Home table"));

        OCRROIConfig changed = s.vm().fullConfig();
        changed.boardArea = Rect{0.3, 0.3, 0.2, 0.1};
        s.vm().setFullConfig(changed);
        QVERIFY(s.controller->savePreset(QStringLiteral("Home table")));
        QCOMPARE(s.vm().availablePresets().size(), std::size_t(1));
        QVERIFY(s.vm().availablePresets()[0].id != firstId);
        QCOMPARE(s.vm().availablePresets()[0].config, changed);

        // A blank name saves nothing and is no failure (the prompt just closes).
        QVERIFY(s.controller->savePreset(QStringLiteral("  \n ")));
        QCOMPARE(QDir(s.presets->presetsDirectory()).entryList(QDir::Files).size(), 1);
    }

    void unsafeNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << QStringLiteral("../escape");
        QTest::newRow("sub-folder") << QStringLiteral("a/b");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("hidden") << QStringLiteral(".hidden");
        QTest::newRow("NUL") << QString(QStringLiteral("x") + QChar(0) + QStringLiteral("y"));
    }

    void unsafeNamesAreRefused()
    {
        QFETCH(QString, name);
        Session s;
        QVERIFY(s.controller->savePreset(QStringLiteral("Kept")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to save preset: ")));
        QVERIFY(!s.controller->savePreset(name));
        QCOMPARE(s.vm().selectedPresetName(), std::optional(QStringLiteral("Kept")));
        QCOMPARE(s.vm().availablePresets().size(), std::size_t(1));
        QCOMPARE(QDir(s.presets->presetsDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList{"Kept.json"});
        QVERIFY(!QFile::exists(s.folder.filePath(QStringLiteral("escape.json"))));
    }

    void savePromptAsksForAName()
    {
        Session s;
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Save ROI Preset"));
            QCOMPARE(dialog->labelText(), QStringLiteral("Enter a name for the preset"));
            QCOMPARE(dialog->okButtonText(), QStringLiteral("Save"));
            dialog->setTextValue(QStringLiteral(" Typed "));
            dialog->accept();
        });
        s.controller->savePresetPrompt(nullptr);
        QCOMPARE(s.vm().selectedPresetName(), std::optional(QStringLiteral("Typed")));

        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->setTextValue(QStringLiteral("Other"));
            dialog->reject();
        });
        s.controller->savePresetPrompt(nullptr);
        QCOMPARE(s.vm().availablePresets().size(), std::size_t(1));
    }

    // A preset that cannot be saved keeps the prompt open with the reason, so
    // the failure never passes for a save; another name then saves.
    void failedSaveKeepsThePromptOpen()
    {
        Session s;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to save preset: ")));
        bool openAfterFailure = false;
        QString reason;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QPushButton *save = nullptr;
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Save"))
                    save = button;
            QVERIFY(save);
            dialog->setTextValue(QStringLiteral("../escape"));
            QTest::mouseClick(save, Qt::LeftButton);
            openAfterFailure = dialog->isVisible();
            reason = dialog->labelText();
            saveShot(dialog, QStringLiteral("../overlay/preset-save-failed"));
            for (QLabel *label : dialog->findChildren<QLabel *>())
                QCOMPARE(label->textFormat(), Qt::PlainText);
            dialog->setTextValue(QStringLiteral("Fine"));
            QTest::mouseClick(save, Qt::LeftButton);
        });
        s.controller->savePresetPrompt(nullptr);
        QVERIFY(openAfterFailure);
        QVERIFY2(reason.startsWith(QStringLiteral("Enter a name for the preset\n\nFailed to save preset: ")),
                 qPrintable(reason));
        QCOMPARE(s.vm().selectedPresetName(), std::optional(QStringLiteral("Fine")));
        QCOMPARE(s.vm().availablePresets().size(), std::size_t(1));
    }

    void loadAppliesInTwoSteps()
    {
        Session s;
        s.vm().setFullConfig(withSeats(6));
        QVERIFY(s.controller->savePreset(QStringLiteral("Six")));
        const ROIProfile listed = s.vm().availablePresets().at(0);
        s.vm().setFullConfig(withSeats(9));
        s.vm().setPlayersCount(9);
        s.vm().setSelectedPresetName(std::nullopt);
        QCOMPARE(s.vm().fullConfig().playerSlots.size(), std::size_t(9));
        s.scheduler->advance(std::chrono::seconds(1));
        const int rebuilds = s.rebuildsRun();

        s.controller->loadPreset(listed);
        QCOMPARE(s.vm().fullConfig(), withSeats(6));
        QCOMPARE(s.vm().playersCount(), 6);
        QCOMPARE(s.view->settings().playersCount(), 6);
        QVERIFY(!s.vm().isApplyingPreset());
        QVERIFY(!s.vm().selectedPresetName());
        QTRY_COMPARE(s.vm().selectedPresetName(), std::optional(QStringLiteral("Six")));
        QVERIFY(s.logLines().contains(QStringLiteral("Preset loaded: Six")));
        s.scheduler->advance(std::chrono::seconds(1));
        QCOMPARE(s.rebuildsRun(), rebuilds + 1);
    }

    void playersCountWithAPresetApplied_data()
    {
        QTest::addColumn<int>("regions");
        QTest::addColumn<int>("count");
        // A layout with more than nine player areas does not decode at all.
        QTest::newRow("9 regions") << 9 << 9;
        QTest::newRow("1 region") << 1 << 2;
        QTest::newRow("5 regions") << 5 << 5;
    }

    void playersCountWithAPresetApplied()
    {
        QFETCH(int, regions);
        QFETCH(int, count);
        Session s;
        // Written while the count applies: the screen must not add or drop regions then.
        s.vm().setFullConfig(withSeats(regions));
        QVERIFY(s.controller->savePreset(QStringLiteral("Odd")));
        s.vm().setFullConfig(withSeats(4));
        s.vm().setPlayersCount(4);
        s.controller->loadPreset(s.vm().availablePresets().at(0));
        QCOMPARE(s.vm().fullConfig().playerSlots.size(), std::size_t(regions));
        QCOMPARE(s.vm().playersCount(), count);
        QCOMPARE(QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).value(QStringLiteral("PokerLog.playersCount")).toInt(),
                 count);

        // Afterwards the card's seat steps work on the preset's regions as usual.
        ROISettingsSectionView card;
        card.setConfig(s.vm().fullConfig());
        card.setPlayersCount(s.vm().playersCount());
        QObject::connect(&card, &ROISettingsSectionView::playersCountEdited, &s.vm(), &PokerLogViewModel::setPlayersCount);
        card.stepPlayersCount(count == 9 ? -1 : +1);
        const int next = count == 9 ? 8 : count + 1;
        QCOMPARE(s.vm().fullConfig().playerSlots.size(), std::size_t(next));
        QCOMPARE(s.view->settings().playersCount(), next);
        const std::size_t kept = std::min<std::size_t>(regions, next);
        for (std::size_t i = 0; i < kept; ++i)
            QCOMPARE(s.vm().fullConfig().playerSlots[i].area, withSeats(regions).playerSlots[i].area);
    }

    void loadReadsTheListedFile()
    {
        Session s;
        // A file whose stored name differs from its file name.
        ROIProfile inner;
        inner.id = QUuid::createUuid();
        inner.name = QStringLiteral("Inner");
        inner.config = withSeats(3);
        QDir().mkpath(s.presets->presetsDirectory());
        QFile file(QDir(s.presets->presetsDirectory()).filePath(QStringLiteral("other.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*inner.encode());
        file.close();
        s.controller->reloadPresetList();
        QCOMPARE(s.vm().availablePresets().size(), std::size_t(1));
        QCOMPARE(s.vm().availablePresets()[0].name, QStringLiteral("Inner"));
        s.controller->loadPreset(s.vm().availablePresets()[0]);
        QCOMPARE(s.vm().fullConfig(), withSeats(3));
        QTRY_COMPARE(s.vm().selectedPresetName(), std::optional(QStringLiteral("Inner")));

        // Gone since it was listed: nothing changes, nothing is logged.
        const ROIProfile listed = s.vm().availablePresets()[0];
        QVERIFY(QFile::remove(file.fileName()));
        s.vm().setFullConfig(withSeats(7));
        const QStringList before = s.logLines();
        s.controller->loadPreset(listed);
        QTest::qWait(20);
        QCOMPARE(s.vm().fullConfig(), withSeats(7));
        QCOMPARE(s.logLines(), before);
    }

    void autoLayoutNeedsAPreview()
    {
        Session s;
        s.vm().setFullConfig(withSeats(12));
        s.vm().setPlayersCount(9);
        s.scheduler->advance(std::chrono::seconds(1));
        const QStringList before = s.logLines();
        s.controller->applyAutoLayout();
        QCOMPARE(s.logLines(), before);
        QVERIFY(!s.vm().isEngineRebuildPending());

        s.vm().setDisplays({CaptureDisplay{7, QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), true}});
        s.vm().setSelectedDisplayID(7);
        s.vm().toggleCapture();
        QTRY_VERIFY(s.vm().isCapturing());
        emit s.made.back()->previewPublisher(samples::renderTable(s.vm().fullConfig()));
        QTRY_VERIFY(!s.vm().lastPreviewImage().isNull());
        s.controller->applyAutoLayout();
        s.controller->applyAutoLayout();
        QCOMPARE(s.logLines().count(QStringLiteral("Auto-detect applied (beta)")), 2);
        QCOMPARE(s.vm().fullConfig().playerSlots.size(), std::size_t(12));
        QCOMPARE(s.vm().playersCount(), 9);
        QVERIFY(s.vm().isEngineRebuildPending());
    }

    void layoutPanel()
    {
        ControlsLayoutView panel;
        QSignalSpy load(&panel, &ControlsLayoutView::loadPresetRequested);
        QSignalSpy presented(&panel, &ControlsLayoutView::presetPopoverPresentedChangeRequested);
        QSignalSpy save(&panel, &ControlsLayoutView::savePresetRequested);
        QCOMPARE(panel.presetsButtonText(), QStringLiteral("Presets"));
        panel.setSelectedPresetName(QStringLiteral("A rather long preset name that will not fit on the button"));
        QVERIFY(panel.presetsButton()->shownText().contains(QChar(0x2026)));
        QCOMPARE(panel.presetsButton()->toolTip(), QStringLiteral("A rather long preset name that will not fit on the button"));

        panel.show();
        panel.presetsButton()->click();
        QCOMPARE(presented.takeFirst().at(0).toBool(), true);
        panel.setPresetPopoverPresented(true);
        QVERIFY(panel.presetsPopover()->isVisible());
        QVERIFY(panel.presetsPopover()->findChild<QLabel *>(QStringLiteral("noPresetsLabel"))->isVisible());

        ROIProfile a;
        a.name = QStringLiteral("A");
        a.fileName = QStringLiteral("a-file.json");
        ROIProfile b;
        b.name = QStringLiteral("B");
        panel.setAvailablePresets({a, b});
        QVERIFY(!panel.presetsPopover()->findChild<QLabel *>(QStringLiteral("noPresetsLabel"))->isVisible());
        const auto rows = panel.presetsPopover()->findChildren<QPushButton *>(QStringLiteral("presetRow"));
        QCOMPARE(rows.size(), 2);
        panel.presetsPopover()->findChild<QPushButton *>(QStringLiteral("savePresetButton"))->click();
        QCOMPARE(save.size(), 1);
        rows[0]->click();
        QCOMPARE(load.size(), 1);
        QCOMPARE(load.at(0).at(0).value<ROIProfile>().fileName, QStringLiteral("a-file.json"));
        QCOMPARE(presented.takeLast().at(0).toBool(), false);
        saveShot(panel.presetsPopover(), QStringLiteral("../overlay/presets-popover"));
    }

    void cardAndPanelBoundToTheCoordinator()
    {
        Session s(false);
        s.vm().setFullConfig(OCRROIConfig::makeDefault());
        ROISettingsSectionView card;
        RegionEditingBindings::bindRegionSettingsCard(
            &card, s.vm(), [&](int n) { s.view->playersCountChanged(n); },
            [&](const QString &id) { s.view->selectROI(id); });
        QCOMPARE(card.isExpanded(), !s.vm().roiCollapsed());
        card.findChild<QToolButton *>(QStringLiteral("playersMinus"))->click();
        QCOMPARE(s.vm().playersCount(), 8);
        QCOMPARE(s.vm().fullConfig().playerSlots.size(), std::size_t(8));
        QCOMPARE(s.view->settings().playersCount(), 8);
        QCOMPARE(card.findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^select\\.p\\d_area$"))).size(), 8);
        card.findChild<QPushButton *>(QStringLiteral("select.p2_area"))->click();
        QCOMPARE(s.ids(), QStringList{QStringLiteral("p2_area")});
        QCOMPARE(s.view->editingCaption(), std::optional(QStringLiteral("Editing: P3 Area")));
        card.setExpandAll(true);
        RectEditorView *seat = card.editors().at(4);
        seat->commitField(RectEditorView::width, QStringLiteral("0.25"));
        QCOMPARE(s.vm().fullConfig().playerSlots[2].area.width, 0.25);
        s.vm().setRoiCollapsed(!s.vm().roiCollapsed());
        QCOMPARE(card.isExpanded(), !s.vm().roiCollapsed());

        ControlsLayoutView panel;
        RegionEditingBindings::bindLayoutPanel(&panel, s.vm(), *s.controller, nullptr);
        QVERIFY(s.controller->savePreset(QStringLiteral("Eight")));
        QCOMPARE(panel.presetsButtonText(), QStringLiteral("Eight"));
        s.vm().setFullConfig(withSeats(3));
        panel.show();
        panel.presetsButton()->click();
        QVERIFY(s.vm().isPresetPopoverPresented());
        const auto rows = panel.presetsPopover()->findChildren<QPushButton *>(QStringLiteral("presetRow"));
        QCOMPARE(rows.size(), 1);
        rows[0]->click();
        QVERIFY(!s.vm().isPresetPopoverPresented());
        QCOMPARE(s.vm().fullConfig().playerSlots.size(), std::size_t(8));
        QCOMPARE(s.vm().playersCount(), 8);
    }

    void wiredIntoTheSessionTab()
    {
        Session s;
        PokerLogView &view = *s.view;
        view.vm().setPreviewCollapsed(false);
        view.vm().setRoiCollapsed(false);
        OCRROIConfig config = OCRROIConfig::makeDefault();
        config.tableROI = Rect{0.12, 0.14, 0.76, 0.72};
        view.vm().setFullConfig(config);
        view.previewCard()->setImage(samples::renderTable(config));
        view.resize(1100, 1500);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));

        ROIOverlay *overlay = view.regionEditor()->overlay();
        QCOMPARE(overlay->parentWidget(), view.previewCard()->overlayHost());
        QTRY_COMPARE(overlay->size(), view.previewCard()->overlayHost()->size());
        QCOMPARE(overlay->items().size(), std::size_t(11));
        QVERIFY(view.inspector()->isAncestorOf(view.layoutPanel()));
        QVERIFY(view.regionSettingsCard()->isVisible());

        // Chosen from the card: alone on the preview, captioned; Escape on the
        // focused overlay reaches the preview's Deselect.
        view.regionSettingsCard()->findChild<QPushButton *>(QStringLiteral("select.board"))->click();
        QCOMPARE(overlay->items().size(), std::size_t(1));
        QCOMPARE(view.editingCaption(), std::optional(QStringLiteral("Editing: Board")));
        overlay->keyCaptureView()->setFocus();
        QTRY_VERIFY(overlay->keyCaptureView()->hasFocus());
        QTest::keyClick(overlay->keyCaptureView(), Qt::Key_Right, Qt::AltModifier);
        QVERIFY(near(view.vm().fullConfig().boardArea,
                     Rect{config.boardArea.x, config.boardArea.y, config.boardArea.width + 0.01, config.boardArea.height}));
        QTest::keyClick(overlay->keyCaptureView(), Qt::Key_Escape);
        QVERIFY(!view.vm().exclusiveEdit());
        QVERIFY(!view.vm().selectedROIId());
        QCOMPARE(overlay->items().size(), std::size_t(11));

        view.vm().setSelectedROIId(QStringLiteral("board"));
        QTest::qWait(30);
        QDir().mkpath(QStringLiteral("/tmp/quorvel-shots/overlay"));
        QVERIFY(view.grab().save(QStringLiteral("/tmp/quorvel-shots/overlay/session-regions.png")));
    }

    // ---- screenshot ----

    void previewScreenshot()
    {
        Session s;
        PreviewSectionView preview;
        preview.setExpanded(true);
        preview.setHeights(480, 480);
        OCRROIConfig config = OCRROIConfig::makeDefault();
        config.tableROI = Rect{0.12, 0.14, 0.76, 0.72};
        s.vm().setFullConfig(config);
        preview.setImage(samples::renderTable(config));
        PreviewRegionEditor editor(s.vm(), preview.overlayHost());
        s.vm().setSelectedROIId(QStringLiteral("board"));
        preview.resize(900, 560);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QTRY_VERIFY(editor.overlay()->width() > 100);
        QCOMPARE(editor.overlay()->size(), preview.overlayHost()->size());
        QDir().mkpath(QStringLiteral("/tmp/quorvel-shots/overlay"));
        QVERIFY(preview.grab().save(QStringLiteral("/tmp/quorvel-shots/overlay/preview-regions.png")));

        s.view->selectROI(QStringLiteral("p0_area"));
        ROISettingsSectionView card;
        card.setConfig(s.vm().fullConfig());
        card.setExpandAll(true);
        card.resize(520, 600);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.resize(520, card.sizeHint().height());
        QTest::qWait(20);
        qInfo() << "region settings card" << card.size() << card.sizeHint();
        QVERIFY(card.grab().save(QStringLiteral("/tmp/quorvel-shots/overlay/region-settings.png")));
    }
};

QTEST_MAIN(TestOverlaySession)
#include "test_overlay_session.moc"
