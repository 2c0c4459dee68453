#pragma once

#include <QWidget>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvel {

// The Sessions block's filter bar: the title with the period and type menus, the
// model filter field with its reset button, and "Add". One row where it fits at
// the controls' smallest widths; where it does not (a narrow window, the side menu
// open) the filter field and reset move to a second row instead of squeezing.
class SessionsFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit SessionsFilterBar(QWidget *parent = nullptr);

    QComboBox *periodMenu() const { return m_period; }
    QComboBox *typeMenu() const { return m_type; }
    QLineEdit *modelFilterField() const { return m_modelFilter; }
    QToolButton *resetButton() const { return m_reset; }
    QPushButton *addButton() const { return m_add; }

    bool isOneRow() const { return m_oneRow; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int oneRowWidth() const;
    void arrange(bool oneRow);

    QComboBox *m_period;
    QComboBox *m_type;
    QLineEdit *m_modelFilter;
    QToolButton *m_reset;
    QPushButton *m_add;
    QWidget *m_menus;  // title, period, type
    QWidget *m_filter; // model field, reset
    QHBoxLayout *m_firstRow;
    QHBoxLayout *m_secondRow;
    bool m_oneRow = false;
};

} // namespace quorvel
