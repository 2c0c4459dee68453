/*
 * Builds the guide's topic tree from literals and flattens it into a list of ids. The order of the
 * entries is the display order, and each call of guideTopics builds a new tree. Page lookup
 * matches ids exactly, so an id changed here alone would show the placeholder.
 */
#include "guide/GuideTopics.h"

namespace quorvel::guide {

namespace {

// Both arguments must end in a null character, since fromUtf16 gets no length. The empty child
// list ends the recursion in allTopicIDs.
GuideItem leaf(const char16_t *id, const char16_t *title)
{
    return GuideItem{QString::fromUtf16(id), QString::fromUtf16(title), {}};
}

} // namespace

QList<GuideItem> guideTopics()
{
    return {
        leaf(u"quick_start", u"Quick Start"),
        leaf(u"requirements", u"Requirements & Permissions"),
        GuideItem{QStringLiteral("core_tabs"),
                  QStringLiteral("Core Tabs"),
                  {
                      leaf(u"core_session", u"Session"),
                      leaf(u"core_tracker", u"Tracker"),
                      leaf(u"core_visualizer", u"Annotator"),
                      leaf(u"core_converter", u"Converter"),
                      leaf(u"core_combiner", u"Combiner"),
                  }},
        GuideItem{QStringLiteral("models"),
                  QStringLiteral("Models"),
                  {
                      leaf(u"pretrained_models", u"Pretrained Models"),
                      leaf(u"download_links", u"Download links"),
                      leaf(u"models_slots", u"Models & Slots"),
                  }},
        GuideItem{QStringLiteral("create_custom_model"),
                  QStringLiteral("Create Custom Model"),
                  {
                      leaf(u"build_dataset", u"1) Record Dataset"),
                      leaf(u"annotate", u"2) Annotate / Correct"),
                      leaf(u"convert_createml", u"3) Convert to Create ML"),
                      leaf(u"combine_datasets", u"4) Combine Datasets"),
                      // Create ML does not exist here: models are trained with the
                      // quorvel-train (docs/models.md).
                      leaf(u"train_createml", u"5) Train the Model"),
                      leaf(u"strategy_tabular_external", u"Create Strategy Model"),
                  }},
        leaf(u"troubleshooting", u"Troubleshooting"),
        leaf(u"shortcuts", u"Keyboard Shortcuts"),
        leaf(u"privacy", u"Privacy & Security"),
        leaf(u"links_support", u"Links & Support"),
    };
}

QStringList allTopicIDs(const QList<GuideItem> &items)
{
    QStringList ids;
    for (const GuideItem &item : items) {
        ids << item.id;
        // The parent's id is already in, so "core_tabs" comes before "core_session". The children
        // must be passed even when empty: the default argument is the whole tree, and the
        // recursion would never end.
        ids << allTopicIDs(item.children);
    }
    return ids;
}

} // namespace quorvel::guide
