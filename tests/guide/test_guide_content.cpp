/*
 * Checks the guide's content as data, without opening a window: the topic tree, the page for each
 * topic and model kind, the navigator's state, the sample CSV and its prompt, the links and the
 * training recipes. Pages are lists of typed blocks, so helpers reduce them to strings, outline()
 * to one line per block and pageTexts() to the words shown, and the tests compare those. A slot
 * whose name ends in _data supplies the rows for the slot it is named after. Pages come from
 * kEnvironment through pageOf(), unless a test needs an environment of its own.
 */
#include "guide/GuideBlock.h"
#include "guide/GuideLinks.h"
#include "guide/GuideNavigatorState.h"
#include "guide/GuidePages.h"
#include "guide/GuideTopics.h"
#include "guide/ModelRecipes.h"
#include "guide/StrategySample.h"
#include "guide/TrainingSettingsCard.h"
#include "recognition/advice/XGBoostStrategyEngine.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::guide;

namespace {

// Fixed addresses and a fixed folder, so the expected texts below do not depend on the settings or
// home folder of the machine. The download address has a path, /v1, which must show up in the
// model links.
const GuideEnvironment kEnvironment{GuideLinks(QStringLiteral("https://quorvel.example"),
                                               QStringLiteral("https://models.quorvel.example/v1")),
                                    QStringLiteral("~/.local/share/Quorvel_Models")};

// "parent > id: title" for every node, depth first.
QStringList flatten(const QList<GuideItem> &items, const QString &parent = QString())
{
    QStringList lines;
    for (const GuideItem &item : items) {
        lines << (parent.isEmpty() ? QString() : parent + QStringLiteral(" > ")) + item.id + QStringLiteral(": ") +
                     item.title;
        // Passes down only the item's own id, so a line names its direct parent and not the whole
        // path: "core_tabs > core_session: Session". Children follow their parent at once, which
        // makes the order of the lines part of what is compared.
        lines << flatten(item.children, item.id);
    }
    return lines;
}

// Looks at the top level only, so the id of a child topic is not found. An unknown id gives an
// item with an empty id, which navigatorOpensAndSelects checks for.
GuideItem topic(const QString &id)
{
    for (const GuideItem &item : guideTopics()) {
        if (item.id == id)
            return item;
    }
    return GuideItem{};
}

// The text of a block that has one, for comparing pages.
QString blockText(const GuideBlock &block)
{
    // as<> yields a pointer that is null when the block is of another kind, so the checks run in
    // turn until one fits. The prefix keeps kinds apart that carry the same text: a SectionHeader
    // and a Heading both titled "Models" give different lines.
    if (auto *b = block.as<block::SectionHeader>())
        return QStringLiteral("header: ") + b->title;
    if (auto *b = block.as<block::Heading>())
        return QStringLiteral("heading: ") + b->text;
    if (auto *b = block.as<block::PageTitleRow>())
        return QStringLiteral("title: ") + b->title;
    // Only the number of bullets goes into the outline. Tests that care about the wording fetch
    // the list itself, through bulletsAfter() or by its index.
    if (auto *b = block.as<block::BulletList>())
        return QStringLiteral("bullets: %1").arg(b->items.size());
    if (block.as<block::ModelPicker>())
        return QStringLiteral("picker");
    if (auto *b = block.as<block::SectionCard>())
        return QStringLiteral("card: ") + b->targetID;
    if (auto *b = block.as<block::LinkRow>())
        return QStringLiteral("link: ") + b->title;
    if (block.as<block::CopyBox>())
        return QStringLiteral("copy box");
    if (block.as<block::CSVPreview>())
        return QStringLiteral("csv preview");
    if (block.as<block::CSVButtons>())
        return QStringLiteral("csv buttons");
    if (block.as<block::SupportLinks>())
        return QStringLiteral("support links");
    // Nested blocks go into one line, so a column counts as a single entry of the outline. A
    // heading "A" followed by a copy box becomes "column[heading: A, copy box]".
    if (auto *b = block.as<block::Column>()) {
        QStringList inner;
        for (const GuideBlock &child : b->blocks)
            inner << blockText(child);
        return QStringLiteral("column[") + inner.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // A kind not handled above still gives a line, an empty one. The outline therefore keeps one
    // line per block, and such a block shows up as a mismatch instead of vanishing.
    return QString();
}

QStringList outline(const GuidePage &page)
{
    QStringList lines;
    for (const GuideBlock &block : page)
        lines << blockText(block);
    return lines;
}

// Every text a page shows, nested columns included.
QStringList pageTexts(const GuidePage &page)
{
    QStringList texts;
    // Blocks of other kinds, such as the model picker or the CSV preview, add nothing here. A
    // bullet list adds one entry per bullet and a link row adds its title and then its address, so
    // positions in the result are not block positions.
    for (const GuideBlock &block : page) {
        if (auto *b = block.as<block::SectionHeader>())
            texts << b->title;
        else if (auto *b = block.as<block::Heading>())
            texts << b->text;
        else if (auto *b = block.as<block::PageTitleRow>())
            texts << b->title;
        else if (auto *b = block.as<block::BulletList>())
            texts << b->items;
        else if (auto *b = block.as<block::SectionCard>())
            texts << b->title << b->description;
        else if (auto *b = block.as<block::LinkRow>())
            texts << b->title << b->url.toString();
        else if (auto *b = block.as<block::CopyBox>())
            texts << b->text;
        else if (auto *b = block.as<block::Column>())
            texts << pageTexts(b->blocks);
    }
    return texts;
}

// Finds the first bullet list after a block with the given text, which may be a heading, a section
// header or a page title. Other blocks may stand between the two, and a further heading does not
// stop the search. Columns are not entered, so a caller passes the blocks of the column itself. No
// match gives an empty list.
QStringList bulletsAfter(const GuidePage &page, const QString &heading)
{
    // Written as i + 1 < size because size() is unsigned: size() - 1 would wrap around on an empty
    // page. The last block can be skipped, as no list can follow it.
    for (size_t i = 0; i + 1 < page.size(); ++i) {
        const auto *h = page[i].as<block::Heading>();
        const auto *s = page[i].as<block::SectionHeader>();
        const auto *t = page[i].as<block::PageTitleRow>();
        const QString text = h ? h->text : s ? s->title : t ? t->title : QString();
        if (text == heading) {
            for (size_t j = i + 1; j < page.size(); ++j) {
                if (const auto *list = page[j].as<block::BulletList>())
                    return list->items;
            }
        }
    }
    return {};
}

// Turns "no page" into an empty page, so that callers can compare outlines directly. The model
// kind matters only to pages that follow the picker; the others can leave it at the default.
GuidePage pageOf(const QString &id, ModelKind kind = ModelKind::playerAreas)
{
    const auto page = GuidePages::detailPage(id, kind, kEnvironment);
    return page ? *page : GuidePage{};
}

// The cards of a sample row: hero's two and the board's, as "As".
QStringList rowCards(const QStringList &row)
{
    QStringList cards;
    // Columns 5 and 6 hold the two ranks and columns 7 and 8 the two suits, so each card is put
    // together across the gap. The preflop row A, K, s, h gives "As" and "Kh".
    cards << row[5] + row[7] << row[6] + row[8];
    // From column 11 on, rank and suit alternate for up to five board cards. Streets not yet dealt
    // have empty ranks and are left out; otherwise several empty strings would count as the same
    // card twice. The turn row yields six cards: 9h, 9d, As, Kd, 7c and 2h.
    for (int i = 11; i + 1 < row.size(); i += 2) {
        if (!row[i].isEmpty())
            cards << row[i] + row[i + 1];
    }
    return cards;
}

} // namespace

// Each slot stands on its own and builds the state it needs, so the order of the tests does not
// matter.
class TestGuideContent : public QObject {
    Q_OBJECT

private slots:
    void topicTreeHoldsTheTopicsInOrder()
    {
        const QStringList expected{
            "quick_start: Quick Start",
            "requirements: Requirements & Permissions",
            "core_tabs: Core Tabs",
            "core_tabs > core_session: Session",
            "core_tabs > core_tracker: Tracker",
            "core_tabs > core_visualizer: Annotator",
            "core_tabs > core_converter: Converter",
            "core_tabs > core_combiner: Combiner",
            "models: Models",
            "models > pretrained_models: Pretrained Models",
            "models > download_links: Download links",
            "models > models_slots: Models & Slots",
            "create_custom_model: Create Custom Model",
            "create_custom_model > build_dataset: 1) Record Dataset",
            "create_custom_model > annotate: 2) Annotate / Correct",
            "create_custom_model > convert_createml: 3) Convert to Create ML",
            "create_custom_model > combine_datasets: 4) Combine Datasets",
            "create_custom_model > train_createml: 5) Train the Model",
            "create_custom_model > strategy_tabular_external: Create Strategy Model",
            "troubleshooting: Troubleshooting",
            "shortcuts: Keyboard Shortcuts",
            "privacy: Privacy & Security",
            "links_support: Links & Support",
        };
        QCOMPARE(flatten(guideTopics()), expected);
        // Counts the top level alone. The full list above has 23 lines, since flatten() adds the
        // 14 children.
        QCOMPARE(guideTopics().size(), 9);
        const QStringList ids = allTopicIDs();
        // Pages, selection and hover are all looked up by id, so an id used twice would make two
        // topics indistinguishable. The set drops repeats, and its size then falls below that of
        // the list.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    }

    // Each changed row differs from the real tree in one place below the top level, where a
    // comparison of only the top-level ids and titles would miss it.
    void itemEqualityIsDeep_data()
    {
        QTest::addColumn<QList<GuideItem>>("other");
        QTest::addColumn<bool>("equal");
        QList<GuideItem> same = guideTopics();
        QList<GuideItem> swapped = guideTopics();
        // Changing a copy leaves the other trees alone. The indexes follow the topic order: 2 is
        // core_tabs, 3 is models, whose child 2 is models_slots, and 4 is create_custom_model.
        swapped[2].children.swapItemsAt(0, 1);
        QList<GuideItem> retitled = guideTopics();
        retitled[3].children[2].title = QStringLiteral("Slots");
        QList<GuideItem> shorter = guideTopics();
        shorter[4].children.removeLast();
        QTest::newRow("same tree") << same << true;
        QTest::newRow("children in another order") << swapped << false;
        QTest::newRow("a child retitled") << retitled << false;
        QTest::newRow("a child fewer") << shorter << false;
    }

    void itemEqualityIsDeep()
    {
        QFETCH(QList<GuideItem>, other);
        QFETCH(bool, equal);
        QCOMPARE(other == guideTopics(), equal);
        // Wraps both trees in a root with the same id and title, which moves the difference one
        // level further down and tests the item's own comparison as well as the list's.
        const GuideItem a{QStringLiteral("root"), QStringLiteral("Root"), guideTopics()};
        const GuideItem b{QStringLiteral("root"), QStringLiteral("Root"), other};
        QCOMPARE(a == b, equal);
        // Equal items must hash alike, or hashed containers would fail to find them. Different
        // items may share a hash in principle; the second check asks only that these few changes
        // reach the hash, which one that ignores the children would fail.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
        else
            QVERIFY(qHash(a) != qHash(b));
    }

    void modelKindFromDisplayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // -1: none
        QTest::newRow("player areas") << "Player Areas Detector" << int(ModelKind::playerAreas);
        QTest::newRow("board cards") << "Board Cards Detector" << int(ModelKind::boardCards);
        QTest::newRow("card classifier") << "Card Classifier" << int(ModelKind::cardClassifier);
        // The text must match exactly. The rows from here on expect no kind for another letter
        // case, the enumerator's name, a blank at the end and empty text.
        QTest::newRow("other letter case") << "card classifier" << -1;
        QTest::newRow("case name") << "cardClassifier" << -1;
        QTest::newRow("trailing space") << "Card Classifier " << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void modelKindFromDisplayText()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        const std::optional<ModelKind> parsed = modelKindFromText(text);
        // Here -1 stands for "no kind", which works as long as no ModelKind has that value.
        QCOMPARE(parsed ? int(*parsed) : -1, kind);
        // Compares lists, so the order of the kinds is held fixed too, not just which ones there
        // are.
        QCOMPARE(allModelKinds(), (QList<ModelKind>{ModelKind::playerAreas, ModelKind::boardCards, ModelKind::cardClassifier}));
    }

