// The region overlay's maths and its key mapping, as tables.

#include "widgets/regions/KeyCaptureView.h"
#include "widgets/regions/ROIOverlayGeometry.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace quorvel;
namespace G = quorvel::ROIOverlayGeometry;

// Runs the geometry functions of the region overlay and the key translation of KeyCaptureView
// against fixed inputs and expected results. In most pairs a slot ending in _data fills a table,
// and Qt Test calls the slot of the same name once per row, where QFETCH takes the values out by
// column name. Rectangles go into the functions as fractions of the picture, while drags, hit
// points and label chips are in overlay points. The slots share only constants and comparison
// helpers, so they do not depend on one another's order. Types used as columns are registered here
// as metatypes, at global scope as the macro requires.
Q_DECLARE_METATYPE(quorvel::Rect)
Q_DECLARE_METATYPE(quorvel::HandleKind)
Q_DECLARE_METATYPE(quorvel::KeyEvent)
Q_DECLARE_METATYPE(std::optional<quorvel::Rect>)
Q_DECLARE_METATYPE(std::optional<quorvel::KeyEvent>)
Q_DECLARE_METATYPE(std::optional<quorvel::ROIOverlayGeometry::Hit>)
Q_DECLARE_METATYPE(std::optional<QPointF>)
Q_DECLARE_METATYPE(std::vector<QRectF>)

namespace {

// Stand for broken input, to pin down that a bad number does not spread into the resulting
// rectangle.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// On a 1000-point side one point of drag is 0.001 of the picture, so a translation of 50 reads
// directly as 0.05.
const QSizeF kSquare(1000, 1000);

// Sums such as 0.3 + 0.05 are not exact in binary, so fields are compared with a tolerance. A NaN
// in any field makes its comparison false, so a rectangle that picked one up cannot pass, not even
// against an expected NaN.
bool near(const Rect &a, const Rect &b)
{
    // 1e-9 is far below the 0.006 snap distance used in the drag tests, so a missed or unwanted
    // snap still shows as a difference.
    const auto eq = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return eq(a.x, b.x) && eq(a.y, b.y) && eq(a.width, b.width) && eq(a.height, b.height);
}

QString show(const Rect &r)
{
    // Twelve significant digits are enough to show a difference that just exceeds the 1e-9
    // tolerance; the default six would print two equal-looking rectangles.
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x, 0, 'g', 12).arg(r.y, 0, 'g', 12).arg(r.width, 0, 'g', 12).arg(r.height, 0, 'g', 12);
}

// A macro rather than a function, because QVERIFY2 returns from the function it stands in and
// reports that line: inside a helper, the test slot would carry on after a failure. Both arguments
// appear twice in the expansion, so pass expressions without side effects.
#define COMPARE_RECT(actual, expected)                                                                           \
    QVERIFY2(near(actual, expected), qPrintable(show(actual) + QStringLiteral(" != ") + show(expected)))

} // namespace

