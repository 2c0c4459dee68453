/*
 * Translates a page's list of blocks into a column of widgets. The constructor hands the blocks to
 * addBlocks, which calls build for each and places the result; build picks a widget by the block's
 * type and calls itself for the contents of a column. Widgets that change the selection or the
 * model work directly on the shared GuideState, while link and CSV signals are forwarded as the
 * page's own signals. The page is not updated in place: its blocks are read once, during
 * construction.
 */
#include "guide/views/GuidePageView.h"

#include "guide/GuideState.h"
#include "guide/views/BulletRow.h"
#include "guide/views/CSVButtonsRow.h"
#include "guide/views/CSVPreviewBox.h"
#include "guide/views/CopyBox.h"
#include "guide/views/LinkRow.h"
#include "guide/views/ModelPickerRow.h"
#include "guide/views/SectionCardView.h"
#include "guide/views/SectionHeaderView.h"
#include "guide/views/SupportLinksRow.h"
#include "widgets/style/AppStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A block with extra space above and below it.
QWidget *spaced(QWidget *content, int above, int below = 0)
{
    // The wrapper has no parent yet, and the caller must give it one; the layout makes the content
    // a child of the wrapper. The margins add to the column's spacing: a heading with 6 above sits
    // 18 + 6 = 24 below the previous block.
    auto *wrapper = new QWidget;
    auto *layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, above, 0, below);
    layout->setSpacing(0);
    layout->addWidget(content);
    return wrapper;
}

// Joins several lambdas into one callable whose overloads std::visit chooses from by block type.
// There is no catch-all among the lambdas in build, so a new block type without its own lambda
// does not compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the lambdas' types be deduced from the braces, as they cannot be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

GuidePageView::GuidePageView(const guide::GuidePage &page, guide::GuideState *state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("guidePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(blockSpacing);
    addBlocks(layout, page);
}

void GuidePageView::addBlocks(QVBoxLayout *layout, const std::vector<guide::GuideBlock> &blocks)
{
    for (const guide::GuideBlock &block : blocks) {
        QWidget *widget = build(block);
        // build returns most widgets without a parent, so ownership is settled here.
        widget->setParent(this);
        // Everything but the narrow picker spans the page width.
        if (block.as<guide::block::ModelPicker>())
            layout->addWidget(widget, 0, Qt::AlignLeft);
        else
            layout->addWidget(widget);
    }
}

// Makes the widget for one block, with its signals connected. The caller has to parent the result.
// Lambdas that need the page's members or signals capture this; the others depend on their block
// alone.
QWidget *GuidePageView::build(const guide::GuideBlock &block)
{
    namespace b = guide::block;
    return std::visit(
        Overloaded{
            [](const b::SectionHeader &header) -> QWidget * { return new SectionHeaderView(header.title); },
            [](const b::Heading &heading) -> QWidget * {
                QLabel *label = AppStyle::plainLabel(heading.text, AppStyle::headline());
                label->setObjectName(QStringLiteral("guideHeading"));
                label->setWordWrap(true);
                return spaced(label, 6);
            },
            [](const b::BulletList &list) -> QWidget * {
                auto *widget = new QWidget;
                widget->setObjectName(QStringLiteral("bulletList"));
                auto *layout = new QVBoxLayout(widget);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->setSpacing(8);
                for (const QString &item : list.items)
                    layout->addWidget(new BulletRow(item, widget));
                return widget;
            },
            [](const b::PageTitleRow &title) -> QWidget * {
                QFont font = AppStyle::title3();
                font.setWeight(QFont::DemiBold);
                QLabel *label = AppStyle::plainLabel(title.title, font);
                label->setObjectName(QStringLiteral("pageTitle"));
                // 2 above and 4 below, so the next block in the page column starts 18 + 4 = 22
                // under the title.
                return spaced(label, 2, 4);
            },
            [this](const b::ModelPicker &) -> QWidget * { return new ModelPickerRow(m_state); },
            [this](const b::SectionCard &card) -> QWidget * {
                auto *view = new SectionCardView(card.symbol, card.title, card.description, card.targetID);
                // Selecting another topic can replace this page while the card's signal is still
                // being delivered. The handler therefore captures the state itself, which is also
                // the connection's context, and does not go through the page.
                connect(view, &SectionCardView::openSection, m_state,
                        [state = m_state](const QString &id) { state->setSelectedID(id); });
                return view;
            },
            [this](const b::LinkRow &link) -> QWidget * {
                auto *row = new LinkRow(link.title, link.url);
                // Numbered in build order from 0 across the whole page, links inside columns
                // included, so the names stay distinct: downloadLink0, downloadLink1.
                row->link()->setObjectName(QStringLiteral("downloadLink%1").arg(m_links++));
                connect(row, &LinkRow::openUrl, this, &GuidePageView::openUrl);
                return row;
            },
            [](const b::CopyBox &box) -> QWidget * { return new CopyBox(box.text, box.wrapLines); },
            [](const b::CSVPreview &preview) -> QWidget * {
                return spaced(new CSVPreviewBox(preview.header, preview.rows), 4);
            },
            [this](const b::CSVButtons &) -> QWidget * {
                // Kept in a member so the owner can show a save error under the buttons, even when
                // they sit inside a column.
                m_csvButtons = new CSVButtonsRow;
                connect(m_csvButtons, &CSVButtonsRow::copyHeader, this, &GuidePageView::copyHeader);
                connect(m_csvButtons, &CSVButtonsRow::copySampleCSV, this, &GuidePageView::copySampleCSV);
                connect(m_csvButtons, &CSVButtonsRow::saveSampleCSV, this, &GuidePageView::saveSampleCSV);
                return m_csvButtons;
            },
            [this](const b::SupportLinks &links) -> QWidget * {
                auto *row = new SupportLinksRow(links.faq, links.website);
                connect(row, &SupportLinksRow::openUrl, this, &GuidePageView::openUrl);
                return row;
            },
            [this](const b::Column &column) -> QWidget * {
                auto *widget = new QWidget;
                auto *layout = new QVBoxLayout(widget);
                layout->setContentsMargins(0, 0, 0, 0);
                // A column sets its own spacing between blocks, independent of the page's 18.
                layout->setSpacing(column.spacing);
                // Inner blocks go through the same build, so columns can nest and their links and
                // buttons are connected like those at the top level.
                for (const guide::GuideBlock &inner : column.blocks) {
                    QWidget *child = build(inner);
                    child->setParent(widget);
                    layout->addWidget(child);
                }
                return widget;
            },
        },
        block.content);
}

} // namespace quorvel
