#include "widgets/controls/CardChrome.h"

#include "widgets/style/AppStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

CardChrome::CardChrome(QWidget *content, std::optional<int> minimumHeight, QWidget *parent)
    : QFrame(parent), m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    layout->addWidget(content, 0, Qt::AlignTop);
    layout->addStretch(1);
    if (minimumHeight)
        setMinimumHeight(*minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    if (minimumHeight)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void CardChrome::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.setPen(QPen(AppStyle::gray(0.25), 1));
    painter.drawPath(path);
}

} // namespace quorvel
