// The Annotator's controller without widgets: its state and rules, and the
// dataset folder work (listing, navigation, load, save, revert) on folders made
// at test time.
#include "AnnotatorFixtures.h"

#include "annotator/VisualizerViewModel.h"
#include "support/NestedJson.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

namespace {

// Runs the event loop until the background file work has ended, so results posted back to the view
// model have been applied when it returns. On a timeout the check fails, but the macro leaves only
// this helper: the calling test still goes on to its next line.
void settle(const VisualizerViewModel &vm)
{
    // Ten seconds, twice the usual wait of the QTRY macros, leaves room for slow runs with large
    // manifests.
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isFileWorkPending(), 10000);
}

// Gives the bare name, so a comparison does not depend on where the temporary folder lies. No path
// gives an empty string, which matches no manifest name.
QString fileName(const std::optional<QString> &path) { return path ? QFileInfo(*path).fileName() : QString(); }

// Reads the file straight from disk and not through the view model, so a test sees what was really
// written. A function that returns a value cannot use QVERIFY, which returns nothing; hence the
// qFatal, which ends the whole test program.
Json::Value readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return Json::Value::parse(file.readAll().toStdString());
}

// A folder of `count` snapshots a, b, c, … with two players each.
QStringList makeSnapshots(const QString &folder, int count)
{
    // The stamps rise with the number, so name order and creation order agree: a count of 3 gives
    // a, b and c, and the snapshot at position 2 is c. The navigation test counts on this. A count
    // of 0 writes nothing.
    QStringList stamps;
    for (int i = 0; i < count; ++i) {
        const QString stamp = QString(QChar('a' + i));
        test::writeSnapshot(folder, stamp);
        stamps << stamp;
    }
    return stamps;
}

// Waits for the listing and the load that follows it, so a test may look at the manifest, status
// and pictures right after the call.
void openFolder(VisualizerViewModel &vm, const QString &folder)
{
    vm.chooseFolder(folder);
    settle(vm);
}

} // namespace

// The class holds no members: what a test needs it makes on its own stack, so tests can run alone
// or in any order. Where a test has both, the temporary folder is declared before the view model
// and so outlives it.
class TestAnnotatorState : public QObject {
    Q_OBJECT

private slots:
    // The state before any folder is opened. Other tests start from these values without setting
    // them, such as the player number 1 and the cards layer, so a changed default can show up as
    // failures elsewhere.
    void defaults()
    {
        VisualizerViewModel vm;
        const VisualizerState &s = vm.state();
        QCOMPARE(s.status, QStringLiteral("\u2014"));
        QVERIFY(!s.datasetFolder && s.manifests.isEmpty() && !s.manifest);
        QCOMPARE(s.selectedPlayerIndex, qint64(1));
        QCOMPARE(s.activeLayer, EditLayer::cards);
        QVERIFY(s.editMode && !s.isDirty && !vm.hasSelection());
        QVERIFY(s.batchCopyTokens && s.batchCopyCards && s.boardBatchCopy && s.potBatchCopy);
        QVERIFY(s.playerLabelsByHash && s.boardLabelsByHash);
        QVERIFY(!s.playerLabelsOverwrite && !s.boardLabelsOverwrite && !s.copyValuesOverwrite);
        QCOMPARE(s.batchIoUThreshold, 0.25);
        QCOMPARE(s.batchCenterMaxDist, 0.12);
        QVERIFY(s.hashIndex.player.isEmpty() && s.hashIndex.board.isEmpty());
    }

    // Locations are equal only with the same file and the same kind and numbers.
    void hashLocations_data()
    {
        // The second location differs from the first in one respect per row, so a failing row
        // names the part that equality leaves out.
        QTest::addColumn<bool>("otherFile");
        QTest::addColumn<int>("kind"); // 0: same as the first, 1: board with the same card, 2: another player
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << false << 0 << true;
        QTest::newRow("other file") << true << 0 << false;
        QTest::newRow("board, same card index") << false << 1 << false;
        QTest::newRow("other player") << false << 2 << false;
    }
    void hashLocations()
    {
        QFETCH(bool, otherFile);
        QFETCH(int, kind);
        QFETCH(bool, equal);
        const HashLocation first{"/d/manifest_a.json", HashLocation::Player{2, 1}};
        HashLocation second{otherFile ? "/d/manifest_b.json" : "/d/manifest_a.json", HashLocation::Player{2, 1}};
        if (kind == 1)
            second.kind = HashLocation::Board{1};
        else if (kind == 2)
            second.kind = HashLocation::Player{3, 1};
        QCOMPARE(first == second, equal);
        // Equal values must have equal hashes or a set would keep both. The reverse is not
        // checked, since different values may share a hash.
        if (equal)
            QCOMPARE(qHash(first), qHash(second));
        // Puts equality and hash to work together: two equal locations leave one entry, two
        // different ones leave two.
        QSet<HashLocation> set{first, second};
        QCOMPARE(set.size(), equal ? 1 : 2);
    }

