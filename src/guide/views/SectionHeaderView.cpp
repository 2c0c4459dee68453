/*
 * Stacks a bold, wrapping title over a one-pixel line inside a vertical layout. The line is a
 * small widget private to this file, so the layout stretches it with the page width.
 */
#include "guide/views/SectionHeaderView.h"

#include "widgets/style/AppStyle.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

class Rule : public QWidget {
public:
    explicit Rule(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The temporary painter lives until the end of the statement, so painting has ended before the
    // event handler returns.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), AppStyle::gray(0.18)); }
};

} // namespace

SectionHeaderView::SectionHeaderView(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(6);
    QFont font = AppStyle::title3();
    font.setBold(true);
    QLabel *label = AppStyle::plainLabel(title, font, QColor(), this);
    label->setObjectName(QStringLiteral("sectionHeaderTitle"));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(new Rule(this));
}

} // namespace quorvel
