/*
 * Shows CSV values in a scroll area around a fixed-size grid widget. layoutGrid() computes a
 * rectangle for each cell from the measured texts; the grid keeps that geometry, takes its size
 * from it and paints from it. The accessors of the box read the same grid, so their row numbers
 * match the painted rows, with the header as row 0 when there is one. The layout is computed once,
 * at construction, and does not follow later changes of font.
 */
#include "guide/views/CSVPreviewBox.h"

#include "guide/views/GuideFonts.h"
#include "widgets/style/AppStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr int horizontalInset = 8;
constexpr int verticalInset = 6;

QFont cellFont(bool header)
{
    QFont font = GuideFonts::footnoteMonospaced();
    if (header)
        font.setWeight(QFont::DemiBold);
    return font;
}

class CSVGrid : public QWidget {
public:
    CSVGrid(const QStringList &header, const QList<QStringList> &rows, QWidget *parent)
        : QWidget(parent), m_header(header), m_rows(rows)
    {
        setObjectName(QStringLiteral("csvGrid"));
        const QFontMetrics headerMetrics(cellFont(true));
        const QFontMetrics dataMetrics(cellFont(false));
        // One height for all rows, taken from the taller of the two fonts, so the bolder header
        // fits as well.
        const int rowHeight = std::max(headerMetrics.height(), dataMetrics.height()) + 2 * verticalInset;
        m_geometry = CSVPreviewBox::layoutGrid(
            header, rows,
            [&](const QString &text, bool isHeader) {
                const QFontMetricsF metrics(cellFont(isHeader));
                // Rounded up with one pixel to spare. Painting removes the same insets that the
                // layout added, so a width rounded down could make elidedText() shorten a value
                // that ought to fit.
                return int(std::ceil(metrics.horizontalAdvance(text))) + 1;
            },
            rowHeight);
        setFixedSize(m_geometry.size);
    }

    const CSVPreviewBox::Geometry &geometry() const { return m_geometry; }

    // Maps a grid row to its source: with a header, row 1 is the first data row; without one, row
    // 0 is. value() returns an empty string for an index out of range, so short rows need no
    // check.
    QString text(int row, int column) const
    {
        const bool hasHeader = !m_header.isEmpty();
        if (hasHeader && row == 0)
            return m_header.value(column);
        return m_rows.value(row - (hasHeader ? 1 : 0)).value(column);
    }
    bool isHeaderRow(int row) const { return !m_header.isEmpty() && row == 0; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Off for the fills and one-pixel lines, which stay sharp on whole pixels; the rounded
        // outline turns it on again.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QColor textColor = palette().color(QPalette::WindowText);
        for (int row = 0; row < m_geometry.cells.size(); ++row) {
            const QList<QRect> &cells = m_geometry.cells[row];
            // first() and last() below need at least one cell.
            if (cells.isEmpty())
                continue;
            // Cells of a row touch each other, so the first and last together span the whole row.
            const QRect rowRect = cells.first().united(cells.last());
            const bool header = isHeaderRow(row);
            if (header)
                painter.fillRect(rowRect, AppStyle::gray(0.10));
            painter.setFont(cellFont(header));
            for (int column = 0; column < cells.size(); ++column) {
                const QRect cell = cells[column];
                if (!header && column % 2 == 1)
                    painter.fillRect(cell, AppStyle::gray(0.02));
                // right() is the last pixel inside the cell: a cell at x 0 with width 96 gets its
                // line at x 95.
                painter.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), AppStyle::gray(0.15));
                // The whole cell height, so descenders such as "_" are never cut.
                const QRect textRect = cell.adjusted(horizontalInset, 0, -horizontalInset, 0);
                painter.setPen(textColor);
                painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                                 painter.fontMetrics().elidedText(text(row, column), Qt::ElideRight, textRect.width()));
            }
            if (!header)
                painter.fillRect(QRect(rowRect.left(), rowRect.bottom(), rowRect.width(), 1), AppStyle::gray(0.15));
        }
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // Half a pixel inwards, so the one-pixel pen lies wholly inside the widget and is not
        // clipped at the edge.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setPen(QPen(AppStyle::gray(0.25), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }

private:
    QStringList m_header;
    QList<QStringList> m_rows;
    CSVPreviewBox::Geometry m_geometry;
};

} // namespace

CSVPreviewBox::CSVPreviewBox(const QStringList &header, const QList<QStringList> &rows, QWidget *parent)
    : QScrollArea(parent), m_header(header), m_rows(rows)
{
    setObjectName(QStringLiteral("csvPreview"));
    setFrameShape(QFrame::NoFrame);
    // The grid keeps its own fixed size; scroll bars appear when the box is smaller than that.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(new CSVGrid(header, rows, this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Takes the text measurement as a function, so the arithmetic depends on no widget or font. It
// needs two passes, since a row can be centred only once the widest row is known. With neither
// header nor rows the result has no cells and a size of 0 by 0.
CSVPreviewBox::Geometry CSVPreviewBox::layoutGrid(const QStringList &header, const QList<QStringList> &rows,
                                                  const TextWidth &textWidth, int rowHeight)
{
    QList<std::pair<QStringList, bool>> lines;
    if (!header.isEmpty())
        lines.append({header, true});
    for (const QStringList &row : rows)
        lines.append({row, false});

    QList<QList<int>> widths;
    int widest = 0;
    for (const auto &[values, isHeader] : lines) {
        QList<int> rowWidths;
        int total = 0;
        for (const QString &value : values) {
            // A text 60 wide needs 60 + 16 = 76 and is raised to 96; one 100 wide gets 116.
            const int width = std::max(minimumCellWidth, textWidth(value, isHeader) + 2 * horizontalInset);
            rowWidths << width;
            total += width;
        }
        widest = std::max(widest, total);
        widths << rowWidths;
    }

    Geometry geometry;
    for (int row = 0; row < widths.size(); ++row) {
        int total = 0;
        for (int width : widths[row])
            total += width;
        // With a widest row of 600, a row of 400 starts at x 100. The widest row itself starts at
        // 0.
        int x = (widest - total) / 2;
        QList<QRect> cells;
        for (int width : widths[row]) {
            cells << QRect(x, row * rowHeight, width, rowHeight);
            x += width;
        }
        geometry.cells << cells;
    }
    geometry.size = QSize(widest, int(widths.size()) * rowHeight);
    return geometry;
}

const CSVPreviewBox::Geometry &CSVPreviewBox::geometry() const
{
    // The cast relies on the widget set in the constructor. Calling setWidget() with another type
    // would break this and the two accessors below.
    return static_cast<const CSVGrid *>(widget())->geometry();
}

QString CSVPreviewBox::cellText(int row, int column) const
{
    return static_cast<const CSVGrid *>(widget())->text(row, column);
}

bool CSVPreviewBox::isShaded(int row, int column) const
{
    return !static_cast<const CSVGrid *>(widget())->isHeaderRow(row) && column % 2 == 1;
}

QSize CSVPreviewBox::sizeHint() const
{
    // The whole grid plus the sideways scroll bar it may need, at least 140 high.
    const QSize grid = widget()->size();
    // Four rows of 28 and a scroll bar of 14 give 112 + 14 + 2 = 128, which is raised to 140; five
    // rows give 156.
    const int height = grid.height() + horizontalScrollBar()->sizeHint().height() + 2;
    return QSize(grid.width(), std::max(140, height));
}

// One minimum cell is enough in width because the rest can be scrolled to, but the height does not
// shrink below the hint.
QSize CSVPreviewBox::minimumSizeHint() const { return QSize(minimumCellWidth, sizeHint().height()); }

} // namespace quorvel
