/*
 * Runs the batch tools on temporary folders of manifests and checks both the status text each run
 * returns and what is left on disk. Most tests write manifests from JSON with known hashes, labels
 * or boxes, call a tool directly, then read the files back, so the expected counts can be worked
 * out from the setup. The later tests drive the same tools through BatchToolsController on an open
 * VisualizerViewModel; that work is asynchronous, so they wait for both the controller and the
 * view model to go idle before they look. Each test builds its own folder, so none depends on what
 * another left behind.
 */
#include "DatasetToolsFixtures.h"
#include "annotator/AnnotatorFixtures.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/files/ManifestDocument.h"
#include "annotator/files/ManifestFolder.h"
#include "datasettools/DatasetFiles.h"
#include "datasettools/batch/BatchToolsController.h"
#include "datasettools/batch/BoardRegionsCopy.h"
#include "datasettools/batch/CardValuesCopy.h"
#include "datasettools/batch/HashIndexBuilder.h"
#include "datasettools/batch/LabelsByHashFill.h"
#include "datasettools/batch/PlayerRegionsCopy.h"
#include "datasettools/batch/TokenMatcher.h"

#include <QCryptographicHash>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Card hashes made of one repeated digit: two slots match exactly when a test gives them the same
// constant, and a failure message shows at once which one it was.
const QString kH1 = QString(64, QLatin1Char('1'));
const QString kH2 = QString(64, QLatin1Char('2'));
const QString kH3 = QString(64, QLatin1Char('3'));

// Builds a JSON list in which nullptr becomes a JSON null, so a test can tell an unset slot (null)
// from a slot holding text, even blank text.
Json::Value strings(std::initializer_list<const char *> values)
{
    // Starting from an explicit array makes an empty argument list give [] and not null.
    Json::Value out = Json::Value::array();
    // The null check has to come first: building a string from a null pointer is undefined
    // behaviour.
    for (const char *value : values)
        out.push_back(value ? Json::Value(value) : Json::Value());
    return out;
}

// A folder of manifests written from JSON made by `make(i)`, plus one file that
// is not a manifest at all.
struct Folder {
    // Deletes the folder when the struct is destroyed, so the paths in `manifests` are good only
    // while the Folder lives.
    QTemporaryDir dir;
    // Listed once, at the end of construction. A file added later is not in it; a test that adds
    // one has to list the folder again.
    QStringList manifests;

    Folder(int count, const std::function<Json::Value(int)> &make, bool withBroken = false)
    {
        // The number is padded to two digits so that, up to 99, name order is the order of `i`.
        // The tests rely on that when they take manifests[i] to be what make(i) returned.
        for (int i = 0; i < count; ++i)
            writeManifest(dir.path(), QStringLiteral("10-00-%1").arg(i, 2, 10, QLatin1Char('0')), make(i));
        // The name follows the manifest pattern but the JSON stops inside a list. It sorts after
        // the others, so the indexes of the good files do not move, and the tests that ask for it
        // expect totals that leave it out.
        if (withBroken)
            writeText(dir.filePath(QStringLiteral("manifest_10-59-59.json")), "{\"players\": [");
        manifests = ManifestFolder::listManifests(dir.path());
    }
    // Reads from disk at each call, so it shows what a tool has written since. A file that cannot
    // be read gives a null value.
    Json::Value json(int i) const { return readJson(manifests[i]); }
    // One hash over the listed files, for a cheap "nothing changed" check.
    QByteArray digest() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &path : manifests) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // The path goes in along with the bytes, so two files that swapped their contents
            // would also change the result.
            hash.addData(path.toUtf8());
            hash.addData(file.readAll());
        }
        return hash.result();
    }
};

// The Annotator as the app sets it up, on a folder, its first manifest shown.
void openFolder(VisualizerViewModel &annotator, const QString &folder)
{
    // Set before the folder is chosen, so the builder is already in place when choosing starts
    // file work.
    annotator.setHashIndexBuilder(HashIndexBuilder::build);
    annotator.chooseFolder(folder);
    // Opening is asynchronous, and the macro runs the event loop while it polls. Both conditions
    // are needed: a manifest can be present while other file work is still pending, and a test
    // that went on then would race with it.
    QTRY_VERIFY(annotator.state().manifest.has_value() && !annotator.isFileWorkPending());
}

