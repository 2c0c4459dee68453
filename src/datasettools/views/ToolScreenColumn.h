#pragma once

class QString;
class QVBoxLayout;
class QWidget;

namespace quorvel::ToolScreenColumn {

// The frame of the Converter and Combiner tabs: one column of sections, 12 apart
// and 16 from the edges, in a scroll area that fills the screen, so content
// that does not fit scrolls instead of being squeezed. The caller adds its
// sections and a final stretch to the returned column.
QVBoxLayout *install(QWidget *screen, const QString &scrollName);

} // namespace quorvel::ToolScreenColumn
