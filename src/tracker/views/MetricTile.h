#pragma once

#include <QWidget>

namespace quorvel {

// One figure of the Summary: a caption-sized title (up to two lines) over the value
// on a faint gray plate, 76 high and as wide as it is given. Texts that do not
// fit shrink to 0.85 of their size before they are cut short.
class MetricTile : public QWidget {
    Q_OBJECT
public:
    explicit MetricTile(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString value() const { return m_value; }
    void setValue(const QString &value);

    // How a text is drawn in `width`: its lines (at most `maxLines`, the last one
    // elided when even the smallest size does not fit) and the font scale, from 1
    // down to 0.85.
    struct FittedText {
        QStringList lines;
        double scale = 1.0;
    };
    static FittedText fit(const QString &text, const QFont &font, double width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_value;
};

} // namespace quorvel
