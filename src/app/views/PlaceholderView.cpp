/*
 * Shows a title in large bold type above a fixed note that the area is not available yet, both
 * centred in the widget.
 */
#include "app/views/PlaceholderView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

PlaceholderView::PlaceholderView(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    // A title containing markup is shown literally instead of being rendered.
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    heading->setFont(font);
    auto *note = new QLabel(tr("This area is not available yet."), this);
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    note->setForegroundRole(QPalette::PlaceholderText);
    // Equal stretches above and below share the spare height, which keeps the two labels together
    // in the middle.
    layout->addStretch(1);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch(1);
}

} // namespace quorvel
