/*
 * Lays out a card as three stacked parts, a title row, a wrapped description and a button, over a
 * rounded background it paints itself. A click does no navigation here: it emits openSection with
 * the target ID given at construction. The same ID ends the object names of the card and its
 * button, which keeps cards with different targets apart in lookups.
 */
#include "guide/views/SectionCardView.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

SectionCardView::SectionCardView(const QString &symbol, const QString &title, const QString &description,
                                 const QString &targetID, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("sectionCard_") + targetID);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *glyph = new QLabel(this);
    glyph->setPixmap(SymbolGlyph::icon(symbol, AppStyle::secondary(), 16).pixmap(16, 16));
    titleRow->addWidget(glyph);
    titleRow->addWidget(AppStyle::plainLabel(title, AppStyle::headline(), QColor(), this));
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    QLabel *text = AppStyle::plainLabel(description, AppStyle::subheadline(), AppStyle::secondary(), this);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    m_open = new QPushButton(SymbolGlyph::icon(QStringLiteral("arrow.right.circle"), palette().color(QPalette::ButtonText)),
                             QStringLiteral("Open section"), this);
    m_open->setObjectName(QStringLiteral("openSectionButton_") + targetID);
    buttonRow->addWidget(m_open);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);

    // The ID is captured by value, since the constructor's reference parameter is gone by the time
    // a click arrives.
    connect(m_open, &QPushButton::clicked, this, [this, targetID] { emit openSection(targetID); });
}

// Fills only the rounded shape and does not call the QFrame painting, so no frame is drawn. Child
// widgets paint afterwards and appear on top.
void SectionCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, AppStyle::gray(0.12));
}

} // namespace quorvel
