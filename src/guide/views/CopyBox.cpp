/*
 * Shows a text in a read-only view above a button that copies it. The text is kept separately from
 * the view, and copying uses that stored string. setCopied() is the one place that changes the
 * button's caption and icon together with the flag; it sets the initial state, the state after a
 * press and the state when the timer fires.
 */
#include "guide/views/CopyBox.h"

#include "guide/views/GuideFonts.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

CopyBox::CopyBox(const QString &text, bool wrapLines, QWidget *parent) : QFrame(parent), m_text(text)
{
    setObjectName(QStringLiteral("copyBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("copyBoxText"));
    m_view->setReadOnly(true);
    m_view->setPlainText(text);
    m_view->setFont(GuideFonts::footnoteMonospaced());
    m_view->setFrameShape(QFrame::NoFrame);
    // Must come after setReadOnly(), which sets the interaction flags itself and would drop
    // selection by keyboard.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setLineWrapMode(wrapLines ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_view->setHorizontalScrollBarPolicy(wrapLines ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // The view is left transparent so that the rounded background drawn in paintEvent() shows
    // through behind the text.
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Tall enough for a short text whole; a long one scrolls.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    // Counts line breaks, not wrapped lines. With a line spacing of 15, ten lines want 10 * 15 +
    // 16 = 166; two lines want 46 and are raised to 120, and thirty want 466 and are cut to 320.
    // Unwrapped text adds room for the sideways scroll bar.
    const int wanted = lines * m_view->fontMetrics().lineSpacing() + 16 +
                       (wrapLines ? 0 : m_view->horizontalScrollBar()->sizeHint().height());
    m_view->setMinimumHeight(120);
    m_view->setFixedHeight(std::clamp(wanted, 120, 320));
    layout->addWidget(m_view);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("copyButton"));
    buttons->addWidget(m_button);
    layout->addLayout(buttons);
    setCopied(false);

    connect(m_button, &QPushButton::clicked, this, &CopyBox::copy);
}

void CopyBox::copy()
{
    // Copies the whole text even when part of it is selected in the view.
    QGuiApplication::clipboard()->setText(m_text);
    setCopied(true);
    // Passing this as context drops the callback if the box is destroyed first. After presses at 0
    // and 1000 ms, the first timer resets the button at 1200 ms.
    QTimer::singleShot(copiedFeedbackMs, this, [this] { setCopied(false); });
}

void CopyBox::setCopied(bool copied)
{
    m_copied = copied;
    const QColor color = palette().color(QPalette::ButtonText);
    m_button->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    m_button->setIcon(SymbolGlyph::icon(copied ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.on.doc"),
                                        color));
}

void CopyBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, AppStyle::gray(0.08));
    painter.setPen(QPen(AppStyle::gray(0.25), 1));
    painter.drawPath(shape);
}

} // namespace quorvel