    // The last two rows hold near misses: a title must match in full and in case, so "Cards" does
    // not stand for "Player Cards".
    void layerTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("layer"); // -1: none
        QTest::newRow("tokens") << "Tokens" << int(EditLayer::tokens);
        QTest::newRow("player cards") << "Player Cards" << int(EditLayer::cards);
        QTest::newRow("board cards") << "Board Cards" << int(EditLayer::board);
        QTest::newRow("lower case") << "player cards" << -1;
        QTest::newRow("one word") << "Cards" << -1;
    }
    void layerTitles()
    {
        QFETCH(QString, title);
        QFETCH(int, layer);
        // An unknown title gives no layer, written as -1 here to fit the int column; a known one
        // must also turn back into the very same title.
        const std::optional<EditLayer> made = EditLayers::fromTitle(title);
        QCOMPARE(made ? int(*made) : -1, layer);
        if (made)
            QCOMPARE(EditLayers::title(*made), title);
    }

    // "Edited" comes with the first edit after a load or save only; a message
    // that replaced it stays through further edits.
    void dirtyAndStatus()
    {
        QTemporaryDir dir;
        makeSnapshots(dir.path(), 1);
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        QCOMPARE(vm.state().status, QStringLiteral("Loaded"));
        // The first edit on a clean manifest sets the dirty flag and swaps "Loaded" for "Edited".
        vm.editManifest([](DatasetManifest &m) { m.table.pot = QStringLiteral("5"); });
        QVERIFY(vm.state().isDirty);
        QCOMPARE(vm.state().status, QStringLiteral("Edited"));
        // Stands for a message that arrives while the manifest is already dirty. The next edit
        // changes the pot to 6 but must leave this text alone, or the user would lose it with the
        // next keystroke.
        vm.setStatus(QStringLiteral("Pot OCR: 5"));
        vm.editManifest([](DatasetManifest &m) { m.table.pot = QStringLiteral("6"); });
        QCOMPARE(vm.state().status, QStringLiteral("Pot OCR: 5"));
        QVERIFY(vm.state().isDirty);
    }

    // Works on the state alone with no folder open, so selection rules cannot depend on a loaded
    // manifest.
    void selection()
    {
        VisualizerViewModel vm;
        vm.setOption(&VisualizerState::selectedPot, true);
        QVERIFY(vm.hasSelection());
        vm.setOption(&VisualizerState::selectedCardIdx, std::optional<int>(1));
        // A card and the pot are selected at the same time here, and one call must drop both.
        vm.clearSelection();
        QVERIFY(!vm.hasSelection());
        QVERIFY(!vm.state().selectedCardIdx && !vm.state().selectedPot);
        // A change of layer clears the selection too.
        vm.setOption(&VisualizerState::selectedTokenIdx, std::optional<int>(0));
        // The default layer is cards, so this is a real change. A token selected before it must
        // not stay selected on a layer where it has no meaning.
        vm.setActiveLayer(EditLayer::board);
        QVERIFY(!vm.hasSelection());
    }

    void tokenRects_data()
    {
        // Absent is written as -100 and not -1, because -1 is itself a case: a negative index that
        // was stored. In the same way "-" marks absent text, as the empty text has a row of its
        // own.
        QTest::addColumn<int>("index"); // -100: absent
        QTest::addColumn<QString>("value"); // "-": absent
        QTest::addColumn<int>("expected"); // token position, -1: none
        QTest::newRow("valid index wins over the text") << 2 << "Seat1" << 2;
        // With one player's few tokens, index 7 points past the end, so the text decides:
        // "1,060.90" is found at position 1. Two rows down "1,060.9" finds nothing, since the
        // texts are compared as written and not as numbers.
        QTest::newRow("index beyond the list: by text") << 7 << "1,060.90" << 1;
        QTest::newRow("negative index: by text") << -1 << "200" << 2;
        QTest::newRow("text matches nothing") << 7 << "1,060.9" << -1;
        QTest::newRow("empty text") << -100 << "" << -1;
        QTest::newRow("neither") << -100 << "-" << -1;
    }
    // Sets index and text on a copy of a decoded player and asks for the stack's box. The lookup
    // takes the player as an argument, so no view model is needed.
    void tokenRects()
    {
        QFETCH(int, index);
        QFETCH(QString, value);
        QFETCH(int, expected);
        Expected<ManifestDocument> document = ManifestDocument::decode(test::manifestJson(1));
        QVERIFY(document);
        DatasetManifest::Player player = document->manifest.players.front();
        player.hypothesis.stackTokenIndex = index == -100 ? std::nullopt : std::optional<qint64>(index);
        player.hypothesis.stack = value == "-" ? std::nullopt : std::optional<QString>(value);
        const std::optional<Rect> rect = VisualizerViewModel::tokenRect(player, VisualizerViewModel::TokenField::stack);
        // The expected position is turned into an unsigned index only in the second branch; -1
        // would become a huge one.
        if (expected < 0)
            QVERIFY(!rect);
        else
            QVERIFY(rect && *rect == player.tokens[std::size_t(expected)].box);
    }

    // The selected player is found by its `index` field, never by position.
    void selectedPlayerByIndexField()
    {
        QTemporaryDir dir;
        Json::Value json = test::manifestJson(3);
        for (int i = 0; i < 3; ++i)
            json["players"][i]["index"] = i; // numbered 0, 1, 2
        // Only the manifest is written, without pictures; the load does not need them.
        test::writeManifest(dir.path(), "a", json);
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        QCOMPARE(vm.playerPickerItems().size(), std::size_t(3));
        QCOMPARE(vm.playerPickerItems().back().title, QStringLiteral("Player 3"));
        // The default number 1 shows the difference: by position it would be the first entry, by
        // the index field it is the second, at position 1.
        QCOMPARE(vm.selectedPlayerPosition(), std::optional<std::size_t>(1)); // index 1 is the second entry
        // There are three players but none has the index 3, so nobody is selected, though a third
        // entry exists.
        vm.setSelectedPlayerIndex(3);
        QVERIFY(!vm.selectedPlayer());
    }

    // Navigation rules and captions over folders of 0, 1 and 3 manifests.
    void navigation_data()
    {
        // Each letter of the moves is one button press, done in order. In "ln" the first press
        // goes to 3 of 3 and the second has nowhere to go, so the caption stays. With one manifest
        // all four moves must leave "1 of 1".
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("moves"); // f first, l last, n next, p previous
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        // With nothing to select, the position is a dash, both directions are closed, and the
        // status stays as it was at the start.
        QTest::newRow("empty folder") << 0 << "" << QStringLiteral("\u2014 of 0") << false << false;
        QTest::newRow("one manifest") << 1 << "nplf" << "1 of 1" << false << false;
        QTest::newRow("first of three") << 3 << "" << "1 of 3" << false << true;
        QTest::newRow("previous at the start") << 3 << "p" << "1 of 3" << false << true;
        QTest::newRow("next") << 3 << "n" << "2 of 3" << true << true;
        QTest::newRow("last") << 3 << "l" << "3 of 3" << true << false;
        QTest::newRow("next at the end") << 3 << "ln" << "3 of 3" << true << false;
        QTest::newRow("back to the first") << 3 << "lf" << "1 of 3" << false << true;
    }
    void navigation()
    {
        QFETCH(int, count);
        QFETCH(QString, moves);
        QFETCH(QString, caption);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        QTemporaryDir dir;
        makeSnapshots(dir.path(), count);
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        // Any letter other than f, l and n counts as a step back, so a typing error in a row would
        // not be noticed here.
        for (const QChar move : moves) {
            if (move == 'f')
                vm.goToFirstManifest();
            else if (move == 'l')
                vm.goToLastManifest();
            else
                vm.stepManifest(move == 'n' ? 1 : -1);
            // Each move is finished before the next, so this checks the rules of navigation and
            // not the race between quick loads, which has its own test.
            settle(vm);
        }
        QCOMPARE(vm.positionCaption(), caption);
        QCOMPARE(vm.canGoBack(), back);
        QCOMPARE(vm.canGoForward(), forward);
        QCOMPARE(bool(vm.state().manifest), count > 0);
        // Checks that the selected file and the index agree: index 2 must go with manifest_c.json.
        // A missing index becomes -1, the character before a, which names no snapshot and fails
        // the comparison.
        if (count > 0)
            QCOMPARE(fileName(vm.state().selectedManifest),
                     QStringLiteral("manifest_%1.json").arg(QChar('a' + vm.currentManifestIndex().value_or(-1))));
        else
            QCOMPARE(vm.state().status, QStringLiteral("\u2014"));
    }

    // The chosen player's picture is read by the player's number and the stamp.
    void playerPictures()
    {
        QTemporaryDir dir;
        test::writeSnapshot(dir.path(), "12-30-05", 3);
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        QVERIFY(vm.state().boardImage && vm.state().playerImage);
        // The pictures differ in their red part, 40 for player 1 and 120 for player 3, so one
        // pixel tells whose picture was read.
        QCOMPARE(vm.state().playerImage->pixelColor(5, 5), QColor(40, 60, 160));
        // Selects a card and the pot together, so the change of player can be seen to drop one and
        // keep the other.
        vm.setOption(&VisualizerState::selectedCardIdx, std::optional<int>(0));
        vm.setOption(&VisualizerState::selectedPot, true);
        vm.setSelectedPlayerIndex(3);
        settle(vm);
        QCOMPARE(vm.state().playerImage->pixelColor(5, 5), QColor(120, 60, 160));
        // The card selection belongs to the previous player; the pot's stays.
        QVERIFY(!vm.state().selectedCardIdx && vm.state().selectedPot);
        // A player without a picture has none.
        QVERIFY(QFile::remove(dir.filePath("player2_12-30-05.png")));
        // Player 3's picture is still held at this point. It must be cleared when player 2's file
        // is not there, or the editor would show one player's picture under another's number.
        vm.setSelectedPlayerIndex(2);
        settle(vm);
        QVERIFY(!vm.state().playerImage);
    }

    // A picture that is a link is not the dataset's own: it is neither shown
    // nor cut, wherever it points, and neither is one behind a linked folder.
    void picturesThatAreLinksAreNotShown()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        test::writeSnapshot(dir.path(), "a", 2);
        // The target is a real picture that could be read, so an empty result below comes from the
        // link and not from a broken file.
        test::writeImage(outside.filePath("secret.png"), QSize(400, 120), Qt::red);
        for (const char *name : {"board_a.png", "player1_a.png"}) {
            // The snapshot's own file has to go first, as QFile::link does not replace an existing
            // one.
            QVERIFY(QFile::remove(dir.filePath(name)));
            QVERIFY(QFile::link(outside.filePath("secret.png"), dir.filePath(name)));
        }
        test::writeImage(outside.filePath("crop.png"), QSize(20, 28), Qt::red);
        // Here the crop is an ordinary file and the folder above it is the link, so a check of the
        // last path part alone would let it through.
        QVERIFY(QFile::link(outside.path(), dir.filePath("CardsCrops")));
        Json::Value json = test::manifestJson(2);
        json["table"]["boardCardsCrops"] = {"CardsCrops/crop.png", nullptr};
        test::writeManifest(dir.path(), "a", json);

        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        // Pictures that are refused do not make the load fail: the manifest is still there to
        // edit.
        QCOMPARE(vm.state().status, QStringLiteral("Loaded"));
        QVERIFY(!vm.state().boardImage);
        QVERIFY(!vm.state().playerImage);
        QVERIFY(!vm.savedCrop(QStringLiteral("CardsCrops/crop.png")));
        // The counterpart: player 2's picture is still a plain file and must be shown, so the
        // refusal concerns links and not pictures in general.
        vm.setSelectedPlayerIndex(2);
        settle(vm);
        QVERIFY(vm.state().playerImage);
    }

    // A load keeps the player number within 1…the number of players.
    void playerNumberClamped_data()
    {
        // The number is held between 1 and the count: 5 with two players becomes 2, and 3 with no
        // players becomes 1, not 0, since numbers start at one.
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("expected");
        QTest::newRow("fewer players") << 2 << 5 << 2;
        QTest::newRow("no players") << 0 << 3 << 1;
        QTest::newRow("inside") << 3 << 2 << 2;
    }
    void playerNumberClamped()
    {
        QFETCH(int, players);
        QFETCH(int, chosen);
        QFETCH(int, expected);
        QTemporaryDir dir;
        // The first snapshot has nine players, so the chosen number is in range until the step to
        // the second one.
        test::writeSnapshot(dir.path(), "a", 9);
        test::writeSnapshot(dir.path(), "b", players);
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        vm.setSelectedPlayerIndex(chosen);
        vm.stepManifest(1);
        settle(vm);
        QCOMPARE(vm.state().selectedPlayerIndex, qint64(expected));
    }

    // A manifest that cannot be read leaves the editor empty with the reason;
    // the list and the selection stay, so navigation goes on past it. A
    // crafted manifest says why at once: nothing is built for it, and a link
    // to a manifest elsewhere is neither shown nor saved over.
    void failedLoad_data()
    {
        // One bad manifest per row, with the part of the message that must explain it. The rows
        // also fix the limits: 4096 tokens, 32 card boxes and 64 levels of nesting.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a manifest") << "shape" << "missing required key";
        QTest::newRow("100,000 tokens") << "tokens" << "too many tokens (100000; at most 4096)";
        QTest::newRow("20,000 card boxes") << "boxes" << "too many card boxes (20000; at most 32)";
        QTest::newRow("nested 200,000 deep") << "deep" << "Nested more than 64 levels deep";
        QTest::newRow("a link elsewhere") << "link" << "symbolic link";
    }
    void failedLoad()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QTemporaryDir outside;
        // Only the middle manifest is spoiled below; a and c stay good, so the test can start on
        // one and go on to the other.
        makeSnapshots(dir.path(), 3);
        const QString path = dir.filePath("manifest_b.json");
        Json::Value json = test::manifestJson(2);
        if (kind == "shape") {
            test::writeText(path, "{\"players\": 3}");
        } else if (kind == "tokens") {
            // Copies of one valid token, so that the count is the only thing wrong.
            json["players"][0]["tokens"] = test::repeated(json["players"][0]["tokens"][0], 100000);
            test::writeText(path, QByteArray::fromStdString(json.dump()));
        } else if (kind == "boxes") {
            json["players"][0]["hypothesis"]["cardsRects"] = test::repeated(json["table"]["boardCardsRects"][0], 20000);
            test::writeText(path, QByteArray::fromStdString(json.dump()));
        } else if (kind == "deep") {
            // Puts the deep arrays into the text in front of a valid manifest: mid(1) drops that
            // manifest's opening brace, and the one written here takes its place. A reader meets
            // the nesting before any key it needs.
            test::writeText(path, "{\"notes\": " + test::nestedArrays(200000) + ", " + Json::serialize(json).mid(1));
        } else if (kind == "link") {
            // The manifest behind the link is valid in itself, so the failure must come from the
            // link.
            test::writeManifest(outside.path(), "b", json);
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(outside.filePath("manifest_b.json"), path));
        }
        // Taken before the load and the save, to be compared after both.
        const QByteArray elsewhere = test::readBytes(outside.filePath("manifest_b.json"));
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        vm.stepManifest(1);
        settle(vm);
        QVERIFY(!vm.state().manifest);
        QVERIFY2(vm.state().status.startsWith(QStringLiteral("Failed to load: ")), qPrintable(vm.state().status));
        QVERIFY(vm.state().status.contains(QStringLiteral("manifest_b.json")));
        QVERIFY2(vm.state().status.contains(reason), qPrintable(vm.state().status));
        QVERIFY(!vm.state().isDirty);
        // No manifest is loaded now, but the bad file is still the selected one, so a save must
        // not write to it or through the link.
        vm.saveManifest();
        settle(vm);
        QCOMPARE(test::readBytes(outside.filePath("manifest_b.json")), elsewhere);
        // The failed manifest keeps its place in the list; without that, the next step would not
        // reach c.
        QCOMPARE(vm.positionCaption(), QStringLiteral("2 of 3"));
        vm.stepManifest(1);
        settle(vm);
        QCOMPARE(vm.state().status, QStringLiteral("Loaded"));
        QCOMPARE(fileName(vm.state().selectedManifest), QStringLiteral("manifest_c.json"));
    }

    // Saving writes the whole manifest back atomically: pretty-printed, keys
    // sorted, the date as whole-second ISO 8601 in UTC.
    void save()
    {
        QTemporaryDir dir;
        Json::Value json = test::manifestJson(2);
        // Half past twelve at +01:00 is half past eleven in UTC, and the fraction is cut, not
        // rounded: 56.789 seconds become 56, giving 11:34:56Z.
        json["timestamp"] = "2025-01-31T12:34:56.789+01:00";
        test::writeManifest(dir.path(), "a", json);
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        vm.editManifest([](DatasetManifest &m) { m.players[0].hypothesis.name = QStringLiteral("Renamed"); });
        vm.saveManifest();
        settle(vm);
        QCOMPARE(vm.state().status, QStringLiteral("Saved"));
        QVERIFY(!vm.state().isDirty);
        const QString path = dir.filePath("manifest_a.json");
        const Json::Value written = readJson(path);
        QVERIFY(written["players"][0]["hypothesis"]["name"] == "Renamed");
        QVERIFY(written["timestamp"] == "2025-01-31T11:34:56Z");
        // Parsing would lose the layout, so the raw bytes are read for it. The expected start
        // shows two spaces per level and sorted keys, with height in front of width.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("{\n  \"frameSize\": {\n    \"height\": 720,"));
        // Nothing but the snapshot's own files is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"manifest_a.json"});
        // Saving again without edits writes again and still says "Saved".
        vm.setStatus(QStringLiteral("x"));
        // The status was changed to "x" just before, so the "Saved" that follows can only come
        // from this second save.
        vm.saveManifest();
        settle(vm);
        QCOMPARE(vm.state().status, QStringLiteral("Saved"));
    }

    void failedSave()
    {
        QTemporaryDir dir;
        makeSnapshots(dir.path(), 1);
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        vm.editManifest([](DatasetManifest &m) { m.table.pot = QStringLiteral("77"); });
        // The folder goes after the load, so the edit is in memory while the write has no place to
        // go.
        QVERIFY(QDir(dir.path()).removeRecursively());
        vm.saveManifest();
        settle(vm);
        QVERIFY2(vm.state().status.startsWith(QStringLiteral("Save failed: Could not write ")),
                 qPrintable(vm.state().status));
        // A failed save must keep both the edit and the dirty flag, or the user could leave the
        // manifest without being asked and lose the change.
        QVERIFY(vm.state().isDirty);
        QCOMPARE(vm.state().manifest->table.pot, std::optional<QString>(QStringLiteral("77")));
    }

    void revert()
    {
        QTemporaryDir dir;
        makeSnapshots(dir.path(), 1);
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        vm.editManifest([](DatasetManifest &m) { m.table.pot = QStringLiteral("77"); });
        // Reads the file again, so the pot 77 gives way to the 1,250 on disk and the flag is
        // cleared.
        vm.revertManifest();
        settle(vm);
        QCOMPARE(vm.state().status, QStringLiteral("Loaded"));
        QVERIFY(!vm.state().isDirty);
        QCOMPARE(vm.state().manifest->table.pot, std::optional<QString>(QStringLiteral("1,250")));
        // Reverting a file that has gone empties the editor.
        QVERIFY(QFile::remove(dir.filePath("manifest_a.json")));
        vm.revertManifest();
        settle(vm);
        // The old content must not stay on screen after the failed read, as it would no longer
        // belong to any file.
        QVERIFY(!vm.state().manifest);
        QVERIFY(vm.state().status.startsWith(QStringLiteral("Failed to load: ")));
    }

    // Navigating away from unsaved edits asks first: keep them, drop them, or
    // save them and go on.
    void unsavedEditsAskFirst_data()
    {
        // The pot on disk is that of the first manifest, the edited one: only the save choice may
        // turn it into 77, and only cancel may keep the caption at 1 of 2.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("potOnDisk");
        QTest::newRow("cancel") << int(VisualizerViewModel::DiscardChoice::cancel) << "1 of 2" << "1,250";
        QTest::newRow("discard") << int(VisualizerViewModel::DiscardChoice::discard) << "2 of 2" << "1,250";
        QTest::newRow("save") << int(VisualizerViewModel::DiscardChoice::save) << "2 of 2" << "77";
    }
    void unsavedEditsAskFirst()
    {
        QFETCH(int, choice);
        QFETCH(QString, caption);
        QFETCH(QString, potOnDisk);
        QTemporaryDir dir;
        makeSnapshots(dir.path(), 2);
        VisualizerViewModel vm;
        // Counts the questions, to show that clean steps ask none and a step over an edit asks
        // exactly one.
        int asked = 0;
        vm.setDiscardPrompt([&] {
            ++asked;
            return VisualizerViewModel::DiscardChoice(choice);
        });
        openFolder(vm, dir.path());
        vm.stepManifest(1); // clean: no question
        settle(vm);
        // Goes back to the first manifest, so that the edit below lands in manifest_a.json, the
        // file read at the end.
        vm.stepManifest(-1);
        settle(vm);
        QCOMPARE(asked, 0);
        vm.editManifest([](DatasetManifest &m) { m.table.pot = QStringLiteral("77"); });
        vm.stepManifest(1);
        settle(vm);
        QCOMPARE(asked, 1);
        QCOMPARE(vm.positionCaption(), caption);
        QVERIFY(readJson(dir.filePath("manifest_a.json"))["table"]["pot"] == potOnDisk.toStdString());
    }

    // Save and Revert act on the manifest that is shown: while another load
    // is on its way they do nothing, so no file gets another manifest's
    // content and no reverted edit is written after all.
    void saveAndRevertWaitForAPendingLoad_data()
    {
        QTest::addColumn<bool>("next"); // else Revert
        QTest::newRow("Next, then Save") << true;
        QTest::newRow("Revert, then Save") << false;
    }
    void saveAndRevertWaitForAPendingLoad()
    {
        QFETCH(bool, next);
        QTemporaryDir dir;
        makeSnapshots(dir.path(), 2);
        Json::Value b = readJson(dir.filePath("manifest_b.json"));
        // A key that only b has, so b's bytes would change if a's content were saved over them.
        b["extra"] = "kept by its own saves";
        test::writeText(dir.filePath("manifest_b.json"), Json::serialize(b));
        // A file that cannot be read gives empty bytes, which would differ from the ones taken at
        // the start.
        const auto bytes = [&](const char *name) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray a0 = bytes("manifest_a.json");
        const QByteArray b0 = bytes("manifest_b.json");
        VisualizerViewModel vm;
        vm.setDiscardPrompt([] { return VisualizerViewModel::DiscardChoice::discard; });
        openFolder(vm, dir.path());
        vm.editManifest([](DatasetManifest &m) { m.table.pot = QStringLiteral("77"); });
        // There is deliberately no settle after this: the load has begun, but its result cannot be
        // taken in until the event loop runs, and the edited manifest is still in memory.
        if (next)
            vm.stepManifest(1);
        else
            vm.revertManifest();
        QVERIFY(vm.isLoadPending());
        QVERIFY(!vm.canSave() && !vm.canRevert());
        // Save and Revert are called although they are disabled, since the rule has to hold in the
        // methods themselves and not only in the buttons.
        vm.saveManifest();
        vm.revertManifest();
        settle(vm);
        // Neither file may have changed by a byte: a has not received the dropped 77, and b has
        // not received a's content.
        QCOMPARE(bytes("manifest_a.json"), a0);
        QCOMPARE(bytes("manifest_b.json"), b0);
        QCOMPARE(vm.state().status, QStringLiteral("Loaded"));
        QVERIFY(!vm.state().isDirty && vm.canSave());
        QCOMPARE(vm.positionCaption(), next ? QStringLiteral("2 of 2") : QStringLiteral("1 of 2"));
        QCOMPARE(vm.state().manifest->table.pot, std::optional<QString>(QStringLiteral("1,250")));
    }

    // Only the newest of several quick loads reaches the editor.
    void newestLoadWins()
    {
        QTemporaryDir dir;
        makeSnapshots(dir.path(), 3);
        VisualizerViewModel vm;
        openFolder(vm, dir.path());
        // Starts the load of c and, with no wait between, the next line asks for b. Whichever read
        // ends first, the result for c has to be dropped.
        vm.goToLastManifest();
        vm.loadSelectedManifest(dir.filePath("manifest_b.json"));
        settle(vm);
        QCOMPARE(vm.positionCaption(), QStringLiteral("2 of 3"));
        QCOMPARE(vm.state().manifest->players.front().tokens.size(), std::size_t(3));
    }
};

// Runs with a core application and no display; the event loop it provides is what settle needs to
// receive the finished file work.
QTEST_GUILESS_MAIN(TestAnnotatorState)
#include "test_annotator_state.moc"