// QObject with private slots because Qt Test finds the tests through the meta-object. Adding a
// case means adding a row; adding a column means a matching QFETCH with the same name and type.
class TestOverlayGeometry : public QObject {
    Q_OBJECT

private slots:
    void labelChipPlacement_data()
    {
        QTest::addColumn<QRectF>("body");
        QTest::addColumn<std::vector<QRectF>>("others");
        QTest::addColumn<QRectF>("expected");
        const std::vector<QRectF> none;
        // Same size as the overlay and enclosing the bodies under test. A region that contains the
        // body is expected not to count as an obstacle, otherwise no place inside it would ever be
        // free.
        const QRectF table(0, 0, 600, 400);
        // A 40 × 16 chip on a 600 × 400 overlay, handles 18 across.
        QTest::newRow("room above: over the top edge, past the corner handle")
            << QRectF(100, 100, 200, 100) << none << QRectF(111, 82, 40, 16);
        // Above would need y = 0 - 18, off the overlay, so the chip goes 2 under the bottom edge:
        // 0 + 100 + 2 = 102.
        QTest::newRow("at the overlay's top: below the bottom edge")
            << QRectF(100, 0, 200, 100) << none << QRectF(111, 102, 40, 16);
        // The chip's height plus the gap needs 16 + 2 = 18 points and only 17 are there, so y
        // becomes 17 + 100 + 2 = 119.
        QTest::newRow("just too little room above") << QRectF(100, 17, 200, 100) << none << QRectF(111, 119, 40, 16);
        // Above, below and beside all fall off the overlay here. The chip moves inside by half a
        // handle plus the gap on both axes, 9 + 2 = 11, which keeps it clear of the corner handle.
        QTest::newRow("the whole picture (the table): inside its corner, whole")
            << QRectF(0, 0, 600, 400) << none << QRectF(11, 11, 40, 16);
        // The usual x would be 580 + 11 = 591, and the chip would end at 631; the largest x that
        // keeps it whole is 600 - 40 = 560.
        QTest::newRow("at the right edge: pulled back onto the overlay")
            << QRectF(580, 100, 20, 50) << none << QRectF(560, 82, 40, 16);
        QTest::newRow("at the left edge: whole") << QRectF(0, 200, 50, 50) << none << QRectF(11, 182, 40, 16);
        // Seats stacked in a column, inside the table region: each label keeps
        // off the seats above and below and goes beside its own.
        QTest::newRow("a neighbour above: below instead")
            << QRectF(100, 100, 200, 40) << std::vector<QRectF>{table, QRectF(100, 50, 200, 40)} << QRectF(111, 142, 40, 16);
        // Above, the chip would cover y 82 to 98 and touch the neighbour ending at 90; below, 142
        // to 158 and touch the one starting at 150. Beside, x is the right edge plus half a handle
        // plus the gap: 300 + 9 + 2 = 311.
        QTest::newRow("neighbours above and below: beside the top edge, right")
            << QRectF(100, 100, 200, 40)
            << std::vector<QRectF>{table, QRectF(100, 50, 200, 40), QRectF(100, 150, 200, 40)}
            << QRectF(311, 100, 40, 16);
        // With neighbours on all four sides there is no free place, and the result falls back to
        // the first choice above, overlap accepted, rather than to no label.
        QTest::newRow("hemmed in everywhere: above, over the neighbour")
            << QRectF(100, 100, 200, 40)
            << std::vector<QRectF>{QRectF(100, 50, 200, 40), QRectF(100, 150, 200, 40), QRectF(300, 80, 300, 60),
                                   QRectF(0, 80, 100, 60)}
            << QRectF(111, 82, 40, 16);
    }

    void labelChipPlacement()
    {
        QFETCH(QRectF, body);
        QFETCH(std::vector<QRectF>, others);
        QFETCH(QRectF, expected);
        const QRectF chip = G::labelChipRect(body, QSizeF(40, 16), QSizeF(600, 400), 18, others);
        QCOMPARE(chip, expected);
        // Holds for all rows whatever their expected value: the chip must lie wholly on the
        // overlay. QRectF::contains accepts touching edges, so a chip ending at exactly 600
        // passes.
        QVERIFY(QRectF(0, 0, 600, 400).contains(chip));
    }

