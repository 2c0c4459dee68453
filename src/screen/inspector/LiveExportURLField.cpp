#include "screen/inspector/LiveExportURLField.h"

#include "services/export/LiveExportService.h"

#include <QFocusEvent>
#include <QUrl>

namespace quorvel {

LiveExportURLField::LiveExportURLField(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Edits happen only while focused, when the field shows the full text.
        m_fullText = text;
        emit fullTextEdited(text);
    });
}

QString LiveExportURLField::redactedText(const QString &text)
{
    const QUrl url(text.trimmed());
    if (!url.isValid() || (url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment()))
        return text;
    return LiveExportService::displayUrl(url);
}

void LiveExportURLField::setFullText(const QString &text)
{
    if (m_fullText == text && (hasFocus() ? this->text() == text : this->text() == redactedText(text)))
        return;
    m_fullText = text;
    showText();
}

void LiveExportURLField::showText()
{
    const QString shown = hasFocus() ? m_fullText : redactedText(m_fullText);
    if (text() != shown)
        setText(shown);
}

void LiveExportURLField::focusInEvent(QFocusEvent *event)
{
    showText();
    QLineEdit::focusInEvent(event);
}

void LiveExportURLField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A popup (the context menu) takes focus for a moment: keep the text then.
    if (event->reason() != Qt::PopupFocusReason)
        showText();
}

} // namespace quorvel
