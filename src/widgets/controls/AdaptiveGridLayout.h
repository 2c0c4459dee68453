#pragma once

#include <QLayout>
#include <QList>

namespace quorvel {

// A grid of equal columns that fits its columns to the width it is given: as
// many columns as fit at `minimumColumnWidth` (or the widest item's minimum,
// when larger), each as wide as the width allows up to `maximumColumnWidth`,
// items in reading order and the grid at the leading edge. With less room than
// one column it gives its one column the width there is, so it never holds on
// to width its parent no longer has. Rows are as tall as their tallest item.
class AdaptiveGridLayout : public QLayout {
    Q_OBJECT
public:
    AdaptiveGridLayout(int minimumColumnWidth, int maximumColumnWidth, QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    int horizontalSpacing() const { return m_horizontalSpacing; }
    int verticalSpacing() const { return m_verticalSpacing; }

    // The number of columns at a given width (margins included).
    int columnCount(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int columnMinimum() const;
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_minimumColumnWidth;
    int m_maximumColumnWidth;
    int m_horizontalSpacing = 10;
    int m_verticalSpacing = 10;
};

} // namespace quorvel