    void move_data()
    {
        QTest::addColumn<Rect>("start");
        QTest::addColumn<QPointF>("translation");
        QTest::addColumn<QSizeF>("overlay");
        QTest::addColumn<double>("scale");
        QTest::addColumn<std::optional<Rect>>("container");
        QTest::addColumn<Rect>("expected");
        const std::optional<Rect> none;
        QTest::newRow("plain move, points to normalised")
            << Rect{0.3, 0.3, 0.2, 0.2} << QPointF(50, -100) << kSquare << 1.0 << none << Rect{0.35, 0.2, 0.2, 0.2};
        // Both axes are divided by their own side: 50 / 500 = 0.1 across and 40 / 400 = 0.1 down.
        QTest::newRow("50 points on a 500-point overlay is 0.1")
            << Rect{0.3, 0.3, 0.2, 0.2} << QPointF(50, 40) << QSizeF(500, 400) << 1.0 << none << Rect{0.4, 0.4, 0.2, 0.2};
        QTest::newRow("move scale multiplies the distance")
            << Rect{0.3, 0.3, 0.2, 0.2} << QPointF(50, 0) << kSquare << 2.0 << none << Rect{0.4, 0.3, 0.2, 0.2};
        QTest::newRow("beyond the right edge stops flush")
            << Rect{0.5, 0.5, 0.2, 0.2} << QPointF(600, 0) << kSquare << 1.0 << none << Rect{0.8, 0.5, 0.2, 0.2};
        // The limit is the container's far edge less the item's size: 0.2 + 0.5 - 0.1 = 0.6.
        QTest::newRow("beyond the bottom of a container stops flush")
            << Rect{0.3, 0.3, 0.1, 0.1} << QPointF(0, 900) << kSquare << 1.0 << std::optional(Rect{0.2, 0.2, 0.5, 0.5})
            << Rect{0.3, 0.6, 0.1, 0.1};
        // The upper limit, 0.1 + 0.3 - 0.5 = -0.1, lies below the lower limit 0.1. The lower one
        // has to win, and the width stays 0.5 because a move never resizes.
        QTest::newRow("item wider than its container sits at its left edge")
            << Rect{0.2, 0.2, 0.5, 0.1} << QPointF(50, 0) << kSquare << 1.0 << std::optional(Rect{0.1, 0.1, 0.3, 0.8})
            << Rect{0.1, 0.2, 0.5, 0.1};
        QTest::newRow("no container keeps it in the unit square")
            << Rect{0.3, 0.3, 0.2, 0.2} << QPointF(-5000, 5000) << kSquare << 1.0 << none << Rect{0, 0.8, 0.2, 0.2};
        QTest::newRow("left edge 0.005 from the container snaps onto it")
            << Rect{0.2, 0.3, 0.2, 0.2} << QPointF(-195, 0) << kSquare << 1.0 << none << Rect{0, 0.3, 0.2, 0.2};
        QTest::newRow("left edge 0.007 away stays")
            << Rect{0.2, 0.3, 0.2, 0.2} << QPointF(-193, 0) << kSquare << 1.0 << none << Rect{0.007, 0.3, 0.2, 0.2};
        // 0.2 + 0.596 puts the right edge at 0.996, within 0.006 of 1. The item is shifted to x =
        // 0.8 with its width kept, not stretched to the edge.
        QTest::newRow("right edge near the container's snaps by shifting")
            << Rect{0.2, 0.3, 0.2, 0.2} << QPointF(596, 0) << kSquare << 1.0 << none << Rect{0.8, 0.3, 0.2, 0.2};
        QTest::newRow("top edge snaps")
            << Rect{0.4, 0.3, 0.2, 0.2} << QPointF(0, -297) << kSquare << 1.0 << none << Rect{0.4, 0, 0.2, 0.2};
        QTest::newRow("bottom edge snaps to a container's")
            << Rect{0.3, 0.3, 0.1, 0.1} << QPointF(0, 296) << kSquare << 1.0 << std::optional(Rect{0.2, 0.2, 0.5, 0.5})
            << Rect{0.3, 0.6, 0.1, 0.1};
        // Dividing by a side of 0 would give infinity or NaN, so the start rectangle must come
        // back as it was.
        QTest::newRow("zero-sized overlay changes nothing")
            << Rect{0.3, 0.3, 0.2, 0.2} << QPointF(50, 50) << QSizeF(0, 0) << 1.0 << none << Rect{0.3, 0.3, 0.2, 0.2};
    }

    void move()
    {
        QFETCH(Rect, start);
        QFETCH(QPointF, translation);
        QFETCH(QSizeF, overlay);
        QFETCH(double, scale);
        QFETCH(std::optional<Rect>, container);
        QFETCH(Rect, expected);
        // A row without a container is held to the unit square, the whole picture. 0.006 is the
        // snap distance that the rows near an edge are built around.
        COMPARE_RECT(G::moved(start, translation, overlay, scale, container.value_or(G::kUnitRect), 0.006), expected);
    }

