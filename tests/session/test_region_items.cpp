// The region overlay's items as the coordinator builds them, their two-way
// bindings into the region configuration, keyboard nudges and region captions.

#include "CoordinatorFixture.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

// Qt needs these declarations before Rect and its optional can be columns of a data table. They
// have to stand outside any namespace and ahead of the first addColumn that uses them.
Q_DECLARE_METATYPE(quorvel::Rect)
Q_DECLARE_METATYPE(std::optional<quorvel::Rect>)

namespace {

// Leaves room for rounding: 0.35 + 0.01 need not be the same double as 0.36. It is far below the
// smallest step used here, 0.0025.
constexpr double kEps = 1e-9;

// All four values have to agree. A NaN in either rectangle gives false, since comparisons with NaN
// fail.
bool near(const Rect &a, const Rect &b)
{
    return std::abs(a.x - b.x) < kEps && std::abs(a.y - b.y) < kEps && std::abs(a.width - b.width) < kEps
        && std::abs(a.height - b.height) < kEps;
}

// Used in failure messages only. The numbers are printed with six significant digits, so two
// rectangles that differ by less can look alike.
QString text(const Rect &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
}

// Starts from the default layout and replaces the table and the seats. Passing nullopt really
// removes the table rectangle; it does not fall back to the default one. Every seat gets the
// default area of its index, so seat 1 is in the same place whatever the count.
OCRROIConfig withSlots(std::optional<Rect> table, int seats)
{
    OCRROIConfig config = OCRROIConfig::makeDefault();
    config.tableROI = table;
    config.playerSlots.resize(std::size_t(seats));
    for (int k = 0; k < seats; ++k)
        config.playerSlots[std::size_t(k)].area = OCRROIConfig::defaultSeatArea(k);
    return config;
}

// The rectangle a region id names in a configuration (the default table when absent).
std::optional<Rect> regionOf(const OCRROIConfig &config, const QString &id)
{
    // Gives the same fallback that the overlay shows, so a value from here does not prove that a
    // table is stored. The nudge test checks that separately.
    if (id == QStringLiteral("table"))
        return config.tableROI.value_or(PokerLogViewModel::kDefaultTableRect);
    if (id == QStringLiteral("board"))
        return config.boardArea;
    const std::optional<qint64> n = PokerLogViewModel::seatIndexOfRegionId(id);
    // Both ends are checked before the cast to size_t, where a negative index would turn into a
    // huge one.
    if (n && *n >= 0 && *n < qint64(config.playerSlots.size()))
        return config.playerSlots[std::size_t(*n)].area;
    return std::nullopt;
}

} // namespace

// An item is a live view and not a copy: readRect and writeRect go to the coordinator's current
// configuration each time. Only containerRect is fixed when the item is built. The tests rely on
// the item order of table, board, then seats, so seat k is item 2 + k.
class TestRegionItems : public QObject {
    Q_OBJECT

private slots:
    void defaultLayoutGivesElevenItems()
    {
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        const OCRROIConfig config = vm.fullConfig();
        QVERIFY(config.tableROI);
        QCOMPARE(config.playerSlots.size(), 9u);

        const std::vector<ROIItem> items = vm.roiOverlayItems(std::nullopt);
        // One table, one board and nine seats.
        QCOMPARE(items.size(), 11u);
        QStringList ids, labels;
        for (const ROIItem &item : items) {
            ids.append(item.id);
            labels.append(item.label);
            QVERIFY(!item.isSelected);
            QVERIFY(item.onSelect);
            item.onSelect(); // does nothing
        }
        // Ids count seats from 0 and labels count from 1, so p0_area is shown as "P1 Area".
        QCOMPARE(ids, (QStringList{"table", "board", "p0_area", "p1_area", "p2_area", "p3_area", "p4_area", "p5_area",
                                   "p6_area", "p7_area", "p8_area"}));
        QCOMPARE(labels, (QStringList{"Table", "Board", "P1 Area", "P2 Area", "P3 Area", "P4 Area", "P5 Area",
                                      "P6 Area", "P7 Area", "P8 Area", "P9 Area"}));
        for (const ROIItem &item : items)
            QCOMPARE(PokerLogViewModel::roiDisplayName(item.id), item.label);

        // Each reads its own rectangle; the table is free, the others stay on the table.
        QCOMPARE(items[0].readRect(), config.tableROI);
        QVERIFY(!items[0].containerRect);
        QCOMPARE(items[1].readRect(), std::optional<Rect>(config.boardArea));
        for (std::size_t i = 0; i < 9; ++i)
            QCOMPARE(items[2 + i].readRect(), std::optional<Rect>(config.playerSlots[i].area));
        for (std::size_t i = 1; i < items.size(); ++i)
            QCOMPARE(items[i].containerRect, config.tableROI);

        // One colour per kind of region.
        QVERIFY(items[0].color != items[1].color && items[1].color != items[2].color
                && items[0].color != items[2].color);
        // The first and the last seat, items 2 and 10, stand for all seats sharing one colour.
        QCOMPARE(items[2].color, items[10].color);
        QVERIFY(items[0].color.isValid());
    }

