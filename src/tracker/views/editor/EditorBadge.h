#pragma once

#include "tracker/SessionEditorValues.h"

#include <QWidget>

namespace quorvel {

// A capsule with a small title and an optional value in white on the badge's
// colour (green, red or gray): the editor's Net, ROI and in-the-money badges.
class EditorBadge : public QWidget {
    Q_OBJECT
public:
    explicit EditorBadge(QWidget *parent = nullptr);

    void setBadge(const SessionEditorValues::Badge &badge);
    const SessionEditorValues::Badge &badge() const { return m_badge; }
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SessionEditorValues::Badge m_badge;
};

} // namespace quorvel