    void resize_data()
    {
        QTest::addColumn<Rect>("start");
        QTest::addColumn<HandleKind>("handle");
        QTest::addColumn<QPointF>("translation");
        QTest::addColumn<double>("scale");
        QTest::addColumn<std::optional<Rect>>("container");
        QTest::addColumn<Rect>("expected");
        const std::optional<Rect> none;
        // Far enough from all edges that the eight handle rows below show the plain drag, without
        // clamping or snapping. The edge handles also get 50 points along the other axis, which
        // must be ignored.
        const Rect mid{0.4, 0.4, 0.2, 0.2};
        QTest::newRow("topLeft") << mid << HandleKind::topLeft << QPointF(-100, -100) << 1.0 << none << Rect{0.3, 0.3, 0.3, 0.3};
        QTest::newRow("top") << mid << HandleKind::top << QPointF(50, -100) << 1.0 << none << Rect{0.4, 0.3, 0.2, 0.3};
        QTest::newRow("topRight") << mid << HandleKind::topRight << QPointF(100, -100) << 1.0 << none << Rect{0.4, 0.3, 0.3, 0.3};
        QTest::newRow("left") << mid << HandleKind::left << QPointF(-100, 50) << 1.0 << none << Rect{0.3, 0.4, 0.3, 0.2};
        QTest::newRow("right") << mid << HandleKind::right << QPointF(100, 50) << 1.0 << none << Rect{0.4, 0.4, 0.3, 0.2};
        QTest::newRow("bottomLeft") << mid << HandleKind::bottomLeft << QPointF(-100, 100) << 1.0 << none << Rect{0.3, 0.4, 0.3, 0.3};
        QTest::newRow("bottom") << mid << HandleKind::bottom << QPointF(50, 100) << 1.0 << none << Rect{0.4, 0.4, 0.2, 0.3};
        QTest::newRow("bottomRight") << mid << HandleKind::bottomRight << QPointF(100, 100) << 1.0 << none << Rect{0.4, 0.4, 0.3, 0.3};
        // The scale applies to the distance, not to the size: 100 / 1000 × 0.5 = 0.05, so 0.2
        // grows to 0.25.
        QTest::newRow("resize scale") << mid << HandleKind::bottomRight << QPointF(100, 100) << 0.5 << none << Rect{0.4, 0.4, 0.25, 0.25};
        // The drag gives a width of 0.496 and a right edge at 0.996. Snapping then moves x by
        // 0.004 to 0.504 and leaves the width alone, so the left edge moves although the right
        // handle is held.
        QTest::newRow("right handle near the edge shifts instead of widening")
            << Rect{0.5, 0.2, 0.2, 0.2} << HandleKind::right << QPointF(296, 0) << 1.0 << none << Rect{0.504, 0.2, 0.496, 0.2};
        // x becomes 0.2 + 0.3 = 0.5 and the width 0.1 - 0.3 = -0.2, which is raised to the minimum
        // 0.02. The origin is not pulled back to make room for it.
        QTest::newRow("left handle past the right edge keeps the dragged origin at minimum width")
            << Rect{0.2, 0.2, 0.1, 0.1} << HandleKind::left << QPointF(300, 0) << 1.0 << none << Rect{0.5, 0.2, 0.02, 0.1};
        QTest::newRow("top handle past the bottom edge keeps the dragged origin at minimum height")
            << mid << HandleKind::top << QPointF(0, 300) << 1.0 << none << Rect{0.4, 0.7, 0.2, 0.02};
        // x = 0.1 - 0.3 is clamped to 0, but the width still takes the full drag, 0.2 + 0.3 = 0.5.
        // The right edge therefore moves from 0.3 to 0.5.
        QTest::newRow("left handle stops at the edge, the width keeps the drag")
            << Rect{0.1, 0.2, 0.2, 0.2} << HandleKind::left << QPointF(-300, 0) << 1.0 << none << Rect{0, 0.2, 0.5, 0.2};
        QTest::newRow("top handle stops at the edge, the height keeps the drag")
            << Rect{0.2, 0.1, 0.2, 0.2} << HandleKind::top << QPointF(0, -300) << 1.0 << none << Rect{0.2, 0, 0.2, 0.5};
        // The size is capped at 0.4 first; at that size only x = y = 0.2 fits the container, so
        // the origin moves back from 0.3.
        QTest::newRow("never larger than the container")
            << Rect{0.3, 0.3, 0.2, 0.2} << HandleKind::bottomRight << QPointF(900, 900) << 1.0
            << std::optional(Rect{0.2, 0.2, 0.4, 0.4}) << Rect{0.2, 0.2, 0.4, 0.4};
        QTest::newRow("no container keeps it in the unit square")
            << Rect{0.3, 0.3, 0.2, 0.2} << HandleKind::topLeft << QPointF(-5000, -5000) << 1.0 << none << Rect{0, 0, 1, 1};
    }