// `index` counts from 1 and the manifest is made with two players, so 1 and 2 are the values it
// can serve. The player is returned as a copy, which a test may alter before handing it to a tool.
DatasetManifest::Player sourcePlayer(int index = 1)
{
    Json::Value m = manifestJson(2);
    return DatasetManifest::fromJson(m).players.at(std::size_t(index - 1));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it supplies the rows for the slot of the same name, which then runs once per row.
class TestBatchTools : public QObject {
    Q_OBJECT

private slots:
    // Fixes the exact wording of each status text, zeros included, so a changed label or separator
    // shows up here without any counting getting in the way.
    void emptyFoldersGiveZeroTexts_data()
    {
        // The number picks the case of the switch in the test below; the two have to be kept in
        // step.
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("text");
        QTest::newRow("board preview") << 0 << true << "Preview: manifests scanned=0, boards to apply=0";
        QTest::newRow("board run") << 0 << false << "Done: updated=0/0, boards applied=0";
        QTest::newRow("pot preview") << 1 << true << "Preview: manifests scanned=0, pot applied=0";
        QTest::newRow("pot run") << 1 << false << "Done: updated=0/0, pot applied=0";
        QTest::newRow("player preview") << 2 << true << "Preview: candidates scanned=0; name=0, stack=0, bet=0, cards=0";
        QTest::newRow("player run") << 2 << false << "Done: updated=0/0; name=0, stack=0, bet=0, cards=0";
        QTest::newRow("labels preview") << 3 << true
                                        << "Preview: scanned=0, eligible=0, conflicts=0, invalid=0, filledSkipped=0";
        QTest::newRow("labels run")
            << 3 << false << "Done: scanned=0, applied=0, updated files=0, conflicts=0, invalid=0, filledSkipped=0";
        QTest::newRow("values") << 4 << false << "Values: updated 0/0, labels copied 0, skipped noCards=0, noPlayer=0";
    }

    void emptyFoldersGiveZeroTexts()
    {
        QFETCH(int, tool);
        QFETCH(bool, preview);
        QFETCH(QString, text);
        ToolProgress progress;
        // With no manifests to visit, any count other than zero would come from the tool itself.
        // The sources passed below are otherwise usable, such as a real pot box and a valid label.
        const QStringList none;
        QString result;
        switch (tool) {
        case 0:
            result = BoardRegionsCopy::copyBoardRects(none, {}, preview, progress);
            break;
        case 1:
            result = BoardRegionsCopy::copyPotRect(none, Rect{0.1, 0.1, 0.2, 0.2}, preview, progress);
            break;
        case 2:
            result = PlayerRegionsCopy::run(none, sourcePlayer(), {}, preview, progress);
            break;
        case 3:
            // Of the two flags in a row, the first is overwrite and the second is preview.
            // CardValuesCopy::run below takes them in the same order, after the player's index.
            result = LabelsByHashFill::run(LabelsByHashFill::Cards::board, none, {}, false, preview, progress);
            break;
        case 4:
            result = CardValuesCopy::run(none, {QStringLiteral("Ah")}, 1, false, preview, progress);
            break;
        }
        QCOMPARE(result, text);
    }

    void boardCopyWritesTheSourceEverywhereAndKeepsUnknownKeys()
    {
        // The extra keys sit at two levels, one at the top and one inside the table that the tool
        // changes. `extra` differs per file, so content written to the wrong file would be
        // noticed.
        Folder folder(3, [](int i) {
            Json::Value m = manifestJson(1);
            m["notes"] = "hand-checked";
            m["table"]["extra"] = i;
            return m;
        }, true);
        ToolProgress progress;
        // An empty source list is still a value to copy: each manifest counts as applied, and the
        // unreadable fourth file is not in the 3/3.
        QCOMPARE(BoardRegionsCopy::copyBoardRects(folder.manifests, {}, false, progress),
                 QStringLiteral("Done: updated=3/3, boards applied=3"));
        for (int i = 0; i < 3; ++i) {
            const Json::Value json = folder.json(i);
            // The type is checked as well as the size, since having no boxes must be stored as an
            // empty list and not as null.
            QVERIFY(json["table"]["boardCardsRects"].is_array());
            QCOMPARE(json["table"]["boardCardsRects"].size(), std::size_t(0));
            QCOMPARE(QString::fromStdString(json["notes"].get<std::string>()), QStringLiteral("hand-checked"));
            QCOMPARE(json["table"]["extra"].get<int>(), i);
        }
        const Rect pot{0.4, 0.7, 0.2, 0.2};
        // Works on the files the board copy has just rewritten, so this is also a second rewrite
        // of the same manifests.
        QCOMPARE(BoardRegionsCopy::copyPotRect(folder.manifests, pot, false, progress),
                 QStringLiteral("Done: updated=3/3, pot applied=3"));
        QCOMPARE(ManifestDocument::read(folder.manifests[2])->manifest.table.potRect, std::optional<Rect>(pot));
    }

    void previewsLeaveEveryFileAsItWas()
    {
        // Each manifest gets something the tools would want to change, so that a preview which
        // wrote by mistake could not go unnoticed.
        Folder folder(4, [](int i) {
            Json::Value m = manifestJson(2);
            m["timestamp"] = "2025-01-31T12:34:56.789+01:00"; // a rewrite would change this text
            // Only odd manifests give player 1 a hash, and none of these slots is given a label
            // here. They are the slots the label preview below has to find.
            m["players"][0]["hypothesis"]["cardsHashes"] = strings({i % 2 ? "1111111111111111111111111111111111111111111111111111111111111111" : nullptr, nullptr});
            // Player 2 supplies the label: the index learns from these two lines that the hash of
            // ones means Ah.
            m["players"][1]["hypothesis"]["cardsLabels"] = strings({"Ah", nullptr});
            m["players"][1]["hypothesis"]["cardsHashes"] = strings({"1111111111111111111111111111111111111111111111111111111111111111", nullptr});
            return m;
        });
        // Taken once and compared once after five previews, so a failure says that one of them
        // wrote but not which.
        const QByteArray before = folder.digest();
        ToolProgress progress;
        BoardRegionsCopy::copyBoardRects(folder.manifests, {Rect{0.1, 0.1, 0.1, 0.1}}, true, progress);
        BoardRegionsCopy::copyPotRect(folder.manifests, Rect{0.1, 0.1, 0.1, 0.1}, true, progress);
        PlayerRegionsCopy::run(folder.manifests, sourcePlayer(2), {}, true, progress);
        const HashIndex index = HashIndexBuilder::build(folder.dir.path(), folder.manifests);
        // Player 1 of manifests 1 and 3 has the known hash and no label: eligible=2. Player 2's
        // first slot is already Ah in all four: filledSkipped=4. The slots with a null hash are
        // counted nowhere.
        QCOMPARE(LabelsByHashFill::run(LabelsByHashFill::Cards::player, folder.manifests, index, false, true, progress),
                 QStringLiteral("Preview: scanned=4, eligible=2, conflicts=0, invalid=0, filledSkipped=4"));
        // Overwrite is on here, and preview must still win over it.
        CardValuesCopy::run(folder.manifests, {QStringLiteral("Kd"), QStringLiteral("Qs")}, 1, true, true, progress);
        QCOMPARE(folder.digest(), before);
    }

    // A manifest of the folder that is a link to one elsewhere is neither read
    // nor rewritten by any tool: the file it points to stays as it was.
    void manifestLinksAreLeftAlone_data()
    {
        QTest::addColumn<QString>("tool");
        // An empty status means the text is not compared for that row; the checks on the linked
        // file apply to each row.
        QTest::addColumn<QString>("status");
        QTest::newRow("board boxes") << "board" << "Done: updated=2/2, boards applied=2";
        QTest::newRow("pot box") << "pot" << "Done: updated=2/2, pot applied=2";
        QTest::newRow("player regions") << "player" << "";
        QTest::newRow("labels by hash") << "labels" << "";
        QTest::newRow("card values") << "values" << "";
    }
    void manifestLinksAreLeftAlone()
    {
        QFETCH(QString, tool);
        QFETCH(QString, status);
        const auto make = [](int i) {
            Json::Value m = manifestJson(2);
            // The folder's own manifests name these two hashes Kd and Qs, so the index has labels
            // ready for them. A label fill that followed the link would therefore have something
            // to write into the empty slots of the file elsewhere.
            m["table"]["boardCardsHashes"] = {kH1.toStdString(), kH2.toStdString()};
            m["players"][0]["hypothesis"]["cardsHashes"] = {kH1.toStdString(), kH2.toStdString()};
            // The one elsewhere lacks what every tool would give it.
            if (i == 9) {
                m["table"]["boardCardsLabels"] = strings({nullptr, nullptr});
                m["players"][1]["area"] = {{0.5, 0.5}, {0.2, 0.2}};
                m["players"][1]["hypothesis"]["cardsRects"] = Json::Value::array();
            } else {
                m["table"]["boardCardsLabels"] = strings({"Kd", "Qs"});
            }
            return m;
        };
        // Makes manifests 0 and 1 only. The one with `i` equal to 9 goes to a separate folder and
        // is reached through a link.
        Folder folder(2, make);
        QTemporaryDir outside;
        // The time in the name sorts after 10-00-00 and 10-00-01, which makes the link
        // manifests[2] in the checks below.
        writeManifest(outside.path(), QStringLiteral("10-00-09"), make(9));
        const QString elsewhere = outside.filePath(QStringLiteral("manifest_10-00-09.json"));
        QVERIFY(QFile::link(elsewhere, folder.dir.filePath(QStringLiteral("manifest_10-00-09.json"))));
        // Listed again because folder.manifests was filled before the link existed.
        const QStringList manifests = ManifestFolder::listManifests(folder.dir.path());
        // The link does appear in the listing, so leaving it alone is up to the tools. The 2/2 in
        // the expected texts shows that they do not count it either.
        QCOMPARE(manifests.size(), 3);
        const QByteArray before = readBytes(elsewhere);

        ToolProgress progress;
        QString done;
        // Each tool is called for a real run, with overwrite on where it has that switch, so
        // neither preview nor a filled slot can be the reason the linked file stays as it was.
        if (tool == "board")
            done = BoardRegionsCopy::copyBoardRects(manifests, {Rect{0.1, 0.1, 0.1, 0.1}}, false, progress);
        else if (tool == "pot")
            done = BoardRegionsCopy::copyPotRect(manifests, Rect{0.1, 0.1, 0.1, 0.1}, false, progress);
        else if (tool == "player")
            done = PlayerRegionsCopy::run(manifests, sourcePlayer(2), {}, false, progress);
        else if (tool == "labels")
            done = LabelsByHashFill::run(LabelsByHashFill::Cards::board, manifests,
                                         HashIndexBuilder::build(folder.dir.path(), manifests), true, false, progress);
        else
            done = CardValuesCopy::run(manifests, {QStringLiteral("Kd"), QStringLiteral("Qs")}, 1, true, false, progress);
        if (!status.isEmpty())
            QCOMPARE(done, status);
        QCOMPARE(readBytes(elsewhere), before);
        // Needed besides the byte comparison: a tool that replaced the path with a new regular
        // file would leave the file elsewhere untouched and yet destroy the link.
        QVERIFY(QFileInfo(manifests[2]).isSymLink());
    }

    // The test searches with an overlap threshold of 0.4 and a centre distance limit of 0.12; the
    // expected matches below follow from those two numbers.
    void tokensAreMatchedByOverlapThenDistance_data()
    {
        QTest::addColumn<QList<Rect>>("tokens");
        QTest::addColumn<Rect>("source");
        QTest::addColumn<int>("match"); // -1: none
        const Rect source{0.1, 0.1, 0.2, 0.2};
        // The second box is shifted by 0.02, so it shares 0.18 * 0.2 = 0.036 with the source:
        // 0.036 / (0.08 - 0.036) is about 0.82, above 0.4. The first box shares nothing.
        QTest::newRow("the best overlap") << QList<Rect>{{0.5, 0.5, 0.2, 0.2}, {0.12, 0.1, 0.2, 0.2}} << source << 1;
        // Shifted 0.05 to the right and 0.05 to the left, both boxes overlap by 0.03 / 0.05 = 0.6,
        // and the earlier one in the list wins.
        QTest::newRow("equal overlaps: the first")
            << QList<Rect>{{0.15, 0.1, 0.2, 0.2}, {0.05, 0.1, 0.2, 0.2}} << source << 0;
        // 0.1 wide overlap of 0.2-wide boxes: 0.02 / (0.04 + 0.04 - 0.02) = 1/3.
        QTest::newRow("overlap below the threshold, centre near")
            << QList<Rect>{{0.2, 0.1, 0.2, 0.2}} << Rect{0.1, 0.1, 0.2, 0.2} << 0;
        QTest::newRow("no overlap, centre at the limit") << QList<Rect>{{0.42, 0.1, 0.2, 0.2}} << Rect{0.1, 0.1, 0.2, 0.2}
                                                        << -1;
        // The source ends at 0.3 and the second box starts at 0.31, so they do not overlap. Their
        // centres are (0.2, 0.2) and (0.315, 0.2), which is 0.115 apart and within 0.12.
        QTest::newRow("no overlap, centre within the limit")
            << QList<Rect>{{0.8, 0.8, 0.1, 0.1}, {0.31, 0.15, 0.01, 0.1}} << source << 1;
        QTest::newRow("nearest centres tie: the first")
            << QList<Rect>{{0.31, 0.15, 0.01, 0.1}, {0.31, 0.15, 0.01, 0.1}} << source << 0;
        // The centres are about 0.92 apart and nothing overlaps, so both ways of matching fail.
        QTest::newRow("nothing near") << QList<Rect>{{0.8, 0.8, 0.1, 0.1}} << source << -1;
        QTest::newRow("no tokens") << QList<Rect>{} << source << -1;
    }

    void tokensAreMatchedByOverlapThenDistance()
    {
        QFETCH(QList<Rect>, tokens);
        QFETCH(Rect, source);
        QFETCH(int, match);
        std::vector<OCRToken> list;
        // The text only numbers the tokens; matching here depends on the boxes.
        for (const Rect &box : tokens)
            list.push_back(OCRToken{QStringLiteral("t%1").arg(list.size()), box, 0.9});
        const auto found = TokenMatcher::find(source, list, 0.4, 0.12);
        // `find` returns a position in the list, or nothing. Position 0 is a real match, so "none"
        // is written as -1.
        QCOMPARE(found ? int(*found) : -1, match);
    }

    void limitsAreInclusive()
    {
        // Overlap exactly at the threshold, distance exactly at the limit.
        const Rect a{0.0, 0.0, 0.5, 0.5};
        const Rect b{0.25, 0.0, 0.5, 0.5}; // 0.125 / (0.25 + 0.25 - 0.125) = 1/3
        // The limits come from the matcher's own functions and not from literals such as 1/3, so
        // that they equal the computed values to the last bit.
        const double iou = TokenMatcher::overlap(a, b);
        const std::vector<OCRToken> tokens{OCRToken{QStringLiteral("x"), b, 1}};
        // With a distance limit of 0, and centres 0.25 apart, only the overlap can match. Equal to
        // the threshold passes; one representable step above it fails.
        QVERIFY(TokenMatcher::find(a, tokens, iou, 0).has_value());
        QVERIFY(!TokenMatcher::find(a, tokens, std::nextafter(iou, 1.0), 0).has_value());
        const double distance = TokenMatcher::centerDistance(a, b);
        // A threshold of 1.0 rules out the overlap of 1/3, which leaves the distance to decide.
        // The limit itself passes, and the next smaller double fails.
        QVERIFY(TokenMatcher::find(a, tokens, 1.0, distance).has_value());
        QVERIFY(!TokenMatcher::find(a, tokens, 1.0, std::nextafter(distance, 0.0)).has_value());
    }

    void playerRegionsFollowTheSelectedPlayer()
    {
        // Manifest 0 can take everything, manifest 1 has no player with index 2, and manifest 2
        // has that player but no tokens. The player is looked up by the stored index and not by
        // position, as the second entry is still there in manifest 1.
        Folder folder(3, [](int i) {
            Json::Value m = manifestJson(2);
            if (i == 1)
                m["players"][1]["index"] = 7; // no player 2 here
            if (i == 2)
                m["players"][1]["tokens"] = Json::Value::array(); // nothing to match
            // Old values to be replaced: "old" and token index 2 differ from what the source
            // brings, so both a copied and a kept name can be recognised.
            m["players"][1]["hypothesis"]["name"] = "old";
            m["players"][1]["hypothesis"]["nameTokenIndex"] = 2;
            return m;
        }, true);
        // A local copy, given a stack and a card box of its own so that those counts do not rest
        // on the fixture's defaults.
        DatasetManifest::Player source = sourcePlayer(2);
        source.hypothesis.stack = "1,060.90";
        source.hypothesis.stackTokenIndex = 1;
        source.hypothesis.cardsRects = {Rect{0.5, 0.1, 0.1, 0.8}};
        ToolProgress progress;
        // Manifests 0 and 2 are the two candidates. Name and stack need a token to match, which
        // only manifest 0 has; the card boxes need none and reach both. The preview must forecast
        // what the run after it reports.
        QCOMPARE(PlayerRegionsCopy::run(folder.manifests, source, {}, true, progress),
                 QStringLiteral("Preview: candidates scanned=2; name=1, stack=1, bet=0, cards=2"));
        QCOMPARE(PlayerRegionsCopy::run(folder.manifests, source, {}, false, progress),
                 QStringLiteral("Done: updated=2/2; name=1, stack=1, bet=0, cards=2"));
        const DatasetManifest first = ManifestDocument::read(folder.manifests[0])->manifest;
        QCOMPARE(first.players[1].hypothesis.name, std::optional<QString>(QStringLiteral("Seat2")));
        // The index moves from 2 to 0 together with the name, so it points at a token of this
        // manifest again.
        QCOMPARE(first.players[1].hypothesis.nameTokenIndex, std::optional<qint64>(0));
        QCOMPARE(first.players[1].hypothesis.cardsRects, source.hypothesis.cardsRects);
        // Without tokens the old values stay; the cards still arrive.
        const DatasetManifest third = ManifestDocument::read(folder.manifests[2])->manifest;
        QCOMPARE(third.players[1].hypothesis.name, std::optional<QString>(QStringLiteral("old")));
        QCOMPARE(third.players[1].hypothesis.cardsRects, source.hypothesis.cardsRects);

        // Both switches off: still rewritten and counted.
        QCOMPARE(PlayerRegionsCopy::run(folder.manifests, source, {false, false, 0.25, 0.12}, false, progress),
                 QStringLiteral("Done: updated=2/2; name=0, stack=0, bet=0, cards=0"));
    }

    void hashIndexKeepsValidLabelsApart()
    {
        // The same player hashes in both files are given differently written labels. On the board,
        // the list of labels is shorter than the list of hashes and the second hash is empty.
        Folder folder(2, [](int i) {
            Json::Value m = manifestJson(1);
            m["players"][0]["hypothesis"]["cardsHashes"] = {kH1.toStdString(), kH2.toStdString()};
            m["players"][0]["hypothesis"]["cardsLabels"] = i == 0 ? strings({" as ", "10h"}) : strings({"AS", "Xs"});
            m["table"]["boardCardsHashes"] = {kH1.toStdString(), ""};
            m["table"]["boardCardsLabels"] = strings({"Ah"});
            return m;
        });
        const HashIndex index = HashIndexBuilder::build(folder.dir.path(), folder.manifests);
        // " as " and "AS" both normalise to As, so the two files agree and the set holds one
        // label, not two.
        QCOMPARE(index.player.value(kH1).labels, QSet<QString>{QStringLiteral("As")});
        // "10h" and "Xs" are not valid labels and are left out. QHash-style value() also gives an
        // empty result for an unknown key, so the next check, two locations, is what proves that
        // the hash was indexed.
        QVERIFY(index.player.value(kH2).labels.isEmpty());
        QCOMPARE(index.player.value(kH2).locations.size(), std::size_t(2));
        // The same hash is As for the player and Ah on the board: the two indexes do not mix.
        QCOMPARE(index.board.value(kH1).labels, QSet<QString>{QStringLiteral("Ah")});
        // An empty hash identifies no card; if it were indexed, unrelated cards without a hash
        // would share labels.
        QVERIFY(!index.board.contains(QString()));
        // Locations follow the order of the manifests, and board slots count from 0.
        QCOMPARE(index.board.value(kH1).locations.front(),
                 (HashLocation{folder.manifests[0], HashLocation::Board{0}}));
    }

    void labelFillCountsEveryCase_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("run");
        // A null slot is written as "-" in this column.
        QTest::addColumn<QStringList>("boardLabels"); // of manifest 1 after the run
        // The hash of ones fills four slots. Manifest 0's "kd" and manifest 1's "Xx" are filled
        // and skipped; manifest 1's slots 0 and 3 are eligible. Conflicts are manifest 0's As and
        // manifest 2's Ah, and invalid are the two slots with the third hash. Conflicting and
        // invalid slots are counted as such even when they hold a label.
        QTest::newRow("filled labels kept")
            << false << "Preview: scanned=3, eligible=2, conflicts=2, invalid=2, filledSkipped=2"
            << "Done: scanned=3, applied=2, updated files=1, conflicts=2, invalid=2, filledSkipped=2"
            << QStringList{"Kd", "Xx", "-", "Kd"};
        // The two filled slots become eligible, giving 2 + 2 = 4, and manifest 0 is now rewritten
        // too. Conflicts and invalid hashes do not change: overwrite does not settle which label
        // is right.
        QTest::newRow("filled labels replaced")
            << true << "Preview: scanned=3, eligible=4, conflicts=2, invalid=2, filledSkipped=0"
            << "Done: scanned=3, applied=4, updated files=2, conflicts=2, invalid=2, filledSkipped=0"
            << QStringList{"Kd", "Kd", "-", "Kd"};
    }

    void labelFillCountsEveryCase()
    {
        QFETCH(bool, overwrite);
        QFETCH(QString, preview);
        QFETCH(QString, run);
        QFETCH(QStringList, boardLabels);
        // h1: one label (Kd). h2: two labels (conflict). h3: only invalid labels.
        Folder folder(3, [](int i) {
            Json::Value m = manifestJson(1);
            switch (i) {
            case 0:
                m["table"]["boardCardsHashes"] = {kH1.toStdString(), kH2.toStdString(), kH3.toStdString()};
                m["table"]["boardCardsLabels"] = strings({"kd", "As", "10h"});
                break;
            case 1: // a misspelt label counts as filled; the list is shorter than the hashes
                m["table"]["boardCardsHashes"] = {kH1.toStdString(), kH1.toStdString(), kH3.toStdString(),
                                                  kH1.toStdString()};
                m["table"]["boardCardsLabels"] = strings({nullptr, "Xx"});
                break;
            case 2:
                // Null and empty hashes add to none of the counts, so only the first slot of this
                // manifest appears in the totals.
                m["table"]["boardCardsHashes"] = {kH2.toStdString(), nullptr, ""};
                m["table"]["boardCardsLabels"] = strings({"Ah"});
                break;
            }
            return m;
        });
        // Built once, before either call, so the preview and the run decide from the same labels.
        const HashIndex index = HashIndexBuilder::build(folder.dir.path(), folder.manifests);
        ToolProgress progress;
        // The preview goes first: the run fills slots, and a preview after it would find fewer
        // eligible ones.
        QCOMPARE(LabelsByHashFill::run(LabelsByHashFill::Cards::board, folder.manifests, index, overwrite, true, progress),
                 preview);
        QCOMPARE(LabelsByHashFill::run(LabelsByHashFill::Cards::board, folder.manifests, index, overwrite, false, progress),
                 run);
        // Manifest 1 is the telling one: its list starts with two labels for four hashes and has
        // to grow to four, with the unresolved third slot left null.
        const DatasetManifest second = ManifestDocument::read(folder.manifests[1])->manifest;
        QStringList labels;
        for (const auto &label : *second.table.boardCardsLabels)
            labels << label.value_or(QStringLiteral("-"));
        QCOMPARE(labels, boardLabels);
    }

    void playerFillWritesListsFromTheFirstChangedPlayerOn()
    {
        // The hash of ones is known as Qh from manifest 0. The hash of twos never gets a label, so
        // its slots cannot be filled.
        Folder folder(2, [](int i) {
            Json::Value m = manifestJson(3);
            if (i == 0) {
                m["players"][0]["hypothesis"]["cardsHashes"] = {kH1.toStdString()};
                m["players"][0]["hypothesis"]["cardsLabels"] = strings({"Qh"});
            } else {
                m["players"][0]["hypothesis"]["cardsHashes"] = {kH2.toStdString()};
                m["players"][1]["hypothesis"]["cardsHashes"] = {kH1.toStdString(), kH2.toStdString()};
                m["players"][2]["hypothesis"]["cardsHashes"] = {kH2.toStdString()};
            }
            return m;
        });
        const HashIndex index = HashIndexBuilder::build(folder.dir.path(), folder.manifests);
        ToolProgress progress;
        // Applied is player 2's first slot in manifest 1. Invalid are the three slots with the
        // hash of twos, one for each player there. The skipped slot is manifest 0's Qh, which is
        // why only one file is updated.
        QCOMPARE(LabelsByHashFill::run(LabelsByHashFill::Cards::player, folder.manifests, index, false, false, progress),
                 QStringLiteral("Done: scanned=2, applied=1, updated files=1, conflicts=0, invalid=3, filledSkipped=1"));
        const Json::Value json = folder.json(1);
        // Nothing had changed yet when this player was visited, so no list is added. Players 2 and
        // 3 do get one, as long as their hashes and with null where no label was found, although
        // player 3 gained nothing.
        QVERIFY(!json["players"][0]["hypothesis"].contains("cardsLabels"));
        QCOMPARE(json["players"][1]["hypothesis"]["cardsLabels"], strings({"Qh", nullptr}));
        QCOMPARE(json["players"][2]["hypothesis"]["cardsLabels"], strings({nullptr}));
    }

    void cardValuesGoToExistingCardsOnly()
    {
        // One manifest for each outcome: a single card, a partly labelled pair, no cards, and no
        // player with index 1.
        Folder folder(4, [](int i) {
            Json::Value m = manifestJson(1);
            Json::Value &hypothesis = m["players"][0]["hypothesis"];
            switch (i) {
            case 0: // one box: only the first label lands
                hypothesis["cardsRects"] = {{{0.6, 0.1}, {0.15, 0.8}}};
                break;
            case 1: // already labelled; a blank slot counts as empty; long hash list is cut
                hypothesis["cardsLabels"] = strings({"Qs", "  "});
                hypothesis["cardsHashes"] = strings({"a", "b", "c", "d", "e"});
                break;
            case 2:
                hypothesis["cardsRects"] = Json::Value::array();
                break;
            case 3:
                m["players"][0]["index"] = 9;
                break;
            }
            return m;
        });
        const QStringList labels{QStringLiteral("Ah"), QStringLiteral("Kd")};
        ToolProgress progress;
        // Manifest 0 has room for Ah only. Manifest 1 keeps Qs and takes Kd in its blank slot.
        // That makes two labels in two files; the other two manifests account for the skips.
        QCOMPARE(CardValuesCopy::run(folder.manifests, labels, 1, false, false, progress),
                 QStringLiteral("Values: updated 2/4, labels copied 2, skipped noCards=1, noPlayer=1"));
        const Json::Value first = folder.json(0)["players"][0]["hypothesis"];
        QCOMPARE(first["cardsLabels"], strings({"Ah"}));
        // The lists that run alongside the labels are brought to the same length: a missing crop
        // becomes null, and in manifest 1 five hashes are cut to two.
        QCOMPARE(first["cardsCrops"], strings({nullptr}));
        const Json::Value second = folder.json(1)["players"][0]["hypothesis"];
        QCOMPARE(second["cardsLabels"], strings({"Qs", "Kd"}));
        QCOMPARE(second["cardsHashes"], strings({"a", "b"}));
        // A preview with overwrite on: one label for manifest 0 and two for manifest 1 make 3,
        // counted even where the slot already holds that label. Nothing is written, hence 0/4.
        QCOMPARE(CardValuesCopy::run(folder.manifests, labels, 1, true, true, progress),
                 QStringLiteral("Values: updated 0/4, labels copied 3, skipped noCards=1, noPlayer=1"));
    }

    void sourceLabelsAreNormalised_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("valid");
        // An empty slot keeps its place as an empty string, so later labels do not move to another
        // card. One valid label is enough for the list to count as valid.
        QTest::newRow("a label and an empty slot") << QStringList{"Ah", ""} << QStringList{"Ah", ""} << true;
        QTest::newRow("spaces and case") << QStringList{" kd ", "BACK"} << QStringList{"Kd", "back"} << true;
        // Normalising changes only the form. The result can still be no card, which is why
        // validity is asked separately.
        QTest::newRow("a misspelt label only") << QStringList{"xx"} << QStringList{"Xx"} << false;
        // Ten written out comes back as "1h", which is not a valid label, so such a list alone
        // gives nothing to copy.
        QTest::newRow("ten written out") << QStringList{"10h"} << QStringList{"1h"} << false;
    }

    void sourceLabelsAreNormalised()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, labels);
        QFETCH(bool, valid);
        DatasetManifest manifest = DatasetManifest::fromJson(manifestJson(1));
        OptionalStrings list;
        // Each entry is a set value, the empty one too; none of these slots is null.
        for (const QString &label : stored)
            list.push_back(label);
        manifest.players[0].hypothesis.cardsLabels = list;
        QCOMPARE(CardValuesCopy::playerCardLabels(manifest, 1), labels);
        QCOMPARE(CardValuesCopy::hasValidLabel(labels), valid);
    }

    // A run that rewrites the folder over unsaved edits asks first: saved,
    // the edits and the tool's change both reach the open manifest's file and
    // the editor shows them; cancelled, nothing is written.
    void runOverUnsavedEditsAsksFirst_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save and run") << true;
        QTest::newRow("cancel") << false;
    }
    void runOverUnsavedEditsAsksFirst()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        for (int i = 0; i < 3; ++i)
            writeSnapshot(dir.path(), QStringLiteral("11-00-0%1").arg(i));
        VisualizerViewModel annotator;
        openFolder(annotator, dir.path());
        // Declared after the view model it points to, so it is destroyed before it.
        BatchToolsController tools(&annotator);
        int asked = 0;
        // Counts the questions as well as answering them, so the test can tell "not asked" from
        // "asked and cancelled".
        tools.setUnsavedEditsPrompt([&] {
            ++asked;
            return save ? BatchToolsController::UnsavedEditsChoice::saveAndRun
                        : BatchToolsController::UnsavedEditsChoice::cancel;
        });
        // The first manifest is the one openFolder has left open, so this is the file the unsaved
        // edits belong to.
        const QString shown = annotator.state().manifests[0];
        const QByteArray before = readText(shown).toUtf8();
        const Rect board{0.1, 0.2, 0.15, 0.3};
        // Two kinds of edit: the tool does not write the pot text, so that can reach the file only
        // through the save, while the board boxes are also what the tool copies to the other
        // manifests.
        annotator.editManifest([&](DatasetManifest &m) {
            m.table.pot = QStringLiteral("88");
            m.table.boardCardsRects = std::vector<Rect>{board};
        });
        // The boardPot tool covers both parts; with the pot part off, a run copies the board boxes
        // only.
        annotator.setOption(&VisualizerState::potBatchCopy, false);
        // A preview writes nothing and asks nothing.
        tools.run(BatchToolsController::Tool::boardPot, true);
        QTRY_VERIFY(!tools.isBusy());
        QCOMPARE(asked, 0);
        tools.run(BatchToolsController::Tool::boardPot, false);
        // Checked without waiting: the question has to be asked before run() returns.
        QCOMPARE(asked, 1);
        // The controller going idle is not enough, as the view model may still be saving or
        // reading its manifest again.
        QTRY_VERIFY(!tools.isBusy() && !annotator.isFileWorkPending());
        if (!save) {
            // After cancelling, the file holds its old text and the edits are still in the editor,
            // unsaved, so the user loses nothing.
            QCOMPARE(readText(shown).toUtf8(), before);
            QVERIFY(annotator.state().isDirty);
            return;
        }
        const DatasetManifest written = ManifestDocument::read(shown)->manifest;
        // Shows that the save came first and that the tool's rewrite then kept what had been
        // saved.
        QCOMPARE(written.table.pot, std::optional<QString>(QStringLiteral("88")));
        QCOMPARE(written.table.boardCardsRects, std::optional<std::vector<Rect>>(std::vector<Rect>{board}));
        // A manifest that was never open, so its boxes can only come from the tool, and they are
        // the edited ones.
        QCOMPARE(ManifestDocument::read(annotator.state().manifests[2])->manifest.table.boardCardsRects,
                 std::optional<std::vector<Rect>>(std::vector<Rect>{board}));
        QCOMPARE(annotator.state().boardBatchStatus, QStringLiteral("Done: updated=3/3, boards applied=3"));
        QVERIFY(!annotator.state().isDirty);
        QCOMPARE(annotator.state().manifest->table.pot, std::optional<QString>(QStringLiteral("88")));
    }

    // Save pressed while a run rewrites the folder does nothing: the open
    // manifest's file keeps the tool's change, and the editor shows it after.
    void saveDuringARunKeepsTheToolsChange()
    {
        const QString hash = kH1;
        // So many files keep the run going long enough for a save to fall in the middle of it.
        // Only the last manifest has a label, and the others share its hash, so the open manifest
        // 0 is sure to be changed.
        Folder folder(150, [&](int i) {
            Json::Value m = manifestJson(1);
            m["table"]["boardCardsHashes"] = {hash.toStdString(), nullptr};
            m["table"]["boardCardsLabels"] = i == 149 ? strings({"Ah", nullptr}) : strings({nullptr, nullptr});
            return m;
        });
        VisualizerViewModel annotator;
        openFolder(annotator, folder.dir.path());
        BatchToolsController tools(&annotator);
        // Reads the file, not the editor, and gives an empty string while the slot is missing or
        // null. That is how the loop below sees that the tool has got past manifest 0.
        const auto firstLabel = [&] {
            const auto labels = ManifestDocument::read(folder.manifests[0])->manifest.table.boardCardsLabels;
            return labels && !labels->empty() ? labels->front().value_or(QString()) : QString();
        };
        tools.run(BatchToolsController::Tool::boardLabels, false);
        // The run is marked busy before run() returns, and saving is blocked from the same moment,
        // leaving no gap in which a save could slip in.
        QVERIFY(tools.isBusy());
        QVERIFY(!annotator.canSave());
        // The open manifest's file has been rewritten; the run goes on.
        while (tools.isBusy() && firstLabel().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // If the run were already over, the save below would test nothing, so the test fails here
        // instead of passing for the wrong reason.
        QVERIFY2(tools.isBusy(), "the run ended before the test could save during it");
        // The editor still holds the manifest from before the run, with a null label. Were this
        // save carried out, it would wipe out the label just written.
        annotator.saveManifest();
        // Longer than the usual wait, to give the whole folder time to be rewritten.
        QTRY_VERIFY_WITH_TIMEOUT(!tools.isBusy() && !annotator.isFileWorkPending(), 30000);
        QCOMPARE(firstLabel(), QStringLiteral("Ah"));
        // Compared with retries because the reloaded manifest may reach the editor a little after
        // the run ends.
        QTRY_COMPARE(annotator.state().manifest->table.boardCardsLabels->front(), std::optional<QString>("Ah"));
        QVERIFY(annotator.canSave());
    }

    void controllerReloadsOrWarnsAfterARun()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 3; ++i)
            writeSnapshot(dir.path(), QStringLiteral("11-00-0%1").arg(i));
        VisualizerViewModel annotator;
        openFolder(annotator, dir.path());
        BatchToolsController tools(&annotator);

        // Without a pot box the pot copy asks for one and touches nothing.
        annotator.editManifest([](DatasetManifest &m) { m.table.potRect.reset(); });
        // Leaves the pot as the only part to copy, so the missing box stops the whole run.
        annotator.setOption(&VisualizerState::boardBatchCopy, false);
        tools.run(BatchToolsController::Tool::boardPot, false);
        QCOMPARE(annotator.state().potBatchStatus, QStringLiteral("Set potRect first"));
        // Refused at once: no background work was started, so there is nothing to wait for.
        QVERIFY(!tools.isBusy());

        // Unsaved edits stay; the status says a save would replace the tool's work.
        annotator.setOption(&VisualizerState::boardBatchCopy, true);
        // Still unsaved from removing the pot box above; the next run starts from this state.
        QVERIFY(annotator.state().isDirty);
        // No prompt has been set on this controller, so the run goes ahead over the unsaved edits
        // and only warns afterwards.
        tools.run(BatchToolsController::Tool::boardPot, false);
        QVERIFY(tools.isBusy());
        // While a run is on, the same tool cannot be started again.
        QVERIFY(!tools.canRun(BatchToolsController::Tool::boardPot));
        QTRY_VERIFY(!tools.isBusy());
        QCOMPARE(annotator.state().boardBatchStatus, QStringLiteral("Done: updated=3/3, boards applied=3"));
        QCOMPARE(annotator.state().status, BatchToolsController::unsavedEditsWarning());
        // The controller remembers which tool ran over the edits, beside the general warning in
        // the status.
        QCOMPARE(tools.toolThatLeftUnsavedEdits(), std::optional(BatchToolsController::Tool::boardPot));
        QVERIFY(annotator.state().isDirty);
        // The removed box is still missing in the editor, which shows that the manifest was not
        // read again over the user's edit.
        QVERIFY(!annotator.state().manifest->table.potRect);

        // A clean manifest is read again and shows what the tool wrote: the
        // label another snapshot gives its crop's hash.
        annotator.revertManifest();
        // Reverting reads the file in the background; the files are rewritten below only once that
        // is finished.
        QTRY_VERIFY(!annotator.state().isDirty && !annotator.isFileWorkPending());
        // Changes the files directly, without the view model knowing. The three share one hash and
        // only the last has its label, so the first two are there to be filled.
        for (int i = 0; i < 3; ++i) {
            Json::Value m = readJson(annotator.state().manifests[i]);
            m["players"][0]["hypothesis"]["cardsHashes"] = {kH1.toStdString()};
            if (i == 2)
                m["players"][0]["hypothesis"]["cardsLabels"] = strings({"Kd"});
            writeText(annotator.state().manifests[i], Json::serialize(m));
        }
        tools.run(BatchToolsController::Tool::playerLabels, false);
        QTRY_VERIFY(!tools.isBusy());
        // Manifests 0 and 1 each gain Kd, and manifest 2 already has it. The index must therefore
        // reflect the files as they were just written.
        QCOMPARE(annotator.state().playerLabelsStatus,
                 QStringLiteral("Done: scanned=3, applied=2, updated files=2, conflicts=0, invalid=0, filledSkipped=1"));
        QTRY_COMPARE(annotator.state().manifest->players[0].hypothesis.cardsLabels,
                     std::optional<OptionalStrings>(OptionalStrings{QStringLiteral("Kd")}));
        QVERIFY(!annotator.state().isDirty);
        // Adds a second label for the copy to spread. It is saved before the run, so the manifest
        // is clean and will be read again afterwards.
        annotator.editManifest([](DatasetManifest &m) {
            m.players[0].hypothesis.cardsLabels = OptionalStrings{QStringLiteral("Kd"), QStringLiteral("Ah")};
        });
        annotator.saveManifest();
        QTRY_VERIFY(!annotator.state().isDirty && !annotator.isFileWorkPending());
        tools.run(BatchToolsController::Tool::cardValues, false);
        QTRY_VERIFY(!tools.isBusy());
        // Kd is already in the first slot of each manifest, so only Ah is new, and the open one
        // has that too. The other two take one label each: two files, two labels.
        QCOMPARE(annotator.state().copyValuesStatus,
                 QStringLiteral("Values: updated 2/3, labels copied 2, skipped noCards=0, noPlayer=0"));
        // The reloaded manifest shows the copied label, and the status the result.
        QTRY_COMPARE(annotator.state().status,
                     QStringLiteral("Done: Values: updated 2/3, labels copied 2, skipped noCards=0, noPlayer=0"));
        QVERIFY(!annotator.isFileWorkPending());

        // Nothing valid to copy: said, and nothing read.
        annotator.editManifest([](DatasetManifest &m) { m.players[0].hypothesis.cardsLabels = OptionalStrings{QStringLiteral("10h")}; });
        // "10h" is not a valid label, so the tool is not offered. Calling run() all the same gives
        // the message at once and starts no work.
        QVERIFY(!tools.canRun(BatchToolsController::Tool::cardValues));
        tools.run(BatchToolsController::Tool::cardValues, false);
        QCOMPARE(annotator.state().copyValuesStatus, QStringLiteral("Nothing to copy (no valid labels)"));
    }
};

// Provides the application object, whose event loop the waiting macros and the background work
// need. The moc output has to be included after the class, as Q_OBJECT is used in a source file
// here and not in a header.
QTEST_MAIN(TestBatchTools)
#include "test_batch_tools.moc"
