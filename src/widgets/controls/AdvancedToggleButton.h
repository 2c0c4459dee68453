#pragma once

#include <QAbstractButton>

class QVBoxLayout;

namespace quorvel {

// The centred "Advanced" button of the capture and models panels: a slider
// symbol, the word and a chevron (down while the section is collapsed, up while
// it is open) on a light rounded background. It only shows the state its owner
// sets; a click is the owner's cue to flip it.
class AdvancedToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AdvancedToggleButton(QWidget *parent = nullptr);

    // Appends a row to `column` holding a new button, centred, owned by `owner`.
    static AdvancedToggleButton *addCentredRow(QVBoxLayout *column, QWidget *owner, const QString &objectName);

    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    // "chevron.down" while collapsed, "chevron.up" while open.
    QString chevronSymbol() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_collapsed = true;
};

} // namespace quorvel
