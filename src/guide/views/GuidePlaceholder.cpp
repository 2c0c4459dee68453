/*
 * Lays out a dimmed symbol and a hint, held in the middle of the pane by equal stretches above and
 * below.
 */
#include "guide/views/GuidePlaceholder.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

GuidePlaceholder::GuidePlaceholder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guidePlaceholder"));
    // The minimum includes the top margin of 20 set below, which leaves at least 280 for the
    // symbol, the text and the stretches.
    setMinimumHeight(280 + 20);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(10);
    layout->addStretch(1);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(SymbolGlyph::icon(QStringLiteral("questionmark.circle"), AppStyle::secondary(), 44).pixmap(44, 44));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    QLabel *text = AppStyle::plainLabel(QStringLiteral("Select a topic on the left"), AppStyle::headline(),
                                        AppStyle::secondary(), this);
    text->setObjectName(QStringLiteral("guidePlaceholderText"));
    text->setAlignment(Qt::AlignCenter);
    // Lets the hint break into lines in a narrow pane instead of forcing it wider.
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch(1);
}

} // namespace quorvel
