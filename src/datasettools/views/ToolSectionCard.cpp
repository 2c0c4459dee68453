/*
 * Gives the card a vertical layout that starts with the headline, so rows added through body()
 * land below it.
 */
#include "datasettools/views/ToolSectionCard.h"

#include "widgets/style/AppStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

ToolSectionCard::ToolSectionCard(const QString &headline, QWidget *parent) : MaterialCard(parent)
{
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(8, 8, 8, 8);
    m_body->setSpacing(10);
    m_body->addWidget(AppStyle::plainLabel(headline, AppStyle::headline(), QColor(), this));
    // Maximum stops a card growing taller than its size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

} // namespace quorvel
