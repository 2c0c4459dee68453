/*
 * Nests a layout, a frameless scroll area and a content widget, so the returned column belongs to
 * the content and not to the screen.
 */
#include "datasettools/views/ToolScreenColumn.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel::ToolScreenColumn {

QVBoxLayout *install(QWidget *screen, const QString &scrollName)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(screen);
    scroll->setObjectName(scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // The content gets its layout before setWidget(), since Qt does not show it otherwise.
    scroll->setWidget(content);
    return column;
}

} // namespace quorvel::ToolScreenColumn
