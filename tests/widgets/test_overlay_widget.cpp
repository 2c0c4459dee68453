// The region overlay widget driven as the user drives it: clicks, drags, keys.

#include "widgets/regions/KeyCaptureView.h"
#include "widgets/regions/ROIOverlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QtTest>

#include <map>

using namespace quorvel;

namespace {

// Drives a ROIOverlay with synthetic mouse and key events and checks what comes back through its
// callbacks. A Model holds the rectangles as fractions of the overlay's size and hands out items
// whose callbacks read and write it, so a drag on the widget shows up as changed rectangles,
// selects and writes. drag() sends the whole gesture through mouse(). Key tests send keys to a
// KeyCaptureView and count nudges, which leave the rectangles alone. Pixel positions follow from
// the size set: in a 500 × 400 overlay, x 0.4 is 200 and y 0.4 is 160.
struct Nudge {
    double dx;
    double dy;
    bool option;
    friend bool operator==(const Nudge &, const Nudge &) = default;
};

// The caller's side: rectangles, selection and counters, as a screen keeps them.
struct Model {
    std::map<QString, Rect> rects;
    std::map<QString, std::optional<Rect>> containers;
    std::vector<QString> order;
    std::optional<QString> selected;
    QStringList selects;
    int writes = 0;

    void add(const QString &id, Rect rect, std::optional<Rect> container = std::nullopt)
    {
        rects[id] = rect;
        containers[id] = container;
        order.push_back(id);
    }

    // Builds a fresh list in insertion order, which matters to hit tests where boxes overlap. The
    // callbacks capture this Model by pointer, so it must stay alive and in place while an overlay
    // may still call them.
    std::vector<ROIItem> items()
    {
        std::vector<ROIItem> out;
        for (const QString &id : order) {
            ROIItem item;
            item.id = id;
            item.label = id;
            item.color = QColor(48, 176, 199);
            // The rectangle is read live at each call, while isSelected and containerRect below
            // are copies made now. After changing selected, a test must pass a new items() to
            // setItems for the overlay to learn of it.
            item.readRect = [this, id] { return std::optional(rects[id]); };
            item.writeRect = [this, id](const Rect &r) {
                rects[id] = r;
                ++writes;
            };
            item.isSelected = selected == id;
            item.onSelect = [this, id] { selects << id; };
            item.containerRect = containers[id];
            out.push_back(std::move(item));
        }
        return out;
    }
};

void mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // A move names no button as its cause, while buttons tells which are held after the event.
    // That is why drag() passes LeftButton for its moves and NoButton for the release. sendEvent
    // delivers at once, so results can be checked on the next line.
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Press, move in `steps` equal steps by `by`, release.
void drag(QWidget *w, QPointF from, QPointF by, int steps = 5)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Each position is computed from the start, so the last move lands on from + by, where the
    // release follows. A zero `by` still sends its moves without travel, which makes the gesture a
    // plain click.
    for (int i = 1; i <= steps; ++i)
        mouse(w, QEvent::MouseMove, from + by * (double(i) / steps), Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

bool near(const Rect &a, const Rect &b)
{
    // Dragged rectangles come from divisions and sums of fractions, such as 0.3 + 0.1, that need
    // not be exact in binary. Rectangles that must not have been written are compared with ==
    // instead.
    const auto eq = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return eq(a.x, b.x) && eq(a.y, b.y) && eq(a.width, b.width) && eq(a.height, b.height);
}

ROIOverlay::Parameters previewLike()
{
    // The values go in by position, so their order must follow ROIOverlay::Parameters. All the
    // tests here build their overlays from them, and the handle and nudge checks depend on them.
    return ROIOverlay::Parameters{QSizeF(0.02, 0.02), 18, 14, 0.006, 1, 1};
}

// A window that counts Escape both as a shortcut and as a key press reaching it.
class Window : public QWidget {
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Grows only when Escape arrives as a key press. An Escape taken by a QShortcut does not
        // come through here, which lets a test tell the two routes apart.
        if (event->key() == Qt::Key_Escape)
            ++escapes;
    }
};

} // namespace