    // Taps and chevrons act differently: a tap on a closed branch opens it without selecting it,
    // while a chevron only opens or closes and never touches the selection. The rows are sequences
    // because the result of a tap depends on whether the branch is already open.
    void navigatorOpensAndSelects_data()
    {
        QTest::addColumn<QStringList>("actions"); // "tap <id>" or "chevron <id>", on the top level
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::newRow("first click on a closed branch only opens it")
            << QStringList{"tap core_tabs"} << QStringList{"core_tabs"} << "";
        QTest::newRow("second click selects the branch, which stays open")
            << QStringList{"tap core_tabs", "tap core_tabs"} << QStringList{"core_tabs"} << "core_tabs";
        QTest::newRow("a leaf is selected at once") << QStringList{"tap quick_start"} << QStringList{} << "quick_start";
        QTest::newRow("opening a second branch by row closes the first")
            << QStringList{"tap core_tabs", "tap models"} << QStringList{"models"} << "";
        QTest::newRow("opening a second branch by chevron closes the first")
            << QStringList{"chevron core_tabs", "chevron models"} << QStringList{"models"} << "";
        QTest::newRow("chevron closes an open branch and keeps the selection")
            << QStringList{"tap core_tabs", "tap core_tabs", "chevron core_tabs"} << QStringList{} << "core_tabs";
        QTest::newRow("selecting a leaf leaves the open branch open")
            << QStringList{"tap models", "tap privacy"} << QStringList{"models"} << "privacy";
        // The first tap opens models, the second selects it, the chevron closes it and the last
        // tap opens it again. The selection expected at the end is the one made by the second tap.
        QTest::newRow("a row click on a branch closed by chevron opens it again")
            << QStringList{"tap models", "tap models", "chevron models", "tap models"} << QStringList{"models"}
            << "models";
    }

