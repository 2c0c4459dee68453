#pragma once

#include "guide/GuideNavigatorState.h"

#include <QWidget>

class QToolButton;

namespace quorvel {

// One row of the guide's sidebar: the topic title on one line (cut at the end
// when too long), indented by level, on a rounded fill that shows hover and
// selection, with an accent bar when selected and a chevron for a branch.
class GuideNavigatorRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int indentPerLevel = 14;

    GuideNavigatorRow(const guide::GuideItem &item, int level, QWidget *parent = nullptr);

    const guide::GuideItem &item() const { return m_item; }
    void setAppearance(const guide::NavigatorRow &appearance);
    const guide::NavigatorRow &appearance() const { return m_appearance; }

    QToolButton *chevron() const { return m_chevron; }
    // Where the title is drawn, in row coordinates.
    QRect titleRect() const;
    // The title as drawn at the current width.
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tapped();
    void chevronClicked();
    void hoverChanged(bool entered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont titleFont() const;
    void updateChevron();

    guide::GuideItem m_item;
    int m_level;
    guide::NavigatorRow m_appearance;
    QToolButton *m_chevron = nullptr;
    bool m_pressed = false;
};

} // namespace quorvel
