// The mouse wheel over the application's scrolling panels, in the real window at
// its opening size: a slider, spin box or drop-down under the pointer is passed
// over, its value and what it stores stay, and the panel scrolls on, until a
// click or Tab has given the control the keyboard focus. The wheel takes the
// window system's road (support/RealWheel), so Qt's wheel focus plays its part.

#include "SessionWindowFixture.h"
#include "annotator/AnnotatorFixtures.h"
#include "support/RealWheel.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/VisualizerView.h"
#include "annotator/views/inspector/AnnotatorInspector.h"
#include "datasettools/converter/ConverterViewModel.h"
#include "datasettools/views/ConverterView.h"
#include "guide/GuideState.h"
#include "guide/views/GuideView.h"
#include "screen/inspector/InspectorColumn.h"
#include "tracker/GameTrackerModel.h"
#include "tracker/views/GameTrackerView.h"
#include "tracker/views/editor/SessionEditor.h"
#include "tracker/views/editor/SessionSheet.h"
#include "widgets/controls/AdvancedToggleButton.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <functional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// What the wheel must leave alone: the control's value and what it stands for
// (a stored setting, the screen's state), read without the control, which a
// change may rebuild.
struct Target {
    // Becomes null when a change rebuilds the control, so the test can report that instead of
    // touching a deleted widget. It is also null when the lookup found nothing.
    QPointer<QWidget> control;
    std::function<QVariantList()> value;
    bool panelMustScroll = false; // the panel is known to be taller than its view here
};

// Gives the control's own reading in a form that can be compared before and after the wheel. Any
// other kind of widget yields an invalid QVariant both times, which would compare as equal, so a
// new kind of control needs its own branch here.
QVariant shownValue(QWidget *control)
{
    if (auto *slider = qobject_cast<QAbstractSlider *>(control))
        return slider->value();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentIndex();
    // The abstract base has no value() shared by its subclasses, so the shown text is used.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        return spin->text();
    return QVariant();
}

// A setting that was never written reads as an invalid QVariant. That still serves the comparison:
// it stays equal to itself until something is stored.
QVariant stored(const char *key)
{
    return QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).value(QLatin1String(key));
}

// The nearest scrolling panel around `widget`.
QScrollArea *panelOf(QWidget *widget)
{
    // The search starts at the parent and goes outwards, so the innermost panel wins. A control
    // outside any panel gives null, which the test allows for.
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    }
    return nullptr;
}

} // namespace

// All rows share one window, opened in initTestCase, so changes last from row to row: the FPS row
// after Tab leaves a new value behind. Each row therefore takes its own "before" reading and does
// not count on defaults. The helpers bring a control on screen and return it as a Target.
class TestWheelScrolling : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionWindow> m_window;
    // Filled by the first Annotator row and deleted with the test object, which is after
    // cleanupTestCase has closed the window that reads from it.
    QTemporaryDir m_dataset;

    // Returns the page of the tab with this title. An unknown title switches nothing and gives
    // back the page that was already open.
    QWidget *showTab(const QString &title)
    {
        QTabWidget *tabs = m_window->content().tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == title)
                tabs->setCurrentIndex(i);
        }
        SessionWindow::settle();
        return tabs->currentWidget();
    }

    // Pairs the stored setting with the view model's value, so a change in either one shows. `key`
    // must outlive the returned Target, as a string literal does, because the lambda keeps the
    // pointer and not a copy of the text.
    Target sessionSlider(const char *advancedButton, const QString &slider, const char *key,
                         std::function<double()> current)
    {
        showTab(QStringLiteral("Session"));
        PokerLogView &screen = m_window->screen();
        screen.setControlsSidebarPresented(true);
        SessionWindow::settle();
        auto *advanced = screen.inspector()->findChild<AdvancedToggleButton *>(QLatin1String(advancedButton));
        // Clicked only while folded: an earlier row may have left the section open, and another
        // click would close it again.
        if (advanced && advanced->isCollapsed())
            QTest::mouseClick(advanced, Qt::LeftButton);
        auto *control = screen.inspector()->findChild<QSlider *>(slider);
        return {control, [key, current] { return QVariantList{stored(key), current()}; }, true};
    }

    // The member pointer selects which threshold is read from the state, so one helper serves both
    // batch sliders.
    Target annotatorSlider(const QString &slider, double VisualizerState::*field)
    {
        auto *view = qobject_cast<VisualizerView *>(showTab(QStringLiteral("Annotator")));
        // A manifest means that an earlier row has already loaded the folder, so the snapshots are
        // written and opened only once.
        if (!view->model().state().manifest) {
            for (const char *stamp : {"12-00-00", "12-00-05"})
                writeSnapshot(m_dataset.path(), QString::fromLatin1(stamp), 6);
            // Loading goes on after this call, hence the wait for the manifest and for pending
            // file work. If it times out, the empty Target has a null control and the test stops
            // at its check for that.
            view->model().chooseFolder(m_dataset.path());
            if (!QTest::qWaitFor([view] { return view->model().state().manifest && !view->model().isFileWorkPending(); }))
                return {};
            view->model().setActiveLayer(EditLayer::cards);
            SessionWindow::settle();
        }
        auto *control = view->inspector()->findChild<QSlider *>(slider);
        VisualizerViewModel *model = &view->model();
        // panelMustScroll stays false here, so scrolling is checked only if the panel turns out to
        // have room.
        return {control, [model, field] { return QVariantList{model->state().*field}; }};
    }

    // Tops the list up to 12 sessions rather than adding 12, so the second Tracker row finds
    // enough of them already there.
    GameTrackerView *tracker()
    {
        auto *view = qobject_cast<GameTrackerView *>(showTab(QStringLiteral("Tracker")));
        GameTrackerModel *model = view->model();
        // Enough rows for the column to scroll.
        while (model->allSessions().size() < 12) {
            GameSession session = model->newDraft(); // a cash game: the wheel down would make it a tournament
            session.invested = 10;
            model->insertSession(session);
        }
        SessionWindow::settle();
        return view;
    }

