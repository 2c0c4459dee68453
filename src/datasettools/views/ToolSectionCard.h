#pragma once

#include "widgets/controls/MaterialCard.h"

class QVBoxLayout;

namespace quorvel {

// A section of the Converter and Combiner tabs: a raised panel whose first row
// is its headline, with the section's rows below, 10 apart and 8 from the edge.
class ToolSectionCard : public MaterialCard {
    Q_OBJECT

public:
    ToolSectionCard(const QString &headline, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};

} // namespace quorvel
