/*
 * Places items in a grid whose column count and row heights follow from the width. arrange does
 * the work for two callers: heightForWidth runs it only to measure, setGeometry runs it to place
 * the items, so the height promised and the height used come from the same steps. columnCount and
 * columnMinimum supply the columns. Empty items, such as hidden widgets, take no cell and do not
 * affect the sizes.
 */
#include "widgets/controls/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>

namespace quorvel {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int maximumColumnWidth, QWidget *parent)
    : QLayout(parent),
      m_minimumColumnWidth(minimumColumnWidth),
      m_maximumColumnWidth(std::max(minimumColumnWidth, maximumColumnWidth))
{
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // The layout owns its items, but not the widgets inside them, which belong to their parent
    // widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void AdaptiveGridLayout::setHorizontalSpacing(int spacing)
{
    m_horizontalSpacing = spacing;
    invalidate();
}

void AdaptiveGridLayout::setVerticalSpacing(int spacing)
{
    m_verticalSpacing = spacing;
    invalidate();
}

void AdaptiveGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int AdaptiveGridLayout::count() const { return int(m_items.size()); }

QLayoutItem *AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations AdaptiveGridLayout::expandingDirections() const { return {}; }

bool AdaptiveGridLayout::hasHeightForWidth() const { return true; }

int AdaptiveGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

int AdaptiveGridLayout::columnMinimum() const
{
    int widest = m_minimumColumnWidth;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            widest = std::max(widest, item->minimumSize().width());
    return widest;
}

int AdaptiveGridLayout::columnCount(int width) const
{
    const QMargins margins = contentsMargins();
    const int available = width - margins.left() - margins.right();
    // n columns need n widths and n - 1 gaps, so adding one gap to the room lets a plain division
    // count them. With columns of 130 and gaps of 10, a width of 420 gives 430 / 140 = 3 and 409
    // gives 419 / 140 = 2. Below one column the result is still 1.
    return std::max(1, (available + m_horizontalSpacing) / (columnMinimum() + m_horizontalSpacing));
}

QSize AdaptiveGridLayout::minimumSize() const
{
    // One item's worth: the grid narrows to a single column and grows in height
    // (its height for a width is what its parent gives it).
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize AdaptiveGridLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Exactly one column fits this width, so the preferred height is that of all items stacked.
    const int width = columnMinimum() + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = columnCount(rect.width());
    // Three columns in 420 get (420 - 20) / 3 = 133 each, unless the maximum is lower; the odd
    // pixel stays free at the trailing edge.
    const int columnWidth = std::max(
        0, std::min(m_maximumColumnWidth, (area.width() - m_horizontalSpacing * (columns - 1)) / columns));
    int y = area.top();
    int rowHeight = 0;
    int column = 0;
    bool any = false;
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        any = true;
        // An item's own limits win over the column width. The upper bound is raised to the minimum
        // because std::clamp needs its bounds in order.
        const int width = std::clamp(columnWidth, item->minimumSize().width(),
                                     std::max(item->minimumSize().width(), item->maximumSize().width()));
        int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        height = std::max(height, item->minimumSize().height());
        if (apply) {
            const int x = area.left() + column * (columnWidth + m_horizontalSpacing);
            // Mirrors x within the area; right() is the last pixel inside, hence the + 1. In an
            // area from 0 to 419, an item 133 wide at 143 moves to 419 - 143 - 133 + 1 = 144,
            // which leaves 143 free on its right.
            if (rightToLeft)
                item->setGeometry(QRect(area.right() - (x - area.left()) - width + 1, y, width, height));
            else
                item->setGeometry(QRect(x, y, width, height));
        }
        rowHeight = std::max(rowHeight, height);
        if (++column == columns) {
            column = 0;
            y += rowHeight + m_verticalSpacing;
            rowHeight = 0;
        }
    }
    // An unfinished last row still has to add its height; a full one has already added it, with a
    // gap too many. Two columns of items 40 high with gaps of 10 end at 90 for three items (50 +
    // 40) and for four (100 - 10).
    if (column != 0)
        y += rowHeight;
    else if (any)
        y -= m_verticalSpacing;
    // y started below the top margin, so only the bottom one is missing.
    return y - rect.top() + contentsMargins().bottom();
}

} // namespace quorvel
