#pragma once

#include <QAbstractButton>

namespace quorvel {

// The Annotator's on/off switch drawn as a full-width rounded row: a symbol (its
// filled form while on), a title that shrinks to 85 % before it is cut, and a
// status dot (green on, gray off) at the trailing end, on a tinted rounded
// rectangle whose outline thickens and turns to the accent colour under the
// pointer. Anywhere on the row toggles it. The batch tools use it for their
// options and the tool row for "Edit".
class AnnotatorRectToggle : public QAbstractButton {
    Q_OBJECT
public:
    AnnotatorRectToggle(const QString &title, const QString &systemImage, const QString &help = QString(),
                        QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // Fill and outline for the state and palette (dark palettes fill stronger).
    QColor fillColor() const;
    QColor borderColor() const;
    double borderWidth() const { return m_hovered ? 1.5 : 1.0; }
    // The title's font size after shrinking to fit, as a fraction of its own (0.85…1).
    double titleScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QFont titleFont() const;
    QRect titleRect() const;
    bool isDarkPalette() const;

    QString m_systemImage;
    bool m_hovered = false;
};

} // namespace quorvel