    void resize()
    {
        QFETCH(Rect, start);
        QFETCH(HandleKind, handle);
        QFETCH(QPointF, translation);
        QFETCH(double, scale);
        QFETCH(std::optional<Rect>, container);
        QFETCH(Rect, expected);
        const Rect result = G::resized(start, handle, translation, kSquare, scale, QSizeF(0.02, 0.02),
                                       container.value_or(G::kUnitRect), 0.006);
        COMPARE_RECT(result, expected);
        const Rect k = container.value_or(G::kUnitRect);
        // Checked apart from the expected value, so a wrong row cannot hide an oversized result.
        // The 1e-12 only allows for rounding.
        QVERIFY(result.width <= k.width + 1e-12 && result.height <= k.height + 1e-12);
    }

    void snap_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<Rect>("expected");
        // Threshold 0.25 and container (0, 0, 1, 1); binary fractions keep the edges exact.
        QTest::newRow("left within") << Rect{0.125, 0.5, 0.25, 0.125} << Rect{0, 0.5, 0.25, 0.125};
        // The left edge is exactly 0.25 away: the comparison is strict, so a distance equal to the
        // threshold does not snap.
        QTest::newRow("left at the threshold is not pulled") << Rect{0.25, 0.5, 0.25, 0.125} << Rect{0.25, 0.5, 0.25, 0.125};
        QTest::newRow("right within") << Rect{0.625, 0.5, 0.25, 0.125} << Rect{0.75, 0.5, 0.25, 0.125};
        // The left step gives x = 0, leaving the right edge at 0.8125, 0.1875 short of 1. That is
        // within the threshold too, so the right step has the last word.
        QTest::newRow("right sees the left step's result") << Rect{0.125, 0.5, 0.8125, 0.125} << Rect{0.1875, 0.5, 0.8125, 0.125};
        // This row fixes the order. From the original x the right edge is 0.875 and would snap;
        // after the left step it is 0.75, exactly the threshold away, and stays.
        QTest::newRow("after the left step the right edge is too far") << Rect{0.125, 0.5, 0.75, 0.125} << Rect{0, 0.5, 0.75, 0.125};
        QTest::newRow("top, then bottom") << Rect{0.5, 0.125, 0.125, 0.8125} << Rect{0.5, 0.1875, 0.125, 0.8125};
    }

    void snap()
    {
        QFETCH(Rect, rect);
        QFETCH(Rect, expected);
        COMPARE_RECT(G::snapped(rect, G::kUnitRect, 0.25), expected);
    }

    void nudgeStep_data()
    {
        QTest::addColumn<KeyEvent>("key");
        QTest::addColumn<std::optional<QPointF>>("expected");
        using C = KeyEvent::Code;
        // The two flags are shift, then option. Steps are fractions of the picture with y growing
        // downwards. Shift cuts the step to a quarter, 0.01 to 0.0025, while option leaves its
        // length unchanged.
        QTest::newRow("left") << KeyEvent{C::left, false, false} << std::optional(QPointF(-0.01, 0));
        QTest::newRow("right with option") << KeyEvent{C::right, false, true} << std::optional(QPointF(0.01, 0));
        QTest::newRow("shift up") << KeyEvent{C::up, true, false} << std::optional(QPointF(0, -0.0025));
        QTest::newRow("shift down") << KeyEvent{C::down, true, false} << std::optional(QPointF(0, 0.0025));
        QTest::newRow("other") << KeyEvent{C::other, true, true} << std::optional<QPointF>();
    }

    void nudgeStep()
    {
        QFETCH(KeyEvent, key);
        QFETCH(std::optional<QPointF>, expected);
        QCOMPARE(G::nudgeStep(key), expected);
    }

    void nudged_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("resize");
        QTest::addColumn<Rect>("expected");
        QTest::newRow("move") << Rect{0.4, 0.4, 0.2, 0.2} << 0.01 << -0.01 << false << Rect{0.41, 0.39, 0.2, 0.2};
        QTest::newRow("move stops at the edge") << Rect{0.79, 0.4, 0.2, 0.2} << 0.05 << 0.0 << false << Rect{0.8, 0.4, 0.2, 0.2};
        // 0.05 + 0.1 = 0.15 would reach past the picture; resizing keeps the origin, so the width
        // is cut to 1 - 0.9 = 0.1.
        QTest::newRow("resize caps the width at 1 - x") << Rect{0.9, 0.1, 0.05, 0.1} << 0.1 << 0.0 << true << Rect{0.9, 0.1, 0.1, 0.1};
        // Both sides would shrink to 0.01 and are held at the minimum of 0.02.
        QTest::newRow("resize keeps the minimum") << Rect{0.4, 0.4, 0.02, 0.03} << -0.01 << -0.02 << true << Rect{0.4, 0.4, 0.02, 0.02};
        // NaN fails every ordered comparison, so clamping alone cannot be relied on to remove it
        // from the width.
        QTest::newRow("a step that is not a number changes nothing") << Rect{0.4, 0.4, 0.2, 0.2} << kNaN << 0.0 << true << Rect{0.4, 0.4, 0.2, 0.2};
    }

    void nudged()
    {
        QFETCH(Rect, rect);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(bool, resize);
        QFETCH(Rect, expected);
        COMPARE_RECT(G::nudged(rect, dx, dy, resize, QSizeF(0.02, 0.02)), expected);
    }

    void clampBeforePoints_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<QRectF>("points");
        QTest::newRow("inside") << Rect{0.25, 0.5, 0.5, 0.25} << QRectF(200, 200, 400, 100);
        // The size is limited to what is left of the picture, 1 - 0.5, before multiplying: 0.5 ×
        // 800 = 400 and 0.5 × 400 = 200.
        QTest::newRow("huge size cut at the image") << Rect{0.5, 0.5, 1e300, 10} << QRectF(400, 200, 400, 200);
        QTest::newRow("not finite counts as 0") << Rect{kNaN, kInf, 0.5, kNaN} << QRectF(0, 0, 400, 0);
        // The origin is raised to 0 while the size stays 0.5; the part outside is not subtracted
        // from it.
        QTest::newRow("negative origin") << Rect{-3, -1, 0.5, 0.5} << QRectF(0, 0, 400, 200);
    }

    void clampBeforePoints()
    {
        QFETCH(Rect, rect);
        QFETCH(QRectF, points);
        QCOMPARE(G::pointRect(rect, QSizeF(800, 400)), points);
    }

    void hitTest_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<std::optional<G::Hit>>("expected");
        // Bodies A (100, 100, 200×100) and B (200, 150, 200×100) overlap; handles 18, slop 14.
        QTest::newRow("A alone") << QPointF(250, 125) << std::optional(G::Hit{0, std::nullopt});
        QTest::newRow("B alone") << QPointF(350, 200) << std::optional(G::Hit{1, std::nullopt});
        QTest::newRow("overlap: the later item") << QPointF(260, 170) << std::optional(G::Hit{1, std::nullopt});
        // 10 points above A's top edge, inside the slop of 14, and 50 points from the nearest
        // handles, so the body answers.
        QTest::newRow("within the slop of a body") << QPointF(150, 90) << std::optional(G::Hit{0, std::nullopt});
        QTest::newRow("B's handle over A's body") << QPointF(205, 155) << std::optional(G::Hit{1, HandleKind::topLeft});
        // Handles come before bodies across all items: A's corner (300, 200) is 5 points away and
        // beats B's body, though B is the later item.
        QTest::newRow("A's handle over B's body") << QPointF(300, 205) << std::optional(G::Hit{0, HandleKind::bottomRight});
        // A's right handle and B's top handle both sit at (300, 150); between equal kinds of hit,
        // the later item wins.
        QTest::newRow("shared handle spot: the later item") << QPointF(300, 150) << std::optional(G::Hit{1, HandleKind::top});
        // The point is 22 off on both axes and the reach is 9 + 14 = 23 per axis. Measured as a
        // straight line it would be about 31, so the reach is a square.
        QTest::newRow("handle reached within its slop") << QPointF(78, 78) << std::optional(G::Hit{0, HandleKind::topLeft});
        QTest::newRow("nothing") << QPointF(600, 600) << std::optional<G::Hit>();
    }

    void hitTest()
    {
        QFETCH(QPointF, point);
        QFETCH(std::optional<G::Hit>, expected);
        const std::vector<std::optional<QRectF>> bodies{QRectF(100, 100, 200, 100), std::nullopt,
                                                        QRectF(200, 150, 200, 100)};
        // The absent middle rectangle is skipped; map its indices back.
        std::optional<G::Hit> hit = G::hitTest(bodies, point, 18, 14);
        // Hits are reported as indices into the list with its gap, 0 and 2, while the table counts
        // A and B as 0 and 1. Index 1 is the absent rectangle and must not come back.
        if (hit && hit->item == 2)
            hit->item = 1;
        else if (hit && hit->item == 1)
            QFAIL("an absent rectangle was hit");
        QCOMPARE(hit, expected);
    }

    void dragThreshold()
    {
        // The distance is the straight line in any direction and 10 already counts: (6, 8) is
        // exactly 10, (6, 7.9) is about 9.92.
        QVERIFY(!G::isDrag(QPointF(9.9, 0)));
        QVERIFY(!G::isDrag(QPointF(6, 7.9)));
        QVERIFY(G::isDrag(QPointF(6, 8)));
        QVERIFY(G::isDrag(QPointF(0, -10)));
    }

    void keyMapping_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<std::optional<KeyEvent>>("expected");
        using C = KeyEvent::Code;
        using M = Qt::KeyboardModifiers;
        QTest::newRow("left") << int(Qt::Key_Left) << M() << std::optional(KeyEvent{C::left, false, false});
        QTest::newRow("right") << int(Qt::Key_Right) << M() << std::optional(KeyEvent{C::right, false, false});
        QTest::newRow("up") << int(Qt::Key_Up) << M() << std::optional(KeyEvent{C::up, false, false});
        QTest::newRow("shift down") << int(Qt::Key_Down) << M(Qt::ShiftModifier) << std::optional(KeyEvent{C::down, true, false});
        QTest::newRow("alt shift left") << int(Qt::Key_Left) << M(Qt::AltModifier | Qt::ShiftModifier)
                                        << std::optional(KeyEvent{C::left, true, true});
        // Control sets the same flag as alt, so the third field is true although alt is not held.
        QTest::newRow("ctrl right stands for alt") << int(Qt::Key_Right) << M(Qt::ControlModifier)
                                                   << std::optional(KeyEvent{C::right, false, true});
        QTest::newRow("meta is ignored") << int(Qt::Key_Up) << M(Qt::MetaModifier) << std::optional(KeyEvent{C::up, false, false});
        // Some platforms set the keypad modifier on ordinary arrow keys, so it must not turn an
        // arrow into something else.
        QTest::newRow("keypad arrow") << int(Qt::Key_Left) << M(Qt::KeypadModifier) << std::optional(KeyEvent{C::left, false, false});
        // An unmapped key still yields an event, with the code other; an empty optional, as for
        // escape and tab, means no event at all.
        QTest::newRow("letter") << int(Qt::Key_A) << M() << std::optional(KeyEvent{C::other, false, false});
        QTest::newRow("escape stays with the window") << int(Qt::Key_Escape) << M() << std::optional<KeyEvent>();
        QTest::newRow("tab moves focus") << int(Qt::Key_Tab) << M() << std::optional<KeyEvent>();
    }

    void keyMapping()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(std::optional<KeyEvent>, expected);
        // Called on the class without a view or a real key press, so the mapping is tested without
        // focus or a window.
        QCOMPARE(KeyCaptureView::keyEventFor(key, modifiers), expected);
    }
};

// Supplies main and the application object. Because the class with Q_OBJECT is declared in a .cpp,
// its moc output has to be included after the class, or the build fails to link.
QTEST_MAIN(TestOverlayGeometry)
#include "test_overlay_geometry.moc"
