// Region overlay items and editing: the table, board and seat rectangles of the
// region configuration as editable items, keyboard nudges, and region captions.

#include "session/PokerLogViewModel.h"

#include "common/Numbers.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

const QString kTableId = QStringLiteral("table");
const QString kBoardId = QStringLiteral("board");
const QString kSeatPrefix = QStringLiteral("p");
const QString kSeatSuffix = QStringLiteral("_area");

// Mint, purple and teal as the platform's standard palette draws them.
const QColor kTableColor(0, 199, 190);
const QColor kBoardColor(175, 82, 222);
const QColor kSeatColor(48, 176, 199);

constexpr Rect kUnitRect{0, 0, 1, 1};

Rect containerOf(const OCRROIConfig &config)
{
    return config.tableROI.value_or(kUnitRect);
}

// Within kMinRegionEdge…kMaxRegionEdge; a length that is not a number counts as too long.
double clampedEdge(double length)
{
    if (!(length < PokerLogViewModel::kMaxRegionEdge))
        return PokerLogViewModel::kMaxRegionEdge;
    return std::max(length, PokerLogViewModel::kMinRegionEdge);
}

// Lowered to fit before the far edge, then raised to the near one: a region
// larger than its bounds ends up at their near edge.
double clampedOrigin(double origin, double size, double boundsMin, double boundsMax)
{
    return std::max(std::min(origin, boundsMax - size), boundsMin);
}

QString seatId(qint64 index)
{
    return kSeatPrefix + QString::number(index) + kSeatSuffix;
}

} // namespace

std::optional<qint64> PokerLogViewModel::seatIndexOfRegionId(const QString &id)
{
    if (id.size() <= kSeatPrefix.size() + kSeatSuffix.size() || !id.startsWith(kSeatPrefix)
        || !id.endsWith(kSeatSuffix))
        return std::nullopt;
    QStringView middle = QStringView(id).mid(kSeatPrefix.size(), id.size() - kSeatPrefix.size() - kSeatSuffix.size());
    // One optional sign: "+3" reads as 3, "+-3" does not read.
    if (middle.startsWith(QLatin1Char('+'))) {
        middle = middle.mid(1);
        if (middle.isEmpty() || middle.startsWith(QLatin1Char('-')))
            return std::nullopt;
    }
    const std::optional<long long> n = Numbers::parseInteger(middle);
    if (!n)
        return std::nullopt;
    return static_cast<qint64>(*n);
}

QString PokerLogViewModel::roiDisplayName(const QString &id)
{
    if (id == kTableId)
        return QStringLiteral("Table");
    if (id == kBoardId)
        return QStringLiteral("Board");
    const std::optional<qint64> n = seatIndexOfRegionId(id);
    // The seat number is one more than the index; an index without a next number
    // names no seat.
    if (!n || *n == std::numeric_limits<qint64>::max())
        return id;
    return QStringLiteral("P") + QString::number(*n + 1) + QStringLiteral(" Area");
}

ROIItem PokerLogViewModel::regionItem(const QString &id, const QString &label, const QColor &color,
                                      std::function<std::optional<Rect>(const OCRROIConfig &)> read,
                                      std::function<bool(OCRROIConfig &, const Rect &)> write)
{
    QPointer<PokerLogViewModel> self(this);
    ROIItem item;
    item.id = id;
    item.label = label;
    item.color = color;
    item.readRect = [self, read]() -> std::optional<Rect> {
        if (!self)
            return std::nullopt;
        return read(self->m_fullConfig);
    };
    item.writeRect = [self, write](const Rect &rect) {
        if (!self)
            return;
        OCRROIConfig config = self->m_fullConfig;
        if (!write(config, rect))
            return; // the region is gone: nothing to store, nothing to rebuild
        self->setFullConfig(config);
        self->scheduleEngineRebuild(kEngineRebuildDelay);
    };
    item.onSelect = [] {};
    return item;
}

std::vector<ROIItem> PokerLogViewModel::roiOverlayItems(const std::optional<QString> &selectedId)
{
    std::vector<ROIItem> items;
    items.push_back(regionItem(
        kTableId, QStringLiteral("Table"), kTableColor,
        [](const OCRROIConfig &config) -> std::optional<Rect> { return config.tableROI.value_or(kDefaultTableRect); },
        [](OCRROIConfig &config, const Rect &rect) {
            config.tableROI = rect;
            return true;
        }));

    // Fixed now: a later edit of the table moves the others' bounds only once the
    // items are built again.
    const Rect container = containerOf(m_fullConfig);
    ROIItem board = regionItem(
        kBoardId, QStringLiteral("Board"), kBoardColor,
        [](const OCRROIConfig &config) -> std::optional<Rect> { return config.boardArea; },
        [](OCRROIConfig &config, const Rect &rect) {
            config.boardArea = rect;
            return true;
        });
    board.containerRect = container;
    items.push_back(std::move(board));

    const qint64 seats = static_cast<qint64>(m_fullConfig.playerSlots.size());
    for (qint64 i = 0; i < seats; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // The slot list may shrink before the overlay takes new items: a seat
        // that is gone reads as no rectangle and takes no writes.
        ROIItem seat = regionItem(
            seatId(i), QStringLiteral("P") + QString::number(i + 1) + QStringLiteral(" Area"), kSeatColor,
            [index](const OCRROIConfig &config) -> std::optional<Rect> {
                if (index >= config.playerSlots.size())
                    return std::nullopt;
                return config.playerSlots[index].area;
            },
            [index](OCRROIConfig &config, const Rect &rect) {
                if (index >= config.playerSlots.size())
                    return false;
                config.playerSlots[index].area = rect;
                return true;
            });
        seat.containerRect = container;
        items.push_back(std::move(seat));
    }

    for (ROIItem &item : items)
        item.isSelected = selectedId && item.id == *selectedId;
    return items;
}

void PokerLogViewModel::nudgeROI(const QString &id, bool resize, double dx, double dy)
{
    // The overlay's steps are small finite numbers; anything else would spread
    // NaN through the configuration.
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    OCRROIConfig config = m_fullConfig;
    const Rect container = containerOf(config);

    Rect *region = nullptr;
    Rect bounds = container;
    Rect table = config.tableROI.value_or(kDefaultTableRect);
    if (id == kTableId) {
        region = &table;
        bounds = kUnitRect;
    } else if (id == kBoardId) {
        region = &config.boardArea;
    } else if (const std::optional<qint64> n = seatIndexOfRegionId(id)) {
        if (*n < 0 || *n >= static_cast<qint64>(config.playerSlots.size()))
            return;
        region = &config.playerSlots[static_cast<std::size_t>(*n)].area;
    } else {
        return;
    }

    Rect rect = *region;
    if (resize) {
        rect.width = clampedEdge(rect.width + dx);
        rect.height = clampedEdge(rect.height + dy);
    } else {
        rect.x = clampedOrigin(rect.x + dx, rect.width, bounds.minX(), bounds.maxX());
        rect.y = clampedOrigin(rect.y + dy, rect.height, bounds.minY(), bounds.maxY());
    }
    *region = rect;
    if (id == kTableId)
        config.tableROI = table; // a nudge of the shown default makes it a stored table
    setFullConfig(config);
    scheduleEngineRebuild(kEngineRebuildDelay);
}

} // namespace quorvel
