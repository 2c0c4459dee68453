#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <variant>
#include <vector>

namespace quorvel::guide {

struct GuideBlock;

// The pieces a guide page is made of. Pages are lists of these values, so what a
// page says can be checked without building a widget; the guide's screen turns
// each into its widget.
namespace block {

struct SectionHeader {
    QString title;
};
struct Heading {
    QString text;
};
struct BulletList {
    QStringList items;
};
// The first row of each "Core Tabs" sub-topic page.
struct PageTitleRow {
    QString title;
};
// The "Model" picker bound to the guide's selected model kind.
struct ModelPicker {};
// A card describing a part of the application whose "Open section" button
// selects `targetID`.
struct SectionCard {
    QString symbol;
    QString title;
    QString description;
    QString targetID;
};
// A download link; `url` is invalid when the download address is not configured.
struct LinkRow {
    QString title;
    QUrl url;
};
// A monospaced text with a "Copy" button. Code keeps its lines and scrolls
// sideways; prose wraps.
struct CopyBox {
    QString text;
    bool wrapLines = true;
};
// A read-only grid of CSV values, shown verbatim.
struct CSVPreview {
    QStringList header;
    QList<QStringList> rows;
};
// "Copy header", "Copy sample CSV" and "Save sample CSV…".
struct CSVButtons {};
// "Open online FAQ" and "Website"; each invalid when the site is not configured.
struct SupportLinks {
    QUrl faq;
    QUrl website;
};
// Blocks stacked `spacing` points apart instead of the page's own spacing.
struct Column {
    int spacing = 10;
    std::vector<GuideBlock> blocks;
};

} // namespace block

struct GuideBlock {
    using Content = std::variant<block::SectionHeader, block::Heading, block::BulletList, block::PageTitleRow,
                                 block::ModelPicker, block::SectionCard, block::LinkRow, block::CopyBox,
                                 block::CSVPreview, block::CSVButtons, block::SupportLinks, block::Column>;
    Content content;

    template <class T>
    GuideBlock(T value) : content(std::move(value))
    {
    }

    template <class T>
    const T *as() const
    {
        return std::get_if<T>(&content);
    }
};

using GuidePage = std::vector<GuideBlock>;

} // namespace quorvel::guide