    void withoutATableRectangle()
    {
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        // Two seats and no table rectangle. The table item is offered all the same, which makes
        // four items.
        vm.setFullConfig(withSlots(std::nullopt, 2));
        std::vector<ROIItem> items = vm.roiOverlayItems(std::nullopt);
        QCOMPARE(items.size(), 4u);
        QCOMPARE(items[0].readRect(), std::optional<Rect>(PokerLogViewModel::kDefaultTableRect));
        QVERIFY(!vm.fullConfig().tableROI); // shown, not stored
        // The others may go anywhere on the frame, not just on the shown table.
        for (std::size_t i = 1; i < items.size(); ++i)
            QCOMPARE(items[i].containerRect, std::optional<Rect>(Rect{0, 0, 1, 1}));

        // The first edit stores it, in one change, and asks for one rebuild.
        QSignalSpy changed(&vm, &PokerLogViewModel::fullConfigChanged);
        const Rect edited{0.1, 0.2, 0.5, 0.5};
        // Writing the table through its item is what turns the default that was only shown into a
        // stored rectangle.
        items[0].writeRect(edited);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(vm.fullConfig().tableROI, std::optional<Rect>(edited));
        QVERIFY(vm.isEngineRebuildPending());
        // Items already built keep their bounds until built again.
        QCOMPARE(items[1].containerRect, std::optional<Rect>(Rect{0, 0, 1, 1}));
        QCOMPARE(vm.roiOverlayItems(std::nullopt)[1].containerRect, std::optional<Rect>(edited));
    }

    void itemWritesReachTheConfiguration()
    {
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        f.startCapture();
        f.runRebuild();
        FakeCaptureService *service = f.service();
        // The capture is running and already configured, so the rebuild check below counts from
        // here.
        const std::size_t rebuilds = service->configCalls.size();
        std::vector<ROIItem> items = vm.roiOverlayItems(std::nullopt);

        QSignalSpy changed(&vm, &PokerLogViewModel::fullConfigChanged);
        const Rect board{0.3, 0.4, 0.2, 0.1};
        const Rect seat{0.05, 0.6, 0.1, 0.08};
        items[1].writeRect(board);
        items[5].writeRect(seat); // p3_area
        // Each write is reported by itself, although the engine is rebuilt only once for both.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(vm.fullConfig().boardArea, board);
        QCOMPARE(vm.fullConfig().playerSlots[3].area, seat);
        QCOMPARE(items[5].readRect(), std::optional<Rect>(seat));
        // Other slots and fields are left alone.
        QCOMPARE(vm.fullConfig().playerSlots[2].area, OCRROIConfig::makeDefault().playerSlots[2].area);
        QCOMPARE(vm.fullConfig().heroNameROI, OCRROIConfig::makeDefault().heroNameROI);

        // Both edits reach the engine in one rebuild.
        f.runRebuild();
        QCOMPARE(service->configCalls.size(), rebuilds + 1);
        QCOMPARE(service->configCalls.back().roi, vm.fullConfig());
    }