private slots:
    // Stored state and appearance are dealt with before the window is built, since it starts from
    // them. The size is checked because it decides whether a panel has anything to scroll.
    void initTestCase()
    {
        forgetStoredState();
        useAppearance(false);
        m_window = std::make_unique<SessionWindow>();
        QVERIFY(m_window->show());
        QVERIFY(QTest::qWaitForWindowActive(m_window->window.get()));
        QCOMPARE(m_window->window->size(), QSize(1100, 800));
    }

    void cleanupTestCase() { m_window.reset(); }

    void wheelScrollsThePanelPastAControl_data()
    {
        // `control` is a key that the test turns into a Target; `focused` selects between two
        // opposite expectations.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("focused");
        QTest::newRow("Session, Capture › Advanced: FPS") << "fps" << false;
        QTest::newRow("Session, Models › Advanced: Player det ≥") << "playerDet" << false;
        QTest::newRow("Annotator batch tools: IoU ≥") << "batchIoU" << false;
        QTest::newRow("Annotator batch tools: Center max dist ≤") << "batchCenter" << false;
        QTest::newRow("Tracker filter bar: period menu") << "period" << false;
        QTest::newRow("Tracker edit sheet: type") << "editType" << false;
        QTest::newRow("Guide: model picker") << "guideModel" << false;
        QTest::newRow("Converter: seed") << "seed" << false;
        // Once Tab has put the focus on it, the control takes the wheel.
        QTest::newRow("Session, Capture › Advanced: FPS after Tab") << "fps" << true;
    }

    void wheelScrollsThePanelPastAControl()
    {
        QFETCH(QString, control);
        QFETCH(bool, focused);
        Target target;
        QPointer<SessionSheet> sheet;
        if (control == QLatin1String("fps")) {
            target = sessionSlider("captureAdvancedButton", QStringLiteral("fpsSlider"), "PokerLog.fps",
                                   [this] { return m_window->screen().vm().fps(); });
        } else if (control == QLatin1String("playerDet")) {
            target = sessionSlider("modelsAdvancedButton", QStringLiteral("thresholdSlider_detMinConfPlayer"),
                                   "PokerLog.detMinConfPlayer",
                                   [this] { return m_window->screen().vm().detMinConfPlayer(); });
        } else if (control == QLatin1String("batchIoU")) {
            target = annotatorSlider(QStringLiteral("copyPlayerRegionsIoUSlider"), &VisualizerState::batchIoUThreshold);
        } else if (control == QLatin1String("batchCenter")) {
            target = annotatorSlider(QStringLiteral("copyPlayerRegionsCenterSlider"),
                                     &VisualizerState::batchCenterMaxDist);
        } else if (control == QLatin1String("period")) {
            GameTrackerModel *model = tracker()->model();
            auto *menu = m_window->window->findChild<QComboBox *>(QStringLiteral("periodMenu"));
            target = {menu, [model] { return QVariantList{int(model->filters().period)}; }, true};
        } else if (control == QLatin1String("editType")) {
            GameTrackerView *view = tracker();
            view->selectAndEdit(view->model()->allSessions().first());
            sheet = view->editSheet();
            QVERIFY(sheet);
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
            SessionEditor *editor = sheet->editor();
            target = {editor->typeMenu(), [editor] { return QVariantList{int(editor->session().type)}; }};
        } else if (control == QLatin1String("guideModel")) {
            auto *guide = qobject_cast<GuideView *>(showTab(QStringLiteral("Guide")));
            guide->state()->setSelectedID(QStringLiteral("create_custom_model"));
            SessionWindow::settle();
            auto *menu = guide->findChild<QComboBox *>(QStringLiteral("modelPicker"));
            guide::GuideState *state = guide->state();
            target = {menu, [state] { return QVariantList{int(state->selectedModel())}; }};
        } else if (control == QLatin1String("seed")) {
            auto *converter = qobject_cast<ConverterView *>(showTab(QStringLiteral("Converter")));
            auto *seed = converter->findChild<QAbstractSpinBox *>(QStringLiteral("splitSeedStepper"));
            ConverterViewModel *model = converter->model();
            target = {seed, [model] { return QVariantList{model->state().splitSeed}; }};
        }
        // An unknown key, a lookup without a match and a dataset that did not load all end here,
        // as each leaves the control null.
        QVERIFY(target.control);
        // Runs on every way out, including the early return of a failed check, so an open sheet
        // does not stand in the way of the next row.
        const auto closeSheet = qScopeGuard([&sheet] {
            if (sheet)
                sheet->reject();
        });
        const QPointer<QWidget> controlWidget = target.control;
        QVERIFY(controlWidget->isEnabled());

        // The control in view, with room for the panel to scroll down past it.
        QScrollArea *panel = panelOf(controlWidget);
        QScrollBar *bar = panel ? panel->verticalScrollBar() : nullptr;
        if (panel) {
            // ensureWidgetVisible scrolls no further than it must. Coming from the top, a control
            // further down ends at the lower edge of the view, which leaves the most room to
            // scroll on.
            bar->setValue(0);
            SessionWindow::settle();
            panel->ensureWidgetVisible(controlWidget, 0, 0);
            SessionWindow::settle();
        }
        QVERIFY(controlWidget->isVisible());
        // Keeps these rows from passing without a test: with no room left, the scroll check at the
        // end would be skipped.
        if (target.panelMustScroll)
            QVERIFY2(bar && bar->value() < bar->maximum(), "the panel has nowhere to scroll");

        // The control's own top-level window, which for the edit sheet need not be the main one.
        QWidget *window = controlWidget->window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The Tab reason stands in for the key press. In the other rows the focus is cleared
        // first, because an earlier row may have left it on this very control.
        if (focused)
            controlWidget->setFocus(Qt::TabFocusReason);
        else if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        QCOMPARE(controlWidget->hasFocus(), focused);
        const QVariantList before = target.value();
        const QVariant shownBefore = shownValue(controlWidget);
        const int scrolledBefore = bar ? bar->value() : 0;

        turnWheel(controlWidget, -1);
        SessionWindow::settle();

        if (focused) {
            // With the focus, both the state and the shown value have to move. That needs a start
            // away from the lower end of the range, where a turn downwards would change nothing.
            QVERIFY(target.value() != before);
            QVERIFY(controlWidget && shownValue(controlWidget) != shownBefore);
            return;
        }
        // Compared before the pointer is checked: this reading does not need the control, so a
        // change that also rebuilt it is reported as a changed value.
        QCOMPARE(target.value(), before);
        QVERIFY2(controlWidget, "the control was rebuilt");
        QCOMPARE(shownValue(controlWidget), shownBefore);
        // A control that took the focus from the wheel would take the next turn as its own and
        // change its value.
        QVERIFY2(!controlWidget->hasFocus(), "the wheel gave the control the focus");
        // Without a panel, or with one already at its end, nothing can move, and the row rests on
        // the checks above.
        if (bar && scrolledBefore < bar->maximum())
            QVERIFY2(bar->value() > scrolledBefore, "the panel did not scroll");
    }
};

QUORVEL_SESSION_WINDOW_TEST_MAIN(TestWheelScrolling)

#include "test_wheel_scrolling.moc"
