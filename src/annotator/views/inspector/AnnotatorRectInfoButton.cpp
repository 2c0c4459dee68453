/*
 * Shows a box's coordinates in a popup that is built on the first click and reused afterwards.
 * setRect() stores the rectangle whether or not the popup exists, and showPopover() writes the
 * stored one into the label each time it opens.
 */
#include "annotator/views/inspector/AnnotatorRectInfoButton.h"

#include "common/Numbers.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

AnnotatorRectInfoButton::AnnotatorRectInfoButton(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("coordinatesButton"));
    setAutoRaise(true);
    setIcon(SymbolGlyph::icon(QStringLiteral("info.circle"), AppStyle::secondary(), 14));
    setIconSize(QSize(14, 14));
    setToolTip(tr("Show coordinates"));
    connect(this, &QToolButton::clicked, this, &AnnotatorRectInfoButton::showPopover);
}

void AnnotatorRectInfoButton::setRect(const Rect &rect)
{
    m_rect = rect;
    // The label exists once the popover has been built; updating it here keeps an open popover in
    // step with a box that is being changed.
    if (m_values)
        m_values->setText(lines(rect).join(QLatin1Char('\n')));
}

QStringList AnnotatorRectInfoButton::lines(const Rect &rect)
{
    const auto value = [](double number) { return Numbers::formatFixed(number, 3); };
    return {QStringLiteral("x=") + value(rect.minX()), QStringLiteral("y=") + value(rect.minY()),
            QStringLiteral("w=") + value(rect.width), QStringLiteral("h=") + value(rect.height)};
}

void AnnotatorRectInfoButton::showPopover()
{
    if (!m_popover) {
        // A child of the button, so it is destroyed with it, while Qt::Popup makes it a window of
        // its own that closes on a click outside.
        auto *frame = new QFrame(this, Qt::Popup);
        frame->setObjectName(QStringLiteral("coordinatesPopover"));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFixedWidth(220);
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        column->addWidget(AppStyle::plainLabel(tr("Coordinates"), AppStyle::headline(), QColor(), frame));
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        m_values = AppStyle::plainLabel(QString(), mono, QColor(), frame);
        m_values->setObjectName(QStringLiteral("coordinatesValues"));
        m_values->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(m_values);
        m_popover = frame;
    }
    m_values->setText(lines(m_rect).join(QLatin1Char('\n')));
    // Needs the text set above, since the height follows from the label's content.
    m_popover->adjustSize();
    // Centres the popover 4 points below the button. For a button 18 by 18 the anchor is (9, 22),
    // and the popover's left edge lies at 9 - 110 = -101 from the button's left.
    const QPoint below = mapToGlobal(QPoint(width() / 2, height() + 4));
    m_popover->move(below.x() - m_popover->width() / 2, below.y());
    m_popover->show();
}

} // namespace quorvel
