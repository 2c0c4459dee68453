#pragma once

#include <QList>
#include <QRect>
#include <QScrollArea>
#include <QStringList>

#include <functional>

namespace quorvel {

// A read-only grid of CSV values, shown verbatim, that scrolls both ways: a header
// row, then one row per data row. Each cell is as wide as its own text (at least
// 96), so cells of different rows do not line up into columns; rows are centred
// in the width of the widest one.
class CSVPreviewBox : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int minimumCellWidth = 96;

    CSVPreviewBox(const QStringList &header, const QList<QStringList> &rows, QWidget *parent = nullptr);

    // Where each cell lies in the grid: the header row first (when there is a
    // header), then the data rows.
    struct Geometry {
        QList<QList<QRect>> cells;
        QSize size;
    };
    using TextWidth = std::function<int(const QString &text, bool header)>;
    static Geometry layoutGrid(const QStringList &header, const QList<QStringList> &rows, const TextWidth &textWidth,
                               int rowHeight);

    // The grid widget inside the scroll area.
    QWidget *grid() const { return widget(); }
    const Geometry &geometry() const;
    // The text of a cell in the geometry's numbering.
    QString cellText(int row, int column) const;
    // Whether a cell has the faint fill of odd data columns.
    bool isShaded(int row, int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QStringList m_header;
    QList<QStringList> m_rows;
};

} // namespace quorvel