    void navigatorOpensAndSelects()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, expanded);
        QFETCH(QString, selected);
        GuideNavigatorState state;
        // The selection belongs to the caller and is passed to tapRow() to be changed; the
        // navigator state itself holds what is open. toggleExpanded() is not given it at all.
        std::optional<QString> selection;
        for (const QString &action : actions) {
            const QStringList parts = action.split(QLatin1Char(' '));
            const GuideItem item = topic(parts[1]);
            // A misspelt id in a row would give an empty item, and the test would then go on with
            // a topic that does not exist. This stops it and prints the action.
            QVERIFY2(!item.id.isEmpty(), qPrintable(action));
            if (parts[0] == QLatin1String("tap"))
                state.tapRow(item, selection);
            else
                state.toggleExpanded(item);
        }
        QCOMPARE(state.expandedSet(), QSet<QString>(expanded.begin(), expanded.end()));
        QCOMPARE(selection.value_or(QString()), selected);
        // Opening one branch closes the other, so two open branches are wrong whatever the row
        // expects.
        QVERIFY(state.expandedSet().size() <= 1);
    }

    void hoverFollowsThePointer_data()
    {
        QTest::addColumn<QStringList>("events"); // "+id" enters, "-id" leaves
        QTest::addColumn<QString>("hovered");
        QTest::newRow("enter") << QStringList{"+quick_start"} << "quick_start";
        QTest::newRow("enter then leave") << QStringList{"+quick_start", "-quick_start"} << "";
        QTest::newRow("next row entered after the leave") << QStringList{"+quick_start", "-quick_start", "+privacy"}
                                                          << "privacy";
        // Enter and leave events of neighbouring rows can arrive in either order. When privacy is
        // entered first, the late leave of quick_start must not clear the hover, so a leave counts
        // only for the row that is hovered at that moment.
        QTest::newRow("next row entered before the leave") << QStringList{"+quick_start", "+privacy", "-quick_start"}
                                                           << "privacy";
    }

    void hoverFollowsThePointer()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, hovered);
        GuideNavigatorState state;
        // The first character tells enter from leave, and mid(1) cuts it off to get the id:
        // "-privacy" is a leave of privacy.
        for (const QString &event : events)
            state.hoverRow(topic(event.mid(1)), event.startsWith(QLatin1Char('+')));
        QCOMPARE(state.hoveredID().value_or(QString()), hovered);
    }

    void rowLooksFollowSelectionFirst_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<int>("fill");
        QTest::addColumn<bool>("bar");
        // Selection beats hover: a row that is both gets the accent fill, not the gray one. The
        // bar goes with the selection alone.
        QTest::newRow("selected and hovered") << true << true << int(NavigatorRow::Fill::accent) << true;
        QTest::newRow("selected") << true << false << int(NavigatorRow::Fill::accent) << true;
        QTest::newRow("hovered") << false << true << int(NavigatorRow::Fill::gray) << false;
        QTest::newRow("neither") << false << false << int(NavigatorRow::Fill::clear) << false;
    }

    void rowLooksFollowSelectionFirst()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(int, fill);
        QFETCH(bool, bar);
        GuideNavigatorState state;
        // The topic must be one with children, since hasChildren is checked below. Nothing opens
        // it here, so expanded has to stay false whether it is selected or hovered.
        const GuideItem item = topic(QStringLiteral("models"));
        if (hovered)
            state.hoverRow(item, true);
        const std::optional<QString> selection = selected ? std::optional<QString>(item.id) : std::nullopt;
        const NavigatorRow row = state.row(item, selection);
        QCOMPARE(int(row.fill()), fill);
        QCOMPARE(row.showsAccentBar(), bar);
        QVERIFY(row.hasChildren);
        QVERIFY(!row.expanded);
    }

    // Lists the first block expected for each topic, with its kind. The title on the page may
    // differ from the one in the tree, as with "Quick Start (2 minutes)", so it is written out
    // here and not derived.
    void everyTopicHasItsOwnPage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("first");
        const std::pair<const char *, const char *> rows[] = {
            {"quick_start", "heading: Quick Start (2 minutes)"},
            {"requirements", "heading: Requirements & Permissions"},
            {"core_tabs", "header: Core Tabs"},
            {"core_session", "title: Session"},
            {"core_tracker", "title: Tracker"},
            {"core_visualizer", "title: Annotator"},
            {"core_converter", "title: Converter"},
            {"core_combiner", "title: Combiner"},
            {"models", "header: Models"},
            {"pretrained_models", "header: Pretrained Models (Ready to Use)"},
            {"download_links", "heading: Download links"},
            {"models_slots", "header: Models & Slots"},
            {"create_custom_model", "header: Create Custom Model"},
            {"build_dataset", "header: 1) Record Dataset (Session → Inspector)"},
            {"annotate", "header: 2) Annotate / Correct (Annotator)"},
            {"convert_createml", "header: 3) Convert to Create ML (Converter)"},
            {"combine_datasets", "header: 4) Combine Datasets (Combiner)"},
            {"train_createml", "header: 5) Train the Model (quorvel-train → ONNX, docs/models.md)"},
            {"strategy_tabular_external", "header: Create Strategy Model"},
            {"troubleshooting", "header: Troubleshooting"},
            {"shortcuts", "header: Keyboard Shortcuts"},
            {"privacy", "header: Privacy & Security"},
            {"links_support", "header: Links & Support"},
        };
        for (const auto &[id, first] : rows)
            QTest::newRow(id) << QString::fromLatin1(id) << QString::fromUtf8(first);
        // Catches a topic added to the tree without a row here, which would otherwise go untested
        // without a sign. The test itself checks the other direction, that each id in the table is
        // a topic.
        QCOMPARE(int(std::size(rows)), int(allTopicIDs().size()));
    }

    void everyTopicHasItsOwnPage()
    {
        QFETCH(QString, id);
        QFETCH(QString, first);
        QVERIFY(allTopicIDs().contains(id));
        // Repeats the checks for each model kind, because a page that follows the picker could be
        // complete for one kind and lack text for another. The first block has to be the same for
        // all kinds.
        for (ModelKind kind : allModelKinds()) {
            const auto page = GuidePages::detailPage(id, kind, kEnvironment);
            QVERIFY(page && page->size() >= 2);
            QCOMPARE(blockText(page->front()), first);
            for (const QString &text : pageTexts(*page))
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(id));
        }
    }

    // Ids are matched as they are: a different letter case, a title or a blank in front does not
    // lead to a page.
    void idsWithoutAPageShowThePlaceholder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "settings";
        QTest::newRow("other letter case") << "Quick_Start";
        QTest::newRow("title instead of id") << "Core Tabs";
        QTest::newRow("padded") << " models";
    }

    void idsWithoutAPageShowThePlaceholder()
    {
        QFETCH(QString, id);
        // The lookup itself must come back empty, so pageOf() is not used: it would hide the
        // difference between no page and an empty one.
        QVERIFY(!GuidePages::detailPage(id, ModelKind::playerAreas, kEnvironment));
    }

    void stepPagesFollowTheModelPicker_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("item");
        // Adds three rows for a page, one per model kind, all about the bullet at the same index.
        // The three texts differ, so a page that ignored the picker would fail at least two of its
        // rows.
        const auto add = [](const char *id, int index, const char *player, const char *board, const char *classifier) {
            QTest::addRow("%s, player areas", id) << QString::fromLatin1(id) << int(ModelKind::playerAreas) << index
                                                  << QString::fromUtf8(player);
            QTest::addRow("%s, board cards", id) << QString::fromLatin1(id) << int(ModelKind::boardCards) << index
                                                 << QString::fromUtf8(board);
            QTest::addRow("%s, card classifier", id) << QString::fromLatin1(id) << int(ModelKind::cardClassifier)
                                                     << index << QString::fromUtf8(classifier);
        };
        // The index counts from 0, so 2 is the third bullet. The texts contain curly quotes,
        // dashes and special hyphens, which is why add() reads them as UTF-8.
        add("build_dataset", 2,
            "Ensure Player Areas are visible and well aligned. Names/stacks/bets/cards should be readable.",
            "Ensure the board and pot area are visible in the Table ROI.",
            "Enable “Save card crops” in Dataset options to record cropped cards with suggested labels.");
        add("annotate", 2,
            "Adjust tokens boxes and assign roles (name/stack/bet) by selecting the corresponding token; fine‑tune "
            "player card boxes (C1/C2).",
            "Adjust board card boxes (B1…B5) and the Pot box (potRect).",
            "Use the right panel to preview crops and set labels (Ah, Ks, …, back).");
        add("convert_createml", 0,
            "Export Create ML Object Detection JSON for player area elements (file: player_zones.json).",
            "Export Create ML Object Detection JSON for board cards and pot (file: board_cards.json).",
            "Build a classification dataset of card crops with Train/Validation split and min crop size.");
        add("combine_datasets", 1,
            "Merge object detection datasets from different sessions/sites while keeping labels consistent (file: "
            "player_zones.json).",
            "Merge detection datasets for board cards/pot across sources (file: board_cards.json).",
            "Merge classification datasets of card crops from different sessions; ensure class names are consistent.");
    }

    void stepPagesFollowTheModelPicker()
    {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, item);
        const GuidePage page = pageOf(id, ModelKind(kind));
        // The first and last entries are taken from the page itself, so what this fixes is the
        // length of three blocks and the picker in the middle. The bullets are then found at index
        // 2.
        QCOMPARE(outline(page), (QStringList{blockText(page[0]), "picker", blockText(page[2])}));
        const QStringList items = page[2].as<block::BulletList>()->items;
        // value() gives an empty string for an index past the end, so a list that is too short
        // shows up as a failed comparison and not as a crash.
        QCOMPARE(items.value(index), item);
        // Runs parallel to steps below: annotate is at position 1 there and so expects 7 bullets.
        // The number is the same for all three kinds, as the picker changes the wording and not
        // the length.
        const int sizes[] = {3, 7, 3, 2};
        const QStringList steps{"build_dataset", "annotate", "convert_createml", "combine_datasets"};
        QCOMPARE(int(items.size()), sizes[steps.indexOf(id)]);
    }

    void trainingCardFollowsTheModelKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("outline");
        QTest::addColumn<int>("recipe");
        // The two outlines differ in two counts only: detection has 2 bullets on iterations and 5
        // on augmentations, classification has 1 and 6. Both detectors share the first outline and
        // the same recipe.
        const QStringList detection{"heading: Template", "bullets: 1", "copy box", "heading: Settings", "bullets: 2",
                                    "heading: Iterations", "bullets: 2", "heading: Augmentations", "bullets: 5",
                                    "heading: Export", "bullets: 2"};
        const QStringList classification{"heading: Template", "bullets: 1", "copy box", "heading: Settings",
                                         "bullets: 2", "heading: Iterations", "bullets: 1", "heading: Augmentations",
                                         "bullets: 6", "heading: Export", "bullets: 2"};
        QTest::newRow("player areas") << int(ModelKind::playerAreas) << detection
                                      << int(ModelRecipes::Recipe::detector);
        QTest::newRow("board cards") << int(ModelKind::boardCards) << detection << int(ModelRecipes::Recipe::detector);
        QTest::newRow("card classifier") << int(ModelKind::cardClassifier) << classification
                                         << int(ModelRecipes::Recipe::cardClassifier);
    }

    void trainingCardFollowsTheModelKind()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, outline);
        QFETCH(int, recipe);
        const GuidePage card = trainingSettingsCard(ModelKind(kind));
        // The :: is needed because QFETCH has made a local variable called outline, which hides
        // the function.
        QCOMPARE(::outline(card), outline);
        const QString code = ModelRecipes::code(ModelRecipes::Recipe(recipe));
        QVERIFY(!code.isEmpty());
        // Index 2 is the copy box, after the "Template" heading and its one bullet, as the outline
        // just compared confirms. It has to hold the recipe for this kind unchanged, since this is
        // the text a reader copies.
        QCOMPARE(card[2].as<block::CopyBox>()->text, code);
        const QStringList augmentations = bulletsAfter(card, QStringLiteral("Augmentations"));
        // Only the classifier's list has a sixth entry, and its last two must be warnings against
        // an augmentation. The detectors have five entries, so reading index 5 has to stay inside
        // this condition.
        if (ModelKind(kind) == ModelKind::cardClassifier) {
            QVERIFY(augmentations[4].startsWith(QStringLiteral("Do not enable —")));
            QVERIFY(augmentations[5].startsWith(QStringLiteral("Do not enable —")));
        }
        // Each row names the quorvel-train option it sets.
        QVERIFY(bulletsAfter(card, QStringLiteral("Iterations")).join(u' ').contains(QStringLiteral("--iterations")));
        QVERIFY(bulletsAfter(card, QStringLiteral("Settings")).join(u' ').contains(QStringLiteral("--input-size")));
        QVERIFY(augmentations[0].contains(QStringLiteral("--augment blur")));
        // The opening bracket is part of the search, so a word such as "rotate" elsewhere in a
        // sentence does not count; the option has to appear in brackets.
        for (const QString &option : {QStringLiteral("(rotate"), QStringLiteral("(noise)")})
            QVERIFY2(augmentations.join(u' ').contains(option), qPrintable(option));
        // The page puts the card in a column of its own.
        const GuidePage page = pageOf(QStringLiteral("train_createml"), ModelKind(kind));
        QCOMPARE(page.size(), size_t(3));
        QCOMPARE(page[2].as<block::Column>()->spacing, 10);
        // Comparing texts shows that the column holds the same card as trainingSettingsCard()
        // gives for this kind, so the checks made on the card above also hold for the page.
        QCOMPARE(pageTexts(page[2].as<block::Column>()->blocks), pageTexts(card));
    }

    void pagesOfBranchesAndCards()
    {
        // The page of the models branch is its own header followed by the full pages of its three
        // children, in tree order. The expectation is put together from those pages, so a change
        // to one of them needs no change here.
        QStringList models = outline(pageOf(QStringLiteral("models")));
        QStringList expected{"header: Models"};
        expected << outline(pageOf(QStringLiteral("pretrained_models")))
                 << outline(pageOf(QStringLiteral("download_links")))
                 << outline(pageOf(QStringLiteral("models_slots")));
        QCOMPARE(models, expected);
        QCOMPARE(outline(pageOf(QStringLiteral("download_links"))),
                 (QStringList{"heading: Download links",
                              "link: Board Cards Detector v1 (.onnx)", "link: Card Classifier v1 (.onnx)",
                              "link: Player Areas Detector v1 (.onnx)",
                              "link: Poker Strategy (Tabular) v1 (XGBoost .json)"}));

        // Unlike models, this branch shows one card per child in place of the children's content.
        // Each card carries the id of the topic it leads to, in the order of the tree.
        QCOMPARE(outline(pageOf(QStringLiteral("core_tabs"))),
                 (QStringList{"header: Core Tabs", "card: core_session", "card: core_tracker", "card: core_visualizer",
                              "card: core_converter", "card: core_combiner"}));

        const GuidePage tracker = pageOf(QStringLiteral("core_tracker"));
        QCOMPARE(bulletsAfter(tracker, QStringLiteral("Tracker")).size(), 1);
        const QStringList sessions = bulletsAfter(tracker, QStringLiteral("Sessions list and filters"));
        // The size is checked before the third entry is read, as operator[] on a list does not
        // allow an index past the end.
        QCOMPARE(sessions.size(), 3);
        // The tracker's own commands: "Add session", double-click or context menu to edit.
        QCOMPARE(sessions[2], QStringLiteral("Add a session: toolbar “Add session” or Ctrl+N; edit by double‑click on "
                                             "a row or from its context menu; delete with the Delete button."));
    }

    void pagesSayWhatLinuxDoes()
    {
        // Texts of the other desktop have no place on a Linux page.
        const QStringList foreign{"⌘", "⌥", "⇧", "macOS", "Library/Application Support", ".mlmodel", "Xcode",
                                  "System Settings", "Screen Recording → enable", "Create ML settings",
                                  "Train in Create ML"};
        // Goes through each topic with each model kind, since a foreign word may sit in the
        // variant for one kind only. A failure prints the topic's id along with the whole text.
        for (const QString &id : allTopicIDs()) {
            for (ModelKind kind : allModelKinds()) {
                for (const QString &text : pageTexts(pageOf(id, kind))) {
                    for (const QString &word : foreign)
                        QVERIFY2(!text.contains(word), qPrintable(id + QStringLiteral(": ") + text));
                }
            }
        }
        // The folder from kEnvironment, followed by "/<Slot>/". Both pages have to show the folder
        // they are given and not a path of their own.
        const QString folder = QStringLiteral("Models are stored in ~/.local/share/Quorvel_Models/<Slot>/");
        QVERIFY(pageTexts(pageOf(QStringLiteral("pretrained_models"))).join('\n').contains(folder));
        QVERIFY(pageTexts(pageOf(QStringLiteral("models_slots"))).join('\n').contains(folder));
        QCOMPARE(bulletsAfter(pageOf(QStringLiteral("core_session")), QStringLiteral("Inspector → Capture")).value(0),
                 QStringLiteral("Play/Stop capture; choose the display and refresh the list (Ctrl+R)."));
    }

    void modelsFolderIsTheDataFolder_data()
    {
        QTest::addColumn<QString>("dataHome"); // below $HOME when it starts with "~"
        QTest::addColumn<QString>("shown");
        // A folder below the home folder is shown with "~", while one elsewhere keeps its full
        // path. A slash at the end must not be doubled: "~/data/" becomes "~/data/Quorvel_Models".
        QTest::newRow("below home") << "~/.local/share" << "~/.local/share/Quorvel_Models";
        QTest::newRow("elsewhere") << "/srv/quorvel-data" << "/srv/quorvel-data/Quorvel_Models";
        QTest::newRow("trailing slash") << "~/data/" << "~/data/Quorvel_Models";
    }

    void modelsFolderIsTheDataFolder()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, shown);
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        QString path = dataHome;
        // Only a shell expands "~", so the variable needs the real home path. The code under test
        // has to turn that back into "~" for display, whichever user runs the test.
        if (path.startsWith(QLatin1Char('~')))
            path = QDir::homePath() + path.mid(1);
        qputenv("XDG_DATA_HOME", path.toUtf8());
        const QString folder = GuideEnvironment::systemModelsFolder();
        // Done before the comparison, because a failing QCOMPARE leaves the function at once and
        // the changed variable would carry over into later tests.
        qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(folder, shown);
    }

    void sampleCSVMatchesTheStrategyEngine()
    {
        const QStringList header = StrategySample::header();
        QCOMPARE(header.size(), 21);
        QCOMPARE(header.first(), QStringLiteral("action"));
        const auto &engine = XGBoostStrategyEngine::featureNames();
        // Leaves out the first column, "action", which is the label to be learned and not an input
        // of the model.
        const QSet<QString> features(header.begin() + 1, header.end());
        // Compares sets, so this checks the names and not their order. The order of the columns is
        // fixed by the full text below.
        QCOMPARE(features, QSet<QString>(engine.begin(), engine.end()));
        // With 21 columns less the label, 20 distinct names mean that no column appears twice.
        QCOMPARE(features.size(), 20);

        // The whole file as text, with no line break after the last row. Cards not yet dealt stay
        // as empty fields, so a row keeps its 21 columns: the preflop row ends in ten empty ones
        // and the flop row in four.
        const QString text = QStringLiteral(
            "action,street,players_active,pot_bb,eff_stack_bb,rank1,rank2,suit1,suit2,is_suited,is_pair,b1_rank,"
            "b1_suit,b2_rank,b2_suit,b3_rank,b3_suit,b4_rank,b4_suit,b5_rank,b5_suit\n"
            "raise,preflop,6,1.5,80,A,K,s,h,0,0,,,,,,,,,,\n"
            "check,flop,5,6.2,55,A,K,c,h,0,0,A,s,K,d,7,c,,,,\n"
            "fold,turn,4,10.0,25,9,9,h,d,0,1,A,s,K,d,7,c,2,h,,");
        QCOMPARE(StrategySample::sampleCSVText(), text);
        QCOMPARE(StrategySample::sampleCSVText().size(), 313);
        QCOMPARE(StrategySample::headerLine().size(), 170);
        QVERIFY(text.startsWith(StrategySample::headerLine() + QLatin1Char('\n')));

        for (const QStringList &row : StrategySample::rows()) {
            QCOMPARE(row.size(), 21);
            // No physical card twice in one table state.
            const QStringList cards = rowCards(row);
            QCOMPARE(QSet<QString>(cards.begin(), cards.end()).size(), cards.size());
            // The two flags must follow from the cards in the same row. In the turn row, 9 and 9
            // with h and d give is_suited 0 and is_pair 1.
            QCOMPARE(row[9], QString(row[7] == row[8] ? "1" : "0"));
            QCOMPARE(row[10], QString(row[5] == row[6] ? "1" : "0"));
        }
    }

    void savedSampleHasExactlyTheSampleBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(StrategySample::suggestedFileName());
        QVERIFY(StrategySample::writeSampleCSV(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), StrategySample::sampleCSVText().toUtf8());
        file.close();

        // Over a longer file of the same name: replaced, not patched.
        QFile longer(path);
        // Fills the file with 4096 bytes first. If the writer did not cut it off, the old bytes
        // would remain behind the sample and the size would not be 313, which is the text's length
        // in bytes as well, since it is plain ASCII.
        QVERIFY(longer.open(QIODevice::WriteOnly));
        longer.write(QByteArray(4096, 'x'));
        longer.close();
        QVERIFY(StrategySample::writeSampleCSV(path));
        QCOMPARE(QFileInfo(path).size(), 313);

        // A folder that does not exist is an error with a message, and the writer must not create
        // the folder on the way, which the last check confirms.
        const Expected<void> missing = StrategySample::writeSampleCSV(dir.filePath(QStringLiteral("no/such/x.csv")));
        QVERIFY(!missing);
        QVERIFY(!missing.error().isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
    }

    void promptAsksForTheSameCSV()
    {
        const QString prompt = StrategySample::prompt();
        // The line breaks on both sides make sure that the header stands on a line of its own,
        // exactly as in the sample, and is not just part of a longer line.
        QVERIFY(prompt.contains(QLatin1Char('\n') + StrategySample::headerLine() + QLatin1Char('\n')));
        const QStringList sections{"1) Output format (MUST follow exactly):", "2) Header (names and order must match exactly):",
                                   "3) Types and domain:", "4) Street‑specific board rules:",
                                   "5) Card integrity rules:", "6) Reasonable numeric ranges (approximate):",
                                   "7) Class balance (overall target, ± a few percent):",
                                   "8) Hand diversity guidelines:", "9) Street realism:", "10) Validation:"};
        qsizetype at = 0;
        for (const QString &section : sections) {
            const qsizetype found = prompt.indexOf(QLatin1Char('\n') + section + QLatin1Char('\n'), at);
            // Each search starts where the last section was found, so the sections must come in
            // this order. A missing one gives -1, which is never greater than at, and fails with
            // the section's title.
            QVERIFY2(found > at, qPrintable(section));
            at = found;
        }
        QVERIFY(prompt.contains(QStringLiteral("500 data rows")));
        QVERIFY(prompt.contains(QStringLiteral("do NOT use wait")));
        QVERIFY(prompt.size() > 2000 && prompt.size() < 3200);
    }

    void linksAreHttpsAddressesFromSettings_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("downloads");
        QTest::addColumn<QString>("faq");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("model");
        QTest::newRow("configured") << "https://quorvel.example" << "https://models.quorvel.example"
                                    << "https://quorvel.example/faq" << "https://quorvel.example"
                                    << "https://models.quorvel.example/BoardCards_v1.onnx";
        QTest::newRow("trailing slashes and a path")
            << "https://quorvel.example/en/" << "https://cdn.quorvel.example/models//"
            << "https://quorvel.example/en/faq" << "https://quorvel.example/en"
            << "https://cdn.quorvel.example/models/BoardCards_v1.onnx";
        QTest::newRow("blanks around") << "  https://quorvel.example " << " https://m.example\t"
                                       << "https://quorvel.example/faq" << "https://quorvel.example"
                                       << "https://m.example/BoardCards_v1.onnx";
        // An address that is not accepted gives an empty link, not a guess. The rows from here on
        // cover no address, plain http, other schemes, a missing scheme, and an address with a
        // query or with a user and password.
        QTest::newRow("not configured") << "" << "" << "" << "" << "";
        QTest::newRow("plain http") << "http://quorvel.example" << "http://m.example" << "" << "" << "";
        QTest::newRow("other schemes") << "javascript:alert(1)" << "file:///etc" << "" << "" << "";
        QTest::newRow("no scheme") << "quorvel.example" << "m.example" << "" << "" << "";
        QTest::newRow("query or credentials") << "https://quorvel.example/?next=evil" << "https://u:p@m.example"
                                              << "" << "" << "";
    }

    void linksAreHttpsAddressesFromSettings()
    {
        QFETCH(QString, site);
        QFETCH(QString, downloads);
        QFETCH(QString, faq);
        QFETCH(QString, home);
        QFETCH(QString, model);
        const GuideLinks links(site, downloads);
        QCOMPARE(links.sitePage(QStringLiteral("/faq")).toString(), faq);
        QCOMPARE(links.website().toString(), home);
        QCOMPARE(links.download(QStringLiteral("BoardCards_v1.onnx")).toString(), model);
        // A file name that climbs out of the download folder gives no link, even in the rows where
        // the address itself is fine.
        QVERIFY(!links.download(QStringLiteral("../x.onnx")).isValid());

        // Builds the page with the links of this row in place of kEnvironment, to see that the
        // page shows the same results as GuideLinks and does not put addresses together itself.
        const GuidePage page = *GuidePages::detailPage(QStringLiteral("links_support"), ModelKind::playerAreas,
                                                       GuideEnvironment{links, QString()});
        const QStringList items = page[1].as<block::BulletList>()->items;
        // The page shows an address without its scheme, such as "quorvel.example/en/faq", and a
        // dash when there is none.
        const QString shown = faq.isEmpty() ? QStringLiteral("—") : QUrl(faq).host() + QUrl(faq).path();
        QCOMPARE(items.value(2), QStringLiteral("FAQ: ") + shown);
        const auto *buttons = page[2].as<block::SupportLinks>();
        QCOMPARE(buttons->faq.toString(), faq);
        QCOMPARE(buttons->website.toString(), home);
    }

    // Without a download address there is nothing to download: the pages say
    // so rather than show links that cannot open.
    void downloadsWithoutAnAddressSaySo()
    {
        // The site address is set and only the download address is empty, so a page that loses its
        // links here does so because of the missing downloads.
        const GuideEnvironment bare{GuideLinks(QStringLiteral("https://quorvel.example"), QString()), QString()};
        const GuidePage links = *GuidePages::detailPage(QStringLiteral("download_links"), ModelKind::playerAreas, bare);
        QCOMPARE(outline(links), (QStringList{"heading: Download links", "bullets: 1"}));
        // Entry 0 is the heading and entry 1 the single bullet, as the outline above has just
        // shown. The same sentence is then looked for, word for word, on the page of pretrained
        // models.
        const QString said = pageTexts(links).at(1);
        QVERIFY2(said.contains(QStringLiteral("no model download address")), qPrintable(said));
        const GuidePage pretrained =
            *GuidePages::detailPage(QStringLiteral("pretrained_models"), ModelKind::playerAreas, bare);
        QVERIFY(pageTexts(pretrained).contains(said));
        for (const QString &id : allTopicIDs()) {
            for (const QString &text : pageTexts(*GuidePages::detailPage(id, ModelKind::playerAreas, bare)))
                QVERIFY2(!text.contains(QStringLiteral("Dashboard")), qPrintable(id + QStringLiteral(": ") + text));
        }
    }

    void linksPageNamesTheSitePages()
    {
        const QStringList items = bulletsAfter(pageOf(QStringLiteral("links_support")), QStringLiteral("Links & Support"));
        QCOMPARE(items, (QStringList{"Terms of Service: quorvel.example/terms-and-conditions",
                                     "Privacy Policy: quorvel.example/privacy", "FAQ: quorvel.example/faq"}));
        const GuidePage downloads = pageOf(QStringLiteral("download_links"));
        // Block 4 is the last of the four links, after the heading at 0. The path /v1 of the
        // configured address has to stay in front of the file name.
        QCOMPARE(downloads[4].as<block::LinkRow>()->url.toString(),
                 QStringLiteral("https://models.quorvel.example/v1/PokerStrategy_v1.json"));
    }

    void recipesComeFromTheModelsDocument_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("code");
        // The heading asked for is "A detector", so text after it on the line, here "(X)", is
        // allowed. The blank line inside the block stays, while the fences and the last line break
        // are left out.
        QTest::newRow("code after the heading") << "# Doc\n### A detector (X)\ntext\n```python\nimport a\n\nb()\n```\n"
                                                << "import a\n\nb()";
        QTest::newRow("no such heading") << "### A classifier\n```\nx\n```\n" << "";
        // The search ends at the next heading. Otherwise a section without code would hand out the
        // block that belongs to the section after it.
        QTest::newRow("another heading comes first") << "### A detector\ntext\n### Other\n```\nx\n```\n" << "";
        // Without a closing fence there is no telling where the code ends, so nothing is returned,
        // not even the part read so far.
        QTest::newRow("unclosed block") << "### A detector\n```\nx\n" << "";
        QTest::newRow("heading text must start the line") << "text ### A detector\n```\nx\n```\n" << "";
    }

    void recipesComeFromTheModelsDocument()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, code);
        QCOMPARE(ModelRecipes::codeAfterHeading(markdown, QStringLiteral("A detector")), code);
    }

    // Ties the built-in recipes to docs/models.md: each one must occur there character for
    // character, so an edit to the document that the program does not pick up fails here.
    void builtInRecipesAreTheDocumentsOwn()
    {
        QFile document(QStringLiteral(QUORVEL_SOURCE_DIR "/docs/models.md"));
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QString markdown = QString::fromUtf8(document.readAll());
        const std::pair<ModelRecipes::Recipe, const char *> recipes[] = {
            {ModelRecipes::Recipe::detector, "quorvel-train detector "},
            {ModelRecipes::Recipe::cardClassifier, "quorvel-train classifier "},
            {ModelRecipes::Recipe::strategy, "quorvel-train strategy "},
        };
        for (const auto &[recipe, marker] : recipes) {
            const QString code = ModelRecipes::code(recipe);
            // Besides telling the recipes apart, this rules out an empty one, which the next check
            // would let through because any text contains the empty string.
            QVERIFY2(code.contains(QLatin1String(marker)), marker);
            QVERIFY(markdown.contains(code));
        }
    }
};

// Runs without a display, as the guide's content is tested here and not its widgets.
QTEST_GUILESS_MAIN(TestGuideContent)
#include "test_guide_content.moc"
