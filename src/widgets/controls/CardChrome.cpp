#include "widgets/controls/CardChrome.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/BandedShape.h"

#include <QPainter>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

CardChrome::CardChrome(QWidget *content, std::optional<int> minimumHeight, QWidget *parent)
    : QFrame(parent), m_content(content), m_minimumHeight(minimumHeight)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(content, 0, Qt::AlignTop);
    column->addStretch(1);
    row->addLayout(column, 1);
    // The minimum height as a strut beside the content: the layout's minimum,
    // natural and width-dependent heights are then the larger of the two, and the
    // content's own needs are never cut to the bound.
    if (minimumHeight)
        row->addSpacerItem(new QSpacerItem(0, std::max(0, *minimumHeight - 16), QSizePolicy::Fixed,
                                           QSizePolicy::Fixed));
    // Vertically the natural height is also the least one (a column of cards
    // scrolls instead); extra height belongs to the column, not to the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CardChrome::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BandedShape::stroke(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, QPen(AppStyle::gray(0.25), 1));
}

} // namespace quorvel
