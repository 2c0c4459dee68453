/*
 * Lays out a bullet entry as two columns: a small painted dot and a wrapping label that takes the
 * remaining width. The dot's position is worked out once, from the label's font at construction.
 */
#include "guide/views/BulletRow.h"

#include "widgets/style/AppStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

class BulletDot : public QWidget {
public:
    explicit BulletDot(QWidget *parent) : QWidget(parent) { setFixedSize(5, 5); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = AppStyle::secondary();
        // Scales the alpha the colour already has, so a translucent secondary colour gets fainter
        // still.
        color.setAlphaF(color.alphaF() * 0.6f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(rect());
    }
};

} // namespace

BulletRow::BulletRow(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_label = new QLabel(text, this);
    // Plain text, so a character such as < shows as written and cannot start rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The dot sits beside the first line, wherever the text wraps.
    auto *dotColumn = new QVBoxLayout;
    // With a font height of 17 the margin is (17 - 5) / 2 = 6, which centres the 5-pixel dot on
    // the first line.
    dotColumn->setContentsMargins(0, std::max(0, (m_label->fontMetrics().height() - 5) / 2), 0, 0);
    dotColumn->addWidget(new BulletDot(this));
    dotColumn->addStretch(1);
    layout->addLayout(dotColumn);
    layout->addWidget(m_label, 1);
}

} // namespace quorvel