    void selection_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<QStringList>("selectedIds");
        QTest::newRow("board") << std::optional<QString>("board") << QStringList{"board"};
        QTest::newRow("a seat") << std::optional<QString>("p4_area") << QStringList{"p4_area"};
        QTest::newRow("no selection") << std::optional<QString>() << QStringList{};
        // The default layout ends at p8_area, so p9_area names nothing. An unknown selection marks
        // no item and is not an error.
        QTest::newRow("no such region") << std::optional<QString>("p9_area") << QStringList{};
    }

    void selection()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(QStringList, selectedIds);
        CoordinatorFixture f;
        QStringList found;
        // Gathers the ids of all marked items, so a second item marked by mistake fails the
        // comparison too.
        for (const ROIItem &item : f.vm->roiOverlayItems(selected))
            if (item.isSelected)
                found.append(item.id);
        QCOMPARE(found, selectedIds);
    }

    void removedSeatIsNotEdited()
    {
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        std::vector<ROIItem> items = vm.roiOverlayItems(QStringLiteral("p5_area"));
        // Item 7 is seat 5: two items for table and board come first.
        ROIItem &p5 = items[7];
        QCOMPARE(p5.id, QStringLiteral("p5_area"));

        // Lowering the players count drops seats: the overlay is told to rebuild.
        QSignalSpy rebuildItems(&vm, &PokerLogViewModel::roiOverlayItemsChanged);
        // Going from nine seats to three leaves p0 to p2, so seat 5 is gone while its item still
        // exists.
        vm.setFullConfig(withSlots(vm.fullConfig().tableROI, 3));
        QCOMPARE(rebuildItems.size(), 1);

        // Until it does, the old item reads nothing and its writes go nowhere.
        QVERIFY(!p5.readRect());
        QSignalSpy changed(&vm, &PokerLogViewModel::fullConfigChanged);
        p5.writeRect(Rect{0.1, 0.1, 0.1, 0.1});
        QCOMPARE(changed.size(), 0);
        QCOMPARE(vm.fullConfig().playerSlots.size(), 3u);
        // Replacing the whole configuration does not ask for a rebuild by itself, so a pending one
        // here could only come from the write to the removed seat.
        QVERIFY(!vm.isEngineRebuildPending());
        // Seats that remain are still edited.
        items[3].writeRect(Rect{0.1, 0.1, 0.1, 0.1});
        QCOMPARE(vm.fullConfig().playerSlots[1].area, (Rect{0.1, 0.1, 0.1, 0.1}));
        QCOMPARE(vm.roiOverlayItems(std::nullopt).size(), 5u);

        // Moving a rectangle is no reason to rebuild the items; a changed count is.
        OCRROIConfig moved = vm.fullConfig();
        moved.playerSlots[0].area.x += 0.01;
        vm.setFullConfig(moved);
        // Still one signal: the seat count stayed at three. The next change takes it to nine and
        // makes the second.
        QCOMPARE(rebuildItems.size(), 1);
        vm.setFullConfig(withSlots(moved.tableROI, 9));
        QCOMPARE(rebuildItems.size(), 2);

        // Items whose coordinator is gone read nothing and write nowhere.
        std::vector<ROIItem> orphans = vm.roiOverlayItems(std::nullopt);
        // Destroys the coordinator while the items live on. The reference vm is dead from here on
        // and must not be used; only the items are touched.
        f.vm.reset();
        QVERIFY(!orphans[0].readRect());
        orphans[0].writeRect(Rect{0.1, 0.1, 0.1, 0.1});
    }

    // ---- nudges ----

    void nudge_data()
    {
        QTest::addColumn<std::optional<Rect>>("table");
        QTest::addColumn<Rect>("board");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("resize");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<Rect>("expected");
        // The table covers 0.2 to 0.8 across and 0.25 to 0.75 down. The limits in the rows below
        // come from these edges.
        const std::optional<Rect> table = Rect{0.2, 0.25, 0.6, 0.5};
        const Rect board{0.35, 0.45, 0.3, 0.18};
        const Rect seat1 = OCRROIConfig::defaultSeatArea(1);

        QTest::newRow("board moves right") << table << board << "board" << false << 0.01 << 0.0
                                           << Rect{0.36, 0.45, 0.3, 0.18};
        // 0.35 - 0.2 would be 0.15, left of the table, so x stops at 0.2. The width is kept.
        QTest::newRow("board stops at the table's left edge")
            << table << board << "board" << false << -0.2 << 0.0 << Rect{0.2, 0.45, 0.3, 0.18};
        // The lowest place that fits is 0.75 - 0.18 = 0.57, well short of 0.45 + 0.5 = 0.95.
        QTest::newRow("board stops at the table's bottom edge")
            << table << board << "board" << false << 0.0 << 0.5 << Rect{0.35, 0.57, 0.3, 0.18};
        // A width of 0.9 cannot fit into 0.6. The left edge wins then, and the board is not made
        // narrower.
        QTest::newRow("board wider than the table sits at its left edge")
            << table << Rect{0.1, 0.45, 0.9, 0.18} << "board" << false << 0.01 << 0.0 << Rect{0.2, 0.45, 0.9, 0.18};
        // Without a table the limit is the frame: 0.35 + 0.8 = 1.15 is cut back to 1 - 0.3 = 0.7.
        QTest::newRow("board without a table stays on the frame")
            << std::optional<Rect>() << board << "board" << false << 0.8 << 0.0 << Rect{0.7, 0.45, 0.3, 0.18};
        // The width 0.6 + 0.5 = 1.1 is capped at 1. Since the origin stays at 0.2, the right edge
        // ends at 1.2, outside the frame.
        QTest::newRow("table grows past the frame, origin kept")
            << table << board << "table" << true << 0.5 << 0.0 << Rect{0.2, 0.25, 1, 0.5};
        // 0.6 - 0.7 is negative, so the width stops at the minimum of 0.02. The height is treated
        // separately and becomes 0.49.
        QTest::newRow("table shrinks to the minimum") << table << board << "table" << true << -0.7 << -0.01
                                                      << Rect{0.2, 0.25, 0.02, 0.49};
        // Both directions are limited: x goes to 0.7 and back to 1 - 0.6 = 0.4, y goes to -0.25
        // and back to 0.
        QTest::newRow("table moves within the frame only")
            << table << board << "table" << false << 0.5 << -0.5 << Rect{0.4, 0, 0.6, 0.5};
        QTest::newRow("shown default table is moved and stored")
            << std::optional<Rect>() << board << "table" << false << 0.01 << 0.0 << Rect{0.21, 0.25, 0.6, 0.5};
        QTest::newRow("seat moves down") << std::optional<Rect>() << board << "p1_area" << false << 0.0 << 0.01
                                         << Rect{seat1.x, seat1.y + 0.01, seat1.width, seat1.height};
        // The step is only downwards, yet both coordinates change: the move is limited in both
        // directions, and this seat ends up in the table's top left corner.
        QTest::newRow("seat off the table is pulled onto it")
            << table << board << "p1_area" << false << 0.0 << 0.01 << Rect{0.2, 0.25, seat1.width, seat1.height};
        // The same seat off the table, but resized. The origin is left where it is, so only a move
        // pulls a seat onto the table.
        QTest::newRow("seat with a plus sign") << table << board << "p+1_area" << true << 0.0025 << 0.0
                                               << Rect{seat1.x, seat1.y, seat1.width + 0.0025, seat1.height};
    }

    void nudge()
    {
        QFETCH(std::optional<Rect>, table);
        QFETCH(Rect, board);
        QFETCH(QString, id);
        QFETCH(bool, resize);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(Rect, expected);
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        OCRROIConfig config = withSlots(table, 3);
        config.boardArea = board;
        vm.setFullConfig(config);
        // Created after the configuration is set, so it counts only what the nudge itself causes.
        QSignalSpy changed(&vm, &PokerLogViewModel::fullConfigChanged);

        vm.nudgeROI(id, resize, dx, dy);
        QCOMPARE(changed.size(), 1);
        // "p+1_area" is another way to write seat 1. The plain id is used from here on to pick the
        // region to compare.
        const QString canonical = id == QStringLiteral("p+1_area") ? QStringLiteral("p1_area") : id;
        const std::optional<Rect> now = regionOf(vm.fullConfig(), canonical);
        QVERIFY(now);
        QVERIFY2(near(*now, expected), qPrintable(text(*now) + " != " + text(expected)));
        if (id == QStringLiteral("table"))
            QVERIFY(vm.fullConfig().tableROI); // stored from now on
        QVERIFY(vm.isEngineRebuildPending());

        // Nothing else moved.
        OCRROIConfig rest = vm.fullConfig();
        // Puts the nudged region back and compares the whole configuration, so a change anywhere
        // else shows up. For the rows without a table this also restores the empty value.
        OCRROIConfig before = config;
        if (canonical == QStringLiteral("table")) {
            rest.tableROI = before.tableROI;
        } else if (canonical == QStringLiteral("board")) {
            rest.boardArea = before.boardArea;
        } else {
            // The seat rows of this table all nudge seat 1. A row for another seat would need its
            // own index here.
            rest.playerSlots[1] = before.playerSlots[1];
        }
        QCOMPARE(rest, before);
    }

    void nudgeOfNoRegionDoesNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("dx");
        // The test sets up three seats, p0 to p2, so p3 is the first one that does not exist.
        QTest::newRow("seat past the last") << "p3_area" << 0.01;
        QTest::newRow("negative seat") << "p-1_area" << 0.01;
        QTest::newRow("no seat number") << "p_area" << 0.01;
        QTest::newRow("seat number not a number") << "px_area" << 0.01;
        QTest::newRow("two signs") << "p+-1_area" << 0.01;
        QTest::newRow("seat number too large") << "p99999999999999999999_area" << 0.01;
        QTest::newRow("blinds are not offered") << "blinds" << 0.01;
        QTest::newRow("empty id") << "" << 0.01;
        // This row and the next name a real region, so it is the step that must be refused. Once
        // added, NaN or infinity would leave a rectangle without a usable position.
        QTest::newRow("step not a number") << "board" << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite step") << "table" << std::numeric_limits<double>::infinity();
    }

    void nudgeOfNoRegionDoesNothing()
    {
        QFETCH(QString, id);
        QFETCH(double, dx);
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        vm.setFullConfig(withSlots(Rect{0.2, 0.25, 0.6, 0.5}, 3));
        const OCRROIConfig before = vm.fullConfig();
        QSignalSpy changed(&vm, &PokerLogViewModel::fullConfigChanged);
        // Moving and resizing must both refuse the id or the step, so each row is tried both ways.
        for (bool resize : {false, true})
            vm.nudgeROI(id, resize, dx, 0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(vm.fullConfig(), before);
        QVERIFY(!vm.isEngineRebuildPending());
    }

    // The name is worked out from the id alone, as the seat number plus one. An id that cannot be
    // read that way comes back unchanged.
    void displayName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("table") << "table" << "Table";
        QTest::newRow("board") << "board" << "Board";
        QTest::newRow("first seat") << "p0_area" << "P1 Area";
        QTest::newRow("two digits") << "p11_area" << "P12 Area";
        QTest::newRow("plus sign") << "p+2_area" << "P3 Area";
        // -1 + 1 gives "P0 Area", although there is no such seat. Naming an id does not ask
        // whether the region exists, whereas a nudge of the same id does nothing.
        QTest::newRow("minus sign") << "p-1_area" << "P0 Area";
        QTest::newRow("no number") << "p_area" << "p_area";
        QTest::newRow("not a number") << "px_area" << "px_area";
        QTest::newRow("spaces") << "p 1_area" << "p 1_area";
        // This is the largest signed 64-bit number. Adding one would overflow, so the id is
        // returned as it is.
        QTest::newRow("largest index has no next number") << "p9223372036854775807_area"
                                                           << "p9223372036854775807_area";
        QTest::newRow("other id") << "hero" << "hero";
        QTest::newRow("upper case") << "Table" << "Table";
        QTest::newRow("empty") << "" << "";
    }

    void displayName()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QCOMPARE(PokerLogViewModel::roiDisplayName(id), name);
    }
};

// Nothing here opens a window, so the tests run with a core application and need no display.
QTEST_GUILESS_MAIN(TestRegionItems)
#include "test_region_items.moc"