// Lets a vector of Nudge be a test data column. The macro has to stand outside any namespace and
// ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(std::vector<Nudge>)

class TestOverlayWidget : public QObject {
    Q_OBJECT

private slots:
    void shortPressSelects_data()
    {
        QTest::addColumn<QPointF>("travel");
        QTest::addColumn<bool>("selects");
        QTest::newRow("still") << QPointF(0, 0) << true;
        QTest::newRow("5 points") << QPointF(3, 4) << true;
        QTest::newRow("just under 10") << QPointF(9.9, 0) << true;
        // The travel is the straight distance: 6 and 8 make exactly 10, so this row sits on the
        // limit itself and pins it as belonging to the drag. Testing each axis alone would wrongly
        // take it for a click.
        QTest::newRow("10 points is a drag") << QPointF(6, 8) << false;
    }

    void shortPressSelects()
    {
        QFETCH(QPointF, travel);
        QFETCH(bool, selects);
        Model m;
        m.add(QStringLiteral("board"), Rect{0.4, 0.4, 0.4, 0.4});
        ROIOverlay overlay(previewLike());
        overlay.resize(500, 400);
        overlay.setItems(m.items());
        // The body's middle, far from every handle.
        drag(&overlay, QPointF(300, 240), travel, 1);
        QCOMPARE(m.selects, selects ? QStringList{QStringLiteral("board")} : QStringList{});
        // Checks both directions at once: a click must leave writes at zero, and a drag must write
        // at least once.
        QCOMPARE(m.writes > 0, !selects);
        if (selects)
            QCOMPARE(m.rects[QStringLiteral("board")], (Rect{0.4, 0.4, 0.4, 0.4}));
    }

    // Handles show on the selected box and on the one under the pointer only,
    // so the others' contents stay in view; each label sits outside its box.
    void handlesOnlyWhereTheUserEdits()
    {
        Model m;
        m.add(QStringLiteral("left"), Rect{0.1, 0.3, 0.3, 0.4});
        m.add(QStringLiteral("right"), Rect{0.6, 0.3, 0.3, 0.4});
        ROIOverlay overlay(previewLike());
        overlay.resize(500, 400);
        // Has to come before items(), which copies the selection into the list.
        m.selected = QStringLiteral("right");
        overlay.setItems(m.items());
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        // 5 points above the middle of each top edge: only a handle paints there.
        const auto handleShown = [&overlay](double midX) {
            const QImage image = overlay.grab().toImage();
            // Both boxes have their top edge at 0.3 * 400 = 120, so the sample is at y 115. The
            // test relies on the overlay leaving its background transparent: any alpha there means
            // something was painted.
            return qAlpha(image.pixel(int(midX), 120 - 5)) > 0;
        };
        const double leftMid = 0.25 * 500;
        const double rightMid = 0.75 * 500;
        QVERIFY(handleShown(rightMid));
        QVERIFY(!handleShown(leftMid));

        // The pointer over the left box shows its handles, and leaving hides them.
        QTest::mouseMove(&overlay, QPoint(int(leftMid), 200));
        QTRY_COMPARE(overlay.hoveredItemId(), QStringLiteral("left"));
        QVERIFY(handleShown(leftMid));
        // This point is between the boxes, which end at x 200 and start at x 300, and below both,
        // which end at y 280. Nothing is hovered there, so only the selected right box keeps its
        // handles.
        QTest::mouseMove(&overlay, QPoint(250, 390));
        QTRY_COMPARE(overlay.hoveredItemId(), QString());
        QVERIFY(!handleShown(leftMid));
        QVERIFY(handleShown(rightMid));

        // The label chip: above the box's top edge, none of it inside the box.
        const QImage image = overlay.grab().toImage();
        // The left box in pixels: 0.1 * 500 = 50, 0.3 * 400 = 120, 0.3 * 500 = 150 and 0.4 * 400 =
        // 160. By now its handles are hidden, so they cannot be mistaken for the chip.
        const QRect leftBody(50, 120, 150, 160);
        bool chipAbove = false;
        for (int x = leftBody.left() + 4; x < leftBody.left() + 30; ++x)
            chipAbove = chipAbove || qAlpha(image.pixel(x, leftBody.top() - 8)) > 0;
        QVERIFY(chipAbove);
        // Inside, just under the top edge, only the faint fill: no chip.
        const QRgb fill = image.pixel(leftBody.center());
        for (int x = leftBody.left() + 4; x < leftBody.left() + 30; ++x)
            QCOMPARE(image.pixel(x, leftBody.top() + 8), fill);
    }

