/*
 * Builds the guide's pages as lists of block values, without widgets. detailPage() matches a topic
 * id against a table and runs that topic's builder; the builders share headed(), step(), byModel()
 * and titledBulletSection() for recurring layouts. Text that depends on the selected model or the
 * environment is fixed when a page is built, so a change in either needs a new call. Nothing is
 * stored between calls. Topic ids, file names and key names are literals repeated across pages, so
 * a change to one has to be carried to the others by hand.
 */
#include "guide/GuidePages.h"

#include "guide/ModelRecipes.h"
#include "guide/StrategySample.h"
#include "guide/TrainingSettingsCard.h"

#include <functional>

namespace quorvel::guide::GuidePages {

namespace {

using block::BulletList;
using block::Heading;
using block::PageTitleRow;
using block::SectionHeader;

// Moves the blocks of more to the end of page in their order. The parameter is taken by value, so
// a temporary from another builder arrives without a copy, and a caller that passes a named page
// keeps its own.
void append(GuidePage &page, GuidePage more)
{
    // The loop variable hides the block namespace inside this loop. The moved-from blocks stay in
    // more and are destroyed with it, so they must not be read afterwards.
    for (GuideBlock &block : more)
        page.push_back(std::move(block));
}

// A heading and its bullet list.
void headed(GuidePage &page, const QString &heading, const QStringList &items)
{
    // Both blocks are added unconditionally, so an empty list would still leave its heading on the
    // page. The order of headed() calls in a builder is the order of the sections.
    page.emplace_back(Heading{heading});
    page.emplace_back(BulletList{items});
}

GuidePage quickStart()
{
    // The return braces form an initializer list in which each block struct converts to GuideBlock
    // through its template constructor. In BulletList the outer braces fill the struct and the
    // inner ones its string list. Neighbouring literals join into one item, so a piece continued
    // on the next line has to carry its own trailing space.
    return {Heading{QStringLiteral("Quick Start (2 minutes)")},
            BulletList{{
                QStringLiteral("Install on Linux and launch the app in your desktop session: X11 (Xorg) or "
                               "Wayland."),
                QStringLiteral("Screen capture: on X11 the app reads the screen directly and asks for no "
                               "permission; on Wayland the desktop portal asks once which display to share."),
                QStringLiteral("Open Session → set ROI (Table, Board, Player Areas) to match your poker client layout."),
                QStringLiteral("Press Space to start capture. You should see recognized names, stacks, bets, and cards."),
                QStringLiteral("Optionally connect ML models in Session → Models to improve accuracy."),
            }}};
}

// Takes no environment: the text covers X11 and Wayland side by side and does not test which one
// is running, so a reader sees the bullets for both.
GuidePage requirements()
{
    // Neither X11 nor the desktop portal has a screen-recording settings page
    // to open: the page has no "Open Screen Recording Settings" row.
    return {Heading{QStringLiteral("Requirements & Permissions")},
            BulletList{{
                QStringLiteral("Platform: Linux with an X11 (Xorg) or a Wayland desktop."),
                QStringLiteral("X11: no permission is needed — Quorvel reads the screen of the display it runs on "
                               "(the DISPLAY variable must name that display)."),
                QStringLiteral("Wayland: a desktop portal that offers screen casts (GNOME, KDE or wlroots desktops) "
                               "and PipeWire. The portal asks once per display which one to share and remembers "
                               "the answer; after a refusal it asks again when capture next starts. Without such a "
                               "portal Quorvel falls back to X11 and sees only XWayland windows."),
            }}};
}

// A card's targetID has to be an id in the table of detailPage(), which otherwise returns no page
// for it. The Annotator card uses core_visualizer, so the id cannot be derived from the title; if
// an id changes in one place, the other must follow.
GuidePage coreTabs()
{
    // The strings of a card are symbol, title, description and target, in that order. They share
    // one type, so swapped arguments still compile.
    return {
        SectionHeader{QStringLiteral("Core Tabs")},
        block::SectionCard{QStringLiteral("text.justify.left"), QStringLiteral("Session"),
                           QStringLiteral("Live screen capture with ROI overlay, recognition pipeline and optional ML "
                                          "models."),
                           QStringLiteral("core_session")},
        block::SectionCard{QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("Tracker"),
                           QStringLiteral("Log your sessions, analyze P/L, ROI and trends with filters and charts."),
                           QStringLiteral("core_tracker")},
        block::SectionCard{QStringLiteral("rectangle.and.pencil.and.ellipsis"), QStringLiteral("Annotator"),
                           QStringLiteral("Open a dataset and edit annotations: tokens, player cards, board cards, pot "
                                          "box, labels with previews and batch tools."),
                           QStringLiteral("core_visualizer")},
        block::SectionCard{QStringLiteral("arrow.2.squarepath"), QStringLiteral("Converter"),
                           QStringLiteral("Export Create ML JSON (player_zones.json, board_cards.json, cards.json) and "
                                          "build a Card Classifier dataset."),
                           QStringLiteral("core_converter")},
        block::SectionCard{QStringLiteral("square.stack.3d.down.right"), QStringLiteral("Combiner"),
                           QStringLiteral("Merge multiple datasets (Object Detection / Image Classification) into a "
                                          "single clean set."),
                           QStringLiteral("core_combiner")},
    };
}

// Two opening blocks and nine headed() calls of two blocks each give a page of 20 blocks, in the
// order of the calls.
GuidePage coreSession()
{
    // Rule‑based is written with a non-breaking hyphen, as are many compounds in these texts, so a
    // search or test that types a plain hyphen does not match it.
    GuidePage page{PageTitleRow{QStringLiteral("Session")},
                   BulletList{{
                       QStringLiteral("Live preview with ROI overlay and recognized table state."),
                       QStringLiteral("Inspector on the right controls capture, layout, models, dataset options, "
                                      "performance and live export."),
                       QStringLiteral("Hero recommendation: shows action from the active engine (Rule‑based or ML "
                                      "Strategy if connected)."),
                   }}};
    // ROI means a region of the screen on this page, while coreTracker() uses the same letters for
    // Net divided by Invested. Keep the two apart when moving text between the pages.
    headed(page, QStringLiteral("Main sections (center)"),
           {
               QStringLiteral("Recommendation (Hero): action/confidence/reason from the active engine."),
               QStringLiteral("Board: community cards and pot preview."),
               QStringLiteral("Players: tiles for each seat with name/stack/bet/cards; click a label to select the "
                              "corresponding ROI for editing."),
               QStringLiteral("Preview: live screen image with ROI overlay; shows the area currently edited."),
               QStringLiteral("Log: rolling log of recognition events."),
               QStringLiteral("ROI Settings: player count and normalized ROI rectangles (Table, Board, Player Areas)."),
           });
    headed(page, QStringLiteral("Inspector → Capture"),
           {
               QStringLiteral("Play/Stop capture; choose the display and refresh the list (Ctrl+R)."),
               QStringLiteral("Advanced: FPS and target width sliders; changes apply on the next start."),
           });
    headed(page, QStringLiteral("Inspector → Layout"),
           {
               QStringLiteral("Players count selector and ROI Presets management."),
               QStringLiteral("Auto Layout: propose a layout from the current preview (beta)."),
               QStringLiteral("Save/Load presets; presets are listed in a popover and can be refreshed."),
           });
    // The heading states the number of slots as text, so an added slot changes both it and the
    // list. The file names tie detectors to exports: player_zones.json goes with player areas and
    // board_cards.json with the board, the same pairing that convertCreateML() and
    // combineDatasets() choose by model kind. For the classifier, 13 ranks times 4 suits give 52
    // labels, and back makes 53.
    headed(page, QStringLiteral("Inspector → Models (4 slots)"),
           {
               QStringLiteral("Player Areas Detector — detects name/stack/bet/c1/c2 inside each player area (export "
                              "file: player_zones.json)."),
               QStringLiteral("Board Cards Detector — detects board1…board5 and pot on the board (export file: "
                              "board_cards.json)."),
               QStringLiteral("Card Classifier — classifies card crops into 52 ranks+suits and “back”."),
               QStringLiteral("Strategy (Tabular) — optional ML strategy that recommends hero action."),
               QStringLiteral("Each slot shows file name, first labels and validity indicator "
                              "(Valid/Partial/Invalid/Unknown)."),
           });
    // The interval of 1 to 300 seconds is plain text and not read from the setting, so a changed
    // limit has to be edited here as well.
    headed(page, QStringLiteral("Inspector → Dataset"),
           {
               QStringLiteral("Capture (camera icon) — manual snapshot PNG + manifest."),
               QStringLiteral("Auto — periodic capture every N seconds (1–300)."),
               QStringLiteral("Dataset uses ML models — manifests are populated by the selected models (otherwise "
                              "heuristics are used)."),
               QStringLiteral("Save card crops — store PNG crops (Players/Board) and write their hashes/paths/suggested "
                              "labels for training."),
           });
    // The signs tell which way a limit works: raising a ≥ limit lets fewer matches through,
    // raising the ≤ distance lets more through. IoU is the shared area over the joint area, so two
    // boxes of 100 units that share 50 reach 50 / 150, about 0.33, and miss a limit of 0.5.
    headed(page, QStringLiteral("Text Zones Matching and ML Thresholds"),
           {
               QStringLiteral("Text Zones Matching: IoU ≥ and Center max dist ≤ — control matching OCR tokens to "
                              "detected text zones."),
               QStringLiteral("ML Thresholds: Player det ≥, Board det ≥, Pot det ≥, Text zones det ≥, Classifier ≥, "
                              "Back ≥ — filter low‑confidence detections/classifications."),
           });
    // The Space and arrow-key rules are repeated in shortcuts(), so a changed key has to be edited
    // in both places.
    headed(page, QStringLiteral("Keyboard & ROI editing"),
           {
               QStringLiteral("Space — start/stop capture."),
               QStringLiteral("ROI overlay: arrows — move; Alt+arrows (or Ctrl+arrows) — resize; Shift — fine step."),
               QStringLiteral("Click a tile element (e.g., name/stack/bet) to jump to its ROI for precise adjustments."),
           });
    // The period is the time between two requests: 1 second means 60 requests a minute, 60 seconds
    // means one.
    headed(page, QStringLiteral("Live Export"),
           {
               QStringLiteral("Enable in Inspector → Live Export."),
               QStringLiteral("Sends JSON via HTTP POST every 1–60 seconds: players (name/stack/bet/cards), community "
                              "cards, pot, blinds, timestamp."),
               QStringLiteral("Cards with status “back” are excluded from community but available in rawCommunity."),
           });
    headed(page, QStringLiteral("Tips"),
           {
               QStringLiteral("Start in heuristic mode (no models) to verify ROI and text parsing, then connect models "
                              "one by one."),
               QStringLiteral("Keep the poker client UI stable (zoom, theme) for best results."),
               QStringLiteral("Turn on Auto‑capture to build datasets while you play; use Save card crops for "
                              "classifier training."),
           });
    return page;
}

// Follows the shape of coreSession(): a title row, an introduction, then pairs of heading and
// list. Five headed() calls after the two opening blocks give 12 blocks.
GuidePage coreTracker()
{
    GuidePage page{PageTitleRow{QStringLiteral("Tracker")},
                   BulletList{{QStringLiteral("Purpose: keep a structured log of your sessions and analyze "
                                              "performance.")}}};
    headed(page, QStringLiteral("Sessions list and filters"),
           {
               QStringLiteral("Filters in the header: Period (All, YTD, Last 90d, Last 30d), Type "
                              "(all/cash/tournament), Model text filter."),
               QStringLiteral("Reset filters: click the X button next to the Model field."),
               QStringLiteral("Add a session: toolbar “Add session” or Ctrl+N; edit by double‑click on a row or from "
                              "its context menu; delete with the Delete button."),
           });
    headed(page, QStringLiteral("Session fields"),
           {
               QStringLiteral("Date and Type (cash or tournament)."),
               QStringLiteral("Money: Invested and Cash out; Net is computed automatically."),
               QStringLiteral("Tournament‑only: Place, Entrants, Prize places; ITM indicator is derived from these "
                              "values."),
               QStringLiteral("Model name (optional) and Notes."),
           });
    // With 200 invested and 250 cashed out, Net is 50 and ROI is 50 / 200, or 25%. ITM% is stated
    // for tournaments, the type that has the place fields it is derived from.
    headed(page, QStringLiteral("Summary"),
           {QStringLiteral("Top tiles show: Total Profit, Total Invested, ROI (Net/Invested), ITM% for tournaments.")});
    // The win rate follows two rules: tournaments go by ITM% and other types by a positive Net, so
    // a cash session that ends at exactly 0 is not a win.
    headed(page, QStringLiteral("Charts"),
           {
               QStringLiteral("Bankroll over time — cumulative Net by date."),
               QStringLiteral("Profit by model — bar chart grouped by the “Model” field."),
               QStringLiteral("Win rate by month — for tournaments uses ITM%; for other types counts Net>0 as a win."),
               QStringLiteral("ROI by model — Net/Invested per model."),
               QStringLiteral("Buy‑in distribution — histogram of Invested buckets."),
               QStringLiteral("Sessions per month — volume of sessions across months."),
           });
    headed(page, QStringLiteral("Tips"),
           {
               QStringLiteral("Use the Model field to compare setups (e.g., heuristic vs custom ML)."),
               QStringLiteral("Keep tournament fields consistent (Place/Entrants/Prize places) to get correct ITM and "
                              "win‑rate charts."),
               QStringLiteral("Use YTD/Last 90d filters to smooth out outliers and focus on recent performance."),
           });
    return page;
}

// Reached through the topic id core_visualizer, although the page and its builder say Annotator.
// The batch tools and the labels by hash are described again in annotate(), so a renamed tool has
// to be changed in both.
GuidePage coreAnnotator()
{
    return {PageTitleRow{QStringLiteral("Annotator")},
            BulletList{{
                QStringLiteral("Open a dataset folder and navigate manifest_*.json with Alt+↑ / Alt+↓ (or Ctrl+↑ / Ctrl+↓)."),
                QStringLiteral("Three edit layers: Tokens (OCR boxes), Player Cards (C1/C2), Board Cards (B1…B5) + Pot "
                               "box."),
                QStringLiteral("Edit boxes on top of player_*.png and board_*.png: drag, resize (Alt+arrows), fine step "
                               "with Shift."),
                QStringLiteral("Card labels: preview crops (players/board), set labels (Ah, Ks, …, back) and see "
                               "conflicts by hash."),
                QStringLiteral("Copy Suggested → Label: fill empty labels from classifier suggestions captured in "
                               "Session."),
                QStringLiteral("Batch tools: apply current player’s tokens/cards to all manifests (IoU/Center "
                               "thresholds), apply board cards to all, copy potRect to all."),
                QStringLiteral("Labels Batch by hash: propagate consistent labels across the dataset (Players and "
                               "Board), with Preview/Overwrite options."),
                QStringLiteral("Unsaved changes indicator and Save; Refresh Conflicts rebuilds the hash index for "
                               "conflict detection."),
            }}};
}

GuidePage coreConverter()
{
    // BulletList holds a flat list without nesting, so the sub-points here are ordinary items that
    // carry a bullet character in their own text. They depend on the item before them and have to
    // move together with it.
    GuidePage page{PageTitleRow{QStringLiteral("Converter")},
                   BulletList{{
                       QStringLiteral("Export Create ML Object Detection JSON:"),
                       QStringLiteral("• player_zones.json — elements inside each player area (name/stack/bet/c1/c2)."),
                       QStringLiteral("• board_cards.json — board1…board5 and pot."),
                       QStringLiteral("• cards.json — generic card boxes on player_* images."),
                       QStringLiteral("Build a Card Classifier dataset with Training/Validation split, min crop size, "
                                      "and de‑duplication by hash."),
                       QStringLiteral("Rebuild crops from source images if saved crops are missing."),
                   }}};
    // The crop item takes its two paths from playerCropsPath() and boardCropsPath(), so the layout
    // is spelled out once in this code. The two-argument arg() fills both places in one pass,
    // whereas chained calls would search the text already inserted for further places.
    headed(page, QStringLiteral("Expected folders (examples)"),
           {
               QStringLiteral("Input dataset folder contains:"),
               QStringLiteral("• manifest_*.json, player<n>_*.png, board_*.png"),
               QStringLiteral("• optional crops: %1, %2").arg(playerCropsPath(), boardCropsPath()),
               QStringLiteral("Output (written next to manifests):"),
               QStringLiteral("• annotations/player_zones.json"),
               QStringLiteral("• annotations/board_cards.json"),
               QStringLiteral("• annotations/cards.json"),
               QStringLiteral("• Card Classifier dataset: <CardsDataset>/Training/<Label>/*.png and "
                              "Validation/<Label>/*.png"),
           });
    return page;
}

GuidePage coreCombiner()
{
    GuidePage page{PageTitleRow{QStringLiteral("Combiner")},
                   BulletList{{
                       QStringLiteral("Advanced tools to merge datasets/exports and keep labels consistent."),
                       QStringLiteral("Supports Create ML Object Detection (player_zones.json, board_cards.json) and "
                                      "Image Classification (Training/Validation/<Label>/*.png)."),
                   }}};
    // Unlike the Converter's output, which lies next to the manifests, merged images go into the
    // merged folder itself and the JSON into its annotations folder. The words in angle brackets
    // are placeholders for the reader and are shown as they stand; arg() does not fill them.
    headed(page, QStringLiteral("Expected folders (examples)"),
           {
               QStringLiteral("Object Detection merge:"),
               QStringLiteral("• Input A/B: images (player_*.png or board_*.png) + annotations/player_zones.json or "
                              "board_cards.json"),
               QStringLiteral("• Output: the images in <Merged> itself + <Merged>/annotations/<same-file>.json"),
               QStringLiteral("Card Classifier merge:"),
               QStringLiteral("• Input A/B: Training/<Label>/*.png and optionally Validation/<Label>/*.png"),
               QStringLiteral("• Output: <Merged>/Training and Validation with optional de‑duplication by content "
                              "hash"),
           });
    return page;
}

// Used by pretrainedModels() and modelsSlots(), so the formats named on the combined Models page
// cannot drift apart. troubleshooting() spells the formats out itself and has to be edited
// separately.
QString supportedFormats()
{
    return QStringLiteral(".onnx (detectors, classifier) and XGBoost .json or .ubj (strategy)");
}

// What the download links offer, or why there are none.
QString downloadsText(const GuideEnvironment &environment)
{
    // hasDownloads() is true when the configured host passed the https checks in GuideLinks. A
    // malformed or non-https setting therefore reads the same as a missing one, and the text says
    // that no address is configured.
    if (environment.links.hasDownloads())
        return QStringLiteral("We provide ready‑to‑use models that you can download with the links below and connect "
                              "in the app (Session → Models).");
    return QStringLiteral("This build has no model download address configured, so it offers no ready‑to‑use "
                          "models: train your own (Create Custom Model) and connect it in Session → Models.");
}

GuidePage pretrainedModels(const GuideEnvironment &environment)
{
    // In the second item %1 takes the formats and %2 the folder, the reverse of modelsSlots(), so
    // the argument order differs as well. With ~/.local/share/Quorvel_Models as the folder, the
    // item names that path followed by the slot placeholder. Both places are filled in one pass,
    // so a percent sign in the folder name is not taken for another place.
    return {SectionHeader{QStringLiteral("Pretrained Models (Ready to Use)")},
            BulletList{{
                downloadsText(environment),
                QStringLiteral("Supported formats: %1. Models are stored in %2/<Slot>/.")
                    .arg(supportedFormats(), environment.modelsFolder),
            }}};
}

// Returns one of two shapes: the heading with a one-item list that tells why there are no
// downloads, or the heading with four link rows. downloadsText() tests the same condition, so its
// second text is the one used here.
GuidePage downloadLinks(const GuideEnvironment &environment)
{
    const GuideLinks &links = environment.links;
    // Leaving here keeps link rows with invalid addresses off the page. On the combined Models
    // page the explanation then stands twice, once in the pretrained section and once under this
    // heading.
    if (!links.hasDownloads())
        return {Heading{QStringLiteral("Download links")}, BulletList{{downloadsText(environment)}}};
    // The file name is added to the base path of the host: a base path of /models turns
    // PlayerAreas_v1.onnx into /models/PlayerAreas_v1.onnx. download() rejects names with a slash
    // or a leading dot, so a file moved to a subfolder would give its row an invalid address.
    return {
        Heading{QStringLiteral("Download links")},
        block::LinkRow{QStringLiteral("Board Cards Detector v1 (.onnx)"), links.download(QStringLiteral("BoardCards_v1.onnx"))},
        block::LinkRow{QStringLiteral("Card Classifier v1 (.onnx)"), links.download(QStringLiteral("CardClassifier_v1.onnx"))},
        block::LinkRow{QStringLiteral("Player Areas Detector v1 (.onnx)"), links.download(QStringLiteral("PlayerAreas_v1.onnx"))},
        block::LinkRow{QStringLiteral("Poker Strategy (Tabular) v1 (XGBoost .json)"),
                       links.download(QStringLiteral("PokerStrategy_v1.json"))},
    };
}

GuidePage modelsSlots(const GuideEnvironment &environment)
{
    // The list covers the two detectors and the classifier; the strategy model has its own page in
    // strategyModelPage() and a line in the slot list of coreSession().
    return titledBulletSection(
        QStringLiteral("Models & Slots"),
        {
            QStringLiteral("Player Areas Detector — detects name/stack/bet/c1/c2 inside each player area."),
            QStringLiteral("Board Cards Detector — detects board1…board5 and pot on the board."),
            QStringLiteral("Card Classifier — classifies card crops into 52 ranks+suits and “back”."),
            QStringLiteral("Validation in UI: models show Valid/Partial/Invalid/Unknown status with first labels "
                           "preview."),
            QStringLiteral("Models are stored in %1/<Slot>/; supports %2.").arg(environment.modelsFolder, supportedFormats()),
        });
}

// Joins three topics that are also pages of their own. Calling the same builders keeps the joined
// page and the single ones alike. Without a download host it holds 1 + 2 + 2 + 2 = 7 blocks, and
// with one 1 + 2 + 5 + 2 = 10.
GuidePage modelsOverview(const GuideEnvironment &environment)
{
    GuidePage page{SectionHeader{QStringLiteral("Models")}};
    // The builder returns a whole page, which a braced list could not flatten into this one, hence
    // append().
    append(page, pretrainedModels(environment));
    append(page, downloadLinks(environment));
    append(page, modelsSlots(environment));
    return page;
}

// Carries the picker although its own text does not depend on the selected kind. The kind reaches
// the numbered step pages through detailPage() and decides what they say.
GuidePage createCustomModel()
{
    return {SectionHeader{QStringLiteral("Create Custom Model")}, block::ModelPicker{},
            BulletList{{
                QStringLiteral("Follow the steps below to build and train your own model with quorvel-train "
                               "(detectors and classifier → ONNX, strategy → XGBoost), as docs/models.md shows."),
                QStringLiteral("Use the model selector above to see model‑specific instructions where applicable."),
            }}};
}

// A step page: its header, the model picker and its bullet list.
GuidePage step(const QString &title, const QStringList &items)
{
    // A step page is three blocks, with the picker between header and list. trainModel() writes
    // the same opening itself because it ends in a column of settings and not in a list.
    return {SectionHeader{title}, block::ModelPicker{}, BulletList{items}};
}

// Picks one of three wordings by model kind. The arguments have to stay in the order player areas,
// board cards, classifier: they share one type, so a swap would compile and show the wrong advice.
QString byModel(ModelKind kind, const QString &playerAreas, const QString &boardCards, const QString &cardClassifier)
{
    // With no default case, a compiler that checks switches over enums can report a kind that has
    // no branch.
    switch (kind) {
    case ModelKind::playerAreas:
        return playerAreas;
    case ModelKind::boardCards:
        return boardCards;
    case ModelKind::cardClassifier:
        return cardClassifier;
    }
    // Reached by a kind without a case above. The step builders put the result into their lists
    // without testing it, so an empty string becomes an empty item. A new kind that uses these
    // pages needs its own case and text.
    return QString();
}

GuidePage buildDataset(ModelKind kind)
{
    // The kind changes the third item alone. For cardClassifier it is the advice to save card
    // crops, the material that convertCreateML() then describes as a classification dataset.
    return step(QStringLiteral("1) Record Dataset (Session → Inspector)"),
                {
                    QStringLiteral("Open Session and set ROI to match your table layout (Table, Board, Player Areas)."),
                    QStringLiteral("Enable Auto‑capture or make manual snapshots. Each snapshot contains a PNG and a "
                                   "manifest with detected state."),
                    byModel(kind,
                            QStringLiteral("Ensure Player Areas are visible and well aligned. Names/stacks/bets/cards "
                                           "should be readable."),
                            QStringLiteral("Ensure the board and pot area are visible in the Table ROI."),
                            QStringLiteral("Enable “Save card crops” in Dataset options to record cropped cards with "
                                           "suggested labels.")),
                });
}

GuidePage annotate(ModelKind kind)
{
    // One of the seven items depends on the kind, the third; the other six also describe tools
    // that the chosen model may not need.
    return step(QStringLiteral("2) Annotate / Correct (Annotator)"),
                {
                    QStringLiteral("Open your dataset folder in Annotator and use the manifest picker to navigate. "
                                   "Hotkeys: Alt+↑ / Alt+↓ (or Ctrl+↑ / Ctrl+↓) to go prev/next; Esc to deselect."),
                    QStringLiteral("Edit layers: Tokens (OCR boxes), Player Cards (C1/C2), Board Cards (B1…B5) and Pot "
                                   "box."),
                    byModel(kind,
                            QStringLiteral("Adjust tokens boxes and assign roles (name/stack/bet) by selecting the "
                                           "corresponding token; fine‑tune player card boxes (C1/C2)."),
                            QStringLiteral("Adjust board card boxes (B1…B5) and the Pot box (potRect)."),
                            QStringLiteral("Use the right panel to preview crops and set labels (Ah, Ks, …, back).")),
                    QStringLiteral("Copy Suggested → Label fills empty labels from classifier suggestions captured "
                                   "during Session."),
                    QStringLiteral("Batch tools: apply current player’s tokens/cards to all manifests (IoU/Center "
                                   "thresholds), apply board cards to all, copy potRect to all."),
                    QStringLiteral("Labels Batch by hash: propagate consistent labels across the dataset for Players "
                                   "and Board; supports Preview‑only and Overwrite filled labels."),
                    QStringLiteral("Save your changes and click “Refresh Conflicts” to rebuild the hash index and "
                                   "highlight conflicts."),
                });
}

GuidePage convertCreateML(ModelKind kind)
{
    // The kind decides the first item and with it the export: player_zones.json for player areas,
    // board_cards.json for the board, and a dataset of crops for the classifier. combineDatasets()
    // names the same two files, so the choice carries over to the next step and the names have to
    // agree.
    return step(QStringLiteral("3) Convert to Create ML (Converter)"),
                {
                    byModel(kind,
                            QStringLiteral("Export Create ML Object Detection JSON for player area elements (file: "
                                           "player_zones.json)."),
                            QStringLiteral("Export Create ML Object Detection JSON for board cards and pot (file: "
                                           "board_cards.json)."),
                            QStringLiteral("Build a classification dataset of card crops with Train/Validation split "
                                           "and min crop size.")),
                    QStringLiteral("Use de‑duplication by hash to reduce duplicates."),
                    QStringLiteral("Rebuild crops from source images if saved crops are missing."),
                });
}

GuidePage combineDatasets(ModelKind kind)
{
    // The step numbers are typed into the titles, from 1) in buildDataset() to 5) in trainModel().
    // A step added in between means renumbering the titles after it.
    return step(QStringLiteral("4) Combine Datasets (Combiner)"),
                {
                    QStringLiteral("Open Combiner to merge multiple datasets after conversion."),
                    byModel(kind,
                            QStringLiteral("Merge object detection datasets from different sessions/sites while "
                                           "keeping labels consistent (file: player_zones.json)."),
                            QStringLiteral("Merge detection datasets for board cards/pot across sources (file: "
                                           "board_cards.json)."),
                            QStringLiteral("Merge classification datasets of card crops from different sessions; "
                                           "ensure class names are consistent.")),
                });
}

GuidePage trainModel(ModelKind kind)
{
    // The settings sit inside one Column, so the page has three top-level blocks however many
    // settings there are. Code that inspects a page has to look into the Column to find them. The
    // 10 is the spacing between them, in place of the page's own.
    return {SectionHeader{QStringLiteral("5) Train the Model (quorvel-train → ONNX, docs/models.md)")}, block::ModelPicker{},
            block::Column{10, trainingSettingsCard(kind)}};
}

GuidePage troubleshooting()
{
    // Status words and messages are quoted as literals, with no link to the code that shows them,
    // so a reworded message has to be reworded here too. The base set of five labels is the one
    // strategyModelPage() recommends starting with.
    return titledBulletSection(
        QStringLiteral("Troubleshooting"),
        {
            QStringLiteral("No preview / black screen: on X11, start the app in your X11 session (DISPLAY set); on "
                           "Wayland, allow the portal's share dialog (after a refusal it asks again when capture "
                           "next starts) and check that the desktop portal and PipeWire run."),
            QStringLiteral("Strategy shows Invalid: your model includes unknown labels or lacks the base set "
                           "(fold/check/call/bet/raise)."),
            QStringLiteral("Recommendation always Wait: hero cards are hidden or ML prediction failed → falls back to "
                           "Rule‑based."),
            QStringLiteral("Export doesn’t send: check URL/SSL/internet and ensure Live capture is running."),
            QStringLiteral("“Failed to install model: …” or a slot that says its model was not loaded: the file is "
                           "not one the slot runs (ONNX for the detectors and the classifier, XGBoost .json or .ubj "
                           "for the strategy; see docs/models.md) or its last load did not finish. Install it again "
                           "or choose another model."),
        });
}

GuidePage shortcuts()
{
    // Alt with the up and down arrows has two meanings, set apart by the prefix of the item: it
    // changes the manifest in the Annotator and resizes a region in the ROI overlay. The prefixes
    // therefore have to stay. The keys also appear in coreSession(), coreAnnotator() and
    // annotate().
    return titledBulletSection(QStringLiteral("Keyboard Shortcuts"),
                               {
                                   QStringLiteral("Session: Space — start/stop screen capture."),
                                   QStringLiteral("Annotator: Alt+↑ / Alt+↓ (or Ctrl+↑ / Ctrl+↓) — previous/next manifest; Esc — deselect."),
                                   QStringLiteral("ROI overlay: arrows — move; Alt+arrows (or Ctrl+arrows) — resize; "
                                                  "Shift — fine step."),
                               });
}

GuidePage privacy()
{
    // These items are promises about what the application does with data. A change to what Live
    // Export sends has to be matched here and in coreSession(), which lists the fields of the
    // JSON.
    return titledBulletSection(
        QStringLiteral("Privacy & Security"),
        {
            QStringLiteral("We process screen content locally to recognize the table state."),
            QStringLiteral("Live Export sends only the structured table JSON to your endpoint when enabled."),
            QStringLiteral("You can delete datasets and models at any time from their folders."),
        });
}

GuidePage linksSupport(const GuideEnvironment &environment)
{
    const GuideLinks &links = environment.links;
    // An unset site shows in two ways: a bullet keeps its label and gets a dash from
    // shownAddress(), while SupportLinks receives invalid addresses. With a site set, the FAQ
    // bullet gives the host and /faq without the scheme, and the same /faq path goes to the link
    // block.
    return {SectionHeader{QStringLiteral("Links & Support")},
            BulletList{{
                QStringLiteral("Terms of Service: ") +
                    GuideLinks::shownAddress(links.sitePage(QStringLiteral("/terms-and-conditions"))),
                QStringLiteral("Privacy Policy: ") + GuideLinks::shownAddress(links.sitePage(QStringLiteral("/privacy"))),
                QStringLiteral("FAQ: ") + GuideLinks::shownAddress(links.sitePage(QStringLiteral("/faq"))),
            }},
            block::SupportLinks{links.sitePage(QStringLiteral("/faq")), links.website()}};
}

} // namespace

// Stands outside the anonymous namespace, as do the crop paths, strategyModelPage() and
// detailPage(), so other source files can call it. It suits topics with neither picker nor
// sub-headings. Builders further up call it too and rely on its earlier declaration.
GuidePage titledBulletSection(const QString &title, const QStringList &items)
{
    return {SectionHeader{title}, BulletList{items}};
}

// A pattern to show, not a path to open: the words in angle brackets are placeholders. A file
// named player3_c2.png fits it with n = 3 and k = 2.
QString playerCropsPath()
{
    return QStringLiteral("CardsCrops/Players/<stamp>/player<n>_c<k>.png");
}

// The counterpart for community cards, with b before the number where the player pattern has c. A
// file named board_b4.png fits it with k = 4.
QString boardCropsPath()
{
    return QStringLiteral("CardsCrops/Board/<stamp>/board_b<k>.png");
}

// Takes no arguments: the page names one tool and one recipe, so neither the picked model kind nor
// the environment plays a part. The order follows the reader's work, from template, labels and
// columns to sample, preparation, training settings and prompt.
GuidePage strategyModelPage()
{
    GuidePage page{SectionHeader{QStringLiteral("Create Strategy Model")},
                   BulletList{{
                       QStringLiteral("This model is built outside the app with quorvel-train strategy (XGBoost "
                                      "multi-class classification), as docs/models.md shows."),
                       QStringLiteral("Each row in your CSV describes a table state with hero cards visible and the "
                                      "target action you want the model to learn."),
                   }}};
    headed(page, QStringLiteral("Template"),
           {QStringLiteral("Run “quorvel-train strategy” on this CSV (docs/models.md).")});
    // The false turns wrapping off, since the recipe is code whose lines have to keep their form.
    // The prompt at the end of the page is prose and leaves wrapLines at its default of true.
    page.emplace_back(block::CopyBox{ModelRecipes::code(ModelRecipes::Recipe::strategy), false});
    // Seven labels are allowed when all-in and its two other spellings count as one; the suggested
    // start uses five of them and leaves out all-in and wait.
    headed(page, QStringLiteral("Target and labels"),
           {
               QStringLiteral("Target column name: action."),
               QStringLiteral("Allowed labels: fold, check, call, bet, raise, all-in (also accepted: allin / all_in), "
                              "wait."),
               QStringLiteral("We recommend starting with fold/check/call/bet/raise and adding all-in only for clear "
                              "shove spots."),
           });
    // The items name 20 feature columns: ten from street to is_pair, five board ranks and five
    // board suits; the action target comes on top. A pot of 15 with a big blind of 2 gives pot_bb
    // 7.5. The ace of spades with the ace of hearts gives is_pair 1 and is_suited 0. On the flop,
    // the rank and suit columns of b4 and b5 hold empty strings.
    headed(page, QStringLiteral("Feature schema (columns and types)"),
           {
               QStringLiteral("street (String): preflop | flop | turn | river"),
               QStringLiteral("players_active (Int): number of active players at the table (≥2)"),
               QStringLiteral("pot_bb (Double): pot size in Big Blinds (pot / BB)"),
               QStringLiteral("eff_stack_bb (Double): hero’s effective stack in BB"),
               QStringLiteral("rank1, rank2 (String): A,K,Q,J,T,9…2"),
               QStringLiteral("suit1, suit2 (String): s,h,d,c (lowercase)"),
               QStringLiteral("is_suited (Int): 1 if suits match, else 0"),
               QStringLiteral("is_pair (Int): 1 if ranks match, else 0"),
               QStringLiteral("b1_rank…b5_rank (String): board ranks (\"\" if absent)"),
               QStringLiteral("b1_suit…b5_suit (String): board suits (\"\" if absent)"),
           });
    page.emplace_back(Heading{QStringLiteral("CSV example (preview)")});
    // Header and rows come from StrategySample, as does the prompt further down. The column names
    // in the schema above are separate literals, so a renamed column has to be changed there as
    // well.
    page.emplace_back(block::CSVPreview{StrategySample::header(), StrategySample::rows()});
    // CSVButtons holds no data, so the text that is copied or saved has to come from the code that
    // turns this block into a widget.
    page.emplace_back(block::CSVButtons{});
    // The empty-string rule matters most before the flop, where all ten board columns of a row
    // have no card to name.
    headed(page, QStringLiteral("Data preparation tips"),
           {
               QStringLiteral("Keep only rows where hero cards are visible; rows without hero cards are noise for "
                              "training."),
               QStringLiteral("Normalize money to BB before writing CSV (pot_bb, eff_stack_bb)."),
               QStringLiteral("Use empty string \"\" for missing board cards to keep string column types consistent."),
               QStringLiteral("Balance classes (downsample frequent actions or upweight rare ones) to avoid bias."),
               QStringLiteral("Stratify your train/validation split by action and street."),
               QStringLiteral("Audit contradictory rows (same features → different actions) — resolve or drop."),
               QStringLiteral("Optionally add higher-level context columns (position, open or 3‑bet pot flags) when "
                              "you can compute them — the model then needs them at inference time too."),
           });
    // The 200 rounds and the 20% are literals, not values read from quorvel-train, so a changed
    // default has to be edited here. Holding out is described per action: 20% of 50 fold rows is
    // 10 and 20% of 5 all-in rows is 1, so a rare action still reaches validation.
    headed(page, QStringLiteral("Training settings"),
           {
               QStringLiteral("Objective: multi:softprob (one probability per class); --iterations sets the "
                              "boosting rounds (default 200)."),
               QStringLiteral("Validation: quorvel-train holds out 20% of each action’s rows."),
               QStringLiteral("Metrics: track Accuracy and F1 per class; inspect confusion matrix for leaks/imbalance."),
               QStringLiteral("Save as .json or .ubj with the booster’s feature names and “classLabels” set "
                              "(quorvel-train does both)."),
           });
    page.emplace_back(Heading{QStringLiteral("One‑shot prompt to generate a starter dataset (AI)")});
    page.emplace_back(block::CopyBox{StrategySample::prompt()});
    return page;
}

// Returns the freshly built page of a topic, or nullopt for an id outside the table, an empty one
// included. The comparison is exact and case-sensitive. selectedModel reaches the five numbered
// step pages, and environment reaches the four model pages and the support page; the other
// builders take neither.
std::optional<GuidePage> detailPage(const QString &topicID, ModelKind selectedModel,
                                    const GuideEnvironment &environment)
{
    using Builder = std::function<GuidePage()>;
    // The lambdas capture environment and selectedModel by reference, which is valid because the
    // table lives no longer than this call. Made static, it would leave later calls with dangling
    // references. Builder is a std::function, so plain functions and capturing lambdas can stand
    // side by side. A new topic needs an entry here, under the id that navigation passes in.
    const std::pair<const char16_t *, Builder> pages[] = {
        {u"quick_start", quickStart},
        {u"requirements", requirements},
        {u"core_tabs", coreTabs},
        {u"core_session", coreSession},
        {u"core_tracker", coreTracker},
        {u"core_visualizer", coreAnnotator},
        {u"core_converter", coreConverter},
        {u"core_combiner", coreCombiner},
        {u"models", [&] { return modelsOverview(environment); }},
        {u"pretrained_models", [&] { return pretrainedModels(environment); }},
        {u"download_links", [&] { return downloadLinks(environment); }},
        {u"models_slots", [&] { return modelsSlots(environment); }},
        {u"create_custom_model", createCustomModel},
        {u"build_dataset", [&] { return buildDataset(selectedModel); }},
        {u"annotate", [&] { return annotate(selectedModel); }},
        {u"convert_createml", [&] { return convertCreateML(selectedModel); }},
        {u"combine_datasets", [&] { return combineDatasets(selectedModel); }},
        {u"train_createml", [&] { return trainModel(selectedModel); }},
        {u"strategy_tabular_external", strategyModelPage},
        {u"troubleshooting", troubleshooting},
        {u"shortcuts", shortcuts},
        {u"privacy", privacy},
        {u"links_support", [&] { return linksSupport(environment); }},
    };
    // The search runs in table order and stops at the first match, so of two equal ids the later
    // one would never be reached. The entries hold builders and not finished pages, so a call
    // builds one page at most instead of 23.
    for (const auto &[id, build] : pages) {
        // No length is passed, so fromUtf16() reads up to the terminating zero of the literal.
        if (topicID == QString::fromUtf16(id))
            return build();
    }
    // nullopt tells the caller that the topic has no page at all, which an empty GuidePage could
    // not express.
    return std::nullopt;
}

} // namespace quorvel::guide::GuidePages