    void handlePressNeverSelects_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::newRow("top-left handle") << QPointF(200, 160);
        // The box's right edge is at 0.8 * 500 = 400, so this press is 20 points outside the body
        // and can only be caught by the handle.
        QTest::newRow("right handle within its slop") << QPointF(420, 240);
        QTest::newRow("bottom handle") << QPointF(300, 320);
    }

    void handlePressNeverSelects()
    {
        QFETCH(QPointF, at);
        Model m;
        m.add(QStringLiteral("board"), Rect{0.4, 0.4, 0.4, 0.4});
        ROIOverlay overlay(previewLike());
        overlay.resize(500, 400);
        overlay.setItems(m.items());
        // About 2.8 points of travel, well under the 10 that start a drag. On the body this would
        // select; on a handle it must neither select nor resize.
        drag(&overlay, at, QPointF(2, 2), 1);
        QVERIFY(m.selects.isEmpty());
        QCOMPARE(m.writes, 0);
    }

    void dragMovesByTranslationOverWidth()
    {
        Model m;
        m.add(QStringLiteral("board"), Rect{0.3, 0.3, 0.3, 0.3});
        ROIOverlay overlay(previewLike());
        overlay.resize(500, 400);
        overlay.setItems(m.items());

        mouse(&overlay, QEvent::MouseButtonPress, QPointF(225, 180), Qt::LeftButton);
        // A press alone is not yet a move: the start rectangle appears only once the travel
        // reaches 10 points.
        QVERIFY(!overlay.moveStartRect());
        for (int i = 1; i <= 10; ++i) {
            mouse(&overlay, QEvent::MouseMove, QPointF(225 + 5 * i, 180), Qt::LeftButton);
            // Every step is computed from the start, not from the last step.
            if (i >= 2) {
                QCOMPARE(overlay.moveStartRect(), std::optional(Rect{0.3, 0.3, 0.3, 0.3}));
                // Each step adds 5 / 500 = 0.01. At i = 2 the box is already at 0.32, so the 5
                // points spent before the drag began are included and the box does not lag behind
                // the pointer.
                QVERIFY(near(m.rects[QStringLiteral("board")], Rect{0.3 + 5.0 * i / 500, 0.3, 0.3, 0.3}));
            }
        }
        mouse(&overlay, QEvent::MouseButtonRelease, QPointF(275, 180), Qt::NoButton);
        QVERIFY(near(m.rects[QStringLiteral("board")], Rect{0.4, 0.3, 0.3, 0.3}));
        // Moves 2 to 10 write once each, and the release adds no write of its own.
        QCOMPARE(m.writes, 9); // the first 5-point step is still a click
        QVERIFY(!overlay.moveStartRect());
        QVERIFY(!overlay.resizeStartRect());
        QVERIFY(m.selects.isEmpty());
    }

    void handleDragResizes()
    {
        Model m;
        m.add(QStringLiteral("board"), Rect{0.2, 0.2, 0.4, 0.4}, Rect{0.1, 0.1, 0.8, 0.8});
        ROIOverlay overlay(previewLike());
        overlay.resize(500, 400);
        overlay.setItems(m.items());
        // Bottom-right handle at (300, 240): 50 right and 40 down is +0.1 each way.
        mouse(&overlay, QEvent::MouseButtonPress, QPointF(300, 240), Qt::LeftButton);
        mouse(&overlay, QEvent::MouseMove, QPointF(330, 260), Qt::LeftButton);
        QCOMPARE(overlay.resizeStartRect(), std::optional(Rect{0.2, 0.2, 0.4, 0.4}));
        QVERIFY(!overlay.moveStartRect());
        mouse(&overlay, QEvent::MouseMove, QPointF(350, 280), Qt::LeftButton);
        mouse(&overlay, QEvent::MouseButtonRelease, QPointF(350, 280), Qt::NoButton);
        QVERIFY(near(m.rects[QStringLiteral("board")], Rect{0.2, 0.2, 0.5, 0.5}));
        QVERIFY(!overlay.resizeStartRect());
        // Far past the container: cut at its edges.
        drag(&overlay, QPointF(350, 280), QPointF(400, 400));
        // the origin is pushed back to the container's edge, then the size cut to fit
        QVERIFY(near(m.rects[QStringLiteral("board")], Rect{0.1, 0.1, 0.8, 0.8}));
    }

    void overlapAndPriority()
    {
        Model m;
        m.add(QStringLiteral("first"), Rect{0.2, 0.2, 0.4, 0.4});  // 100..300 × 80..240
        m.add(QStringLiteral("second"), Rect{0.4, 0.4, 0.4, 0.4}); // 200..400 × 160..320
        ROIOverlay overlay(previewLike());
        overlay.resize(500, 400);
        overlay.setItems(m.items());
        // In the shared area the later item in the list takes the click, so the expected order
        // starts with "second".
        drag(&overlay, QPointF(250, 200), QPointF(), 1); // where both lie
        drag(&overlay, QPointF(150, 120), QPointF(), 1); // only the first
        drag(&overlay, QPointF(350, 280), QPointF(), 1); // only the second
        QCOMPARE(m.selects, (QStringList{QStringLiteral("second"), QStringLiteral("first"), QStringLiteral("second")}));

        // The first item's bottom-right handle lies on the second's body: the handle wins.
        drag(&overlay, QPointF(300, 240), QPointF(-50, -40));
        QVERIFY(near(m.rects[QStringLiteral("first")], Rect{0.2, 0.2, 0.3, 0.3}));
        QCOMPARE(m.rects[QStringLiteral("second")], (Rect{0.4, 0.4, 0.4, 0.4}));
    }

    void dragSurvivesNewItemLists()
    {
        // The screen rebuilds the items on every write; the drag goes on by id.
        Model m;
        m.add(QStringLiteral("table"), Rect{0.2, 0.2, 0.4, 0.4});
        ROIOverlay overlay(previewLike());
        overlay.resize(500, 400);
        overlay.setItems(m.items());
        std::vector<ROIItem> items = m.items();
        // Only the first write runs this callback, since it swaps in the Model's plain items, and
        // the later steps write through those. The list holding the running callback is replaced
        // during the call, so setItems stays the last statement here.
        items[0].writeRect = [&](const Rect &r) {
            m.rects[QStringLiteral("table")] = r;
            overlay.setItems(m.items()); // replaces the list mid-write
        };
        overlay.setItems(items);
        // The first step travels about 8 points and is still a click. The second starts the drag
        // and replaces the list, leaving six more steps that must find the item again.
        drag(&overlay, QPointF(200, 160), QPointF(50, 40), 8);
        QVERIFY(near(m.rects[QStringLiteral("table")], Rect{0.3, 0.3, 0.4, 0.4}));
    }

    void missingRegionIsNeitherDrawnNorHit()
    {
        ROIOverlay overlay(previewLike());
        overlay.resize(500, 400);
        ROIItem gone;
        gone.id = QStringLiteral("p8_area");
        // An empty optional is how an item says it has no rectangle at present. The drag and the
        // click below must then reach neither callback.
        gone.readRect = [] { return std::optional<Rect>(); };
        int writes = 0, selects = 0;
        gone.writeRect = [&](const Rect &) { ++writes; };
        gone.onSelect = [&] { ++selects; };
        overlay.setItems({gone});
        drag(&overlay, QPointF(250, 200), QPointF(40, 0));
        drag(&overlay, QPointF(250, 200), QPointF(), 1);
        QCOMPARE(writes, 0);
        QCOMPARE(selects, 0);
        overlay.grab(); // paints without a rectangle
    }

    void arrowKeysNudgeTheSelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<std::vector<Nudge>>("expected");
        using M = Qt::KeyboardModifiers;
        // Shift cuts the step to a quarter, 0.01 to 0.0025, and up is negative because y grows
        // downwards.
        QTest::newRow("shift up") << int(Qt::Key_Up) << M(Qt::ShiftModifier) << true
                                  << std::vector<Nudge>{{0, -0.0025, false}};
        // Alt leaves the step at 0.01 and only sets the option flag, and Ctrl in the next row must
        // give the same result.
        QTest::newRow("alt right") << int(Qt::Key_Right) << M(Qt::AltModifier) << true
                                   << std::vector<Nudge>{{0.01, 0, true}};
        QTest::newRow("ctrl right, where Alt is the window manager's") << int(Qt::Key_Right) << M(Qt::ControlModifier)
                                                                      << true << std::vector<Nudge>{{0.01, 0, true}};
        QTest::newRow("down") << int(Qt::Key_Down) << M() << true << std::vector<Nudge>{{0, 0.01, false}};
        QTest::newRow("letter") << int(Qt::Key_A) << M() << true << std::vector<Nudge>{};
        QTest::newRow("no selection") << int(Qt::Key_Left) << M() << false << std::vector<Nudge>{};
    }

    void arrowKeysNudgeTheSelection()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, selected);
        QFETCH(std::vector<Nudge>, expected);
        Window window;
        // Alt+Right is also a window shortcut here: the overlay keeps the arrows.
        int windowShortcut = 0;
        auto *shortcut = new QShortcut(QKeySequence(Qt::AltModifier | Qt::Key_Right), &window);
        connect(shortcut, &QShortcut::activated, &window, [&] { ++windowShortcut; });
        Model m;
        m.add(QStringLiteral("board"), Rect{0.4, 0.4, 0.2, 0.2});
        if (selected)
            m.selected = QStringLiteral("board");
        auto *overlay = new ROIOverlay(previewLike(), ROIOverlay::KeyboardSource::ownView, &window);
        overlay->resize(500, 400);
        overlay->setItems(m.items());
        std::vector<Nudge> nudges;
        overlay->setOnNudgeSelected([&](double dx, double dy, bool option) { nudges.push_back({dx, dy, option}); });
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        // A window shortcut fires only in an active window. Without this wait, a windowShortcut
        // count of zero would not show that the overlay had kept the key.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(overlay->keyCaptureView()->hasFocus());
        QTest::keyClick(overlay->keyCaptureView(), Qt::Key(key), modifiers);
        QCOMPARE(nudges, expected);
        QCOMPARE(windowShortcut, 0);
        QCOMPARE(m.rects[QStringLiteral("board")], (Rect{0.4, 0.4, 0.2, 0.2})); // the caller applies nudges
    }

    void newHandlerTakesTheNextKey()
    {
        Model m;
        m.add(QStringLiteral("board"), Rect{0.4, 0.4, 0.2, 0.2});
        m.selected = QStringLiteral("board");
        ROIOverlay overlay(previewLike());
        overlay.setItems(m.items());
        int first = 0, second = 0;
        overlay.setOnNudgeSelected([&](double, double, bool) { ++first; });
        QTest::keyClick(overlay.keyCaptureView(), Qt::Key_Left);
        overlay.setOnNudgeSelected([&](double, double, bool) { ++second; });
        QTest::keyClick(overlay.keyCaptureView(), Qt::Key_Left);
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
        // No handler: keys are swallowed without effect.
        overlay.setOnNudgeSelected({});
        // An empty handler must be checked for before it is called; both counters stay at 1.
        QTest::keyClick(overlay.keyCaptureView(), Qt::Key_Left);
        QCOMPARE(first + second, 2);
    }

    void escapeReachesTheWindow()
    {
        Window window;
        int shortcutEscapes = 0;
        auto *overlay = new ROIOverlay(previewLike(), ROIOverlay::KeyboardSource::ownView, &window);
        overlay->resize(400, 300);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(overlay->keyCaptureView()->hasFocus());
        // Without a shortcut the key travels up to the window...
        QTest::keyClick(overlay->keyCaptureView(), Qt::Key_Escape);
        QCOMPARE(window.escapes, 1);
        // ...and a window shortcut on Escape (the preview's Deselect) still fires.
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        connect(escape, &QShortcut::activated, &window, [&] { ++shortcutEscapes; });
        QTest::keyClick(overlay->keyCaptureView(), Qt::Key_Escape);
        QCOMPARE(shortcutEscapes, 1);
        // Other keys stop at the overlay.
        QTest::keyClick(overlay->keyCaptureView(), Qt::Key_A);
        // Still 1, so the Escape that fired the shortcut did not arrive as a key press too.
        QCOMPARE(window.escapes, 1);
    }

    void oneKeyHandlerPerCanvas()
    {
        // Two stacked overlays on one canvas share its single key view; a key goes
        // to the overlay that holds the selection, whichever is on top.
        QWidget canvas;
        canvas.resize(500, 400);
        auto *keys = new KeyCaptureView(&canvas);
        keys->resize(500, 400);
        Model below, above;
        below.add(QStringLiteral("token"), Rect{0.1, 0.1, 0.2, 0.2});
        above.add(QStringLiteral("card"), Rect{0.5, 0.5, 0.2, 0.2});
        auto *lower = new ROIOverlay(previewLike(), ROIOverlay::KeyboardSource::canvas, &canvas);
        auto *upper = new ROIOverlay(previewLike(), ROIOverlay::KeyboardSource::canvas, &canvas);
        // With the canvas as keyboard source an overlay makes no view of its own, so keys reach it
        // only through dispatchKey.
        QVERIFY(!lower->keyCaptureView() && !upper->keyCaptureView());
        int lowerNudges = 0, upperNudges = 0;
        lower->setOnNudgeSelected([&](double, double, bool) { ++lowerNudges; });
        upper->setOnNudgeSelected([&](double, double, bool) { ++upperNudges; });
        keys->setOnKey([&](const KeyEvent &key) { ROIOverlay::dispatchKey({lower, upper}, key); });

        below.selected = QStringLiteral("token");
        lower->setItems(below.items());
        upper->setItems(above.items());
        QTest::keyClick(keys, Qt::Key_Right);
        QCOMPARE(lowerNudges, 1);
        QCOMPARE(upperNudges, 0);

        // The lower overlay still has its selection, so now both qualify and the upper one must
        // win. The earlier key shows that being on top is not enough without a selection.
        above.selected = QStringLiteral("card");
        upper->setItems(above.items());
        QTest::keyClick(keys, Qt::Key_Right);
        QCOMPARE(lowerNudges, 1);
        QCOMPARE(upperNudges, 1);
    }
};

// Supplies main() with a QApplication and runs the private slots, pairing each test with its _data
// slot by name, so the two must be renamed together. The moc include has to follow because a
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOverlayWidget)
#include "test_overlay_widget.moc"
