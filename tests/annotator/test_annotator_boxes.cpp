// The canvas's boxes without widgets: fitting a picture, which boxes each
// overlay lists for a selection, their colours, and how a written box is kept
// inside its picture.
#include "AnnotatorFixtures.h"

#include "annotator/CanvasFit.h"
#include "annotator/VisualizerViewModel.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using Kind = VisualizerViewModel::OverlayKind;
using Color = VisualizerViewModel::BoxColor;

namespace {

// Waits until the view model's file work is done. On a timeout the check fails and returns from
// this helper only, so a caller that needs the result must test for it, as Loaded does.
void settle(const VisualizerViewModel &vm)
{
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isFileWorkPending(), 10000);
}

// Writes an overlay as one line in list order, with a star after each selected box: token 1
// selected gives "tok_1*", and an empty overlay gives an empty string.
QString ids(const VisualizerViewModel &vm, Kind kind)
{
    QStringList out;
    for (const auto &item : vm.overlayItems(kind))
        out << item.id + (item.isSelected ? "*" : "");
    return out.join(' ');
}

// A loaded manifest: player 1 with three tokens and two cards, two board cards and a pot.
class Loaded {
public:
    // Takes a manifest so that a test can alter the JSON first. Only the manifest is written, no
    // pictures, as the boxes come from it alone.
    explicit Loaded(const Json::Value &json = test::manifestJson(2))
    {
        test::writeManifest(dir.path(), "a", json);
        vm.chooseFolder(dir.path());
        settle(vm);
        // Ends the whole run, because every check on an unloaded manifest would fail for the wrong
        // reason.
        if (!vm.state().manifest)
            qFatal("fixture manifest did not load: %s", qPrintable(vm.state().status));
    }

    // Declared before vm and so destroyed after it: the folder is still there while the view model
    // shuts down.
    QTemporaryDir dir;
    VisualizerViewModel vm;
};

} // namespace

// Each test builds its own Loaded, so selections and edits do not leak from one row to the next.
class TestAnnotatorBoxes : public QObject {
    Q_OBJECT

private slots:
    void fitting_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QRectF>("frame");
        // The smaller ratio sets the scale and the rest is split evenly: min(800/2000, 420/1000) =
        // 0.4 gives 800 x 400, with (420 - 400) / 2 = 10 above.
        QTest::newRow("wide board reduced") << QSize(2000, 1000) << QSizeF(800, 420) << QRectF(0, 10, 800, 400);
        QTest::newRow("small picture enlarged") << QSize(100, 50) << QSizeF(800, 420) << QRectF(0, 10, 800, 400);
        // Here the height decides: 420/400 = 1.05 gives a width of 105, and (800 - 105) / 2 =
        // 347.5 on the left.
        QTest::newRow("tall picture") << QSize(100, 400) << QSizeF(800, 420) << QRectF(347.5, 0, 105, 420);
        QTest::newRow("one pixel side") << QSize(1, 1) << QSizeF(800, 420) << QRectF(190, 0, 420, 420);
        // A picture without pixels has no ratio to scale by; the expected frame is an empty one at
        // the middle of the area.
        QTest::newRow("empty picture") << QSize(0, 0) << QSizeF(800, 420) << QRectF(400, 210, 0, 0);
    }
    void fitting()
    {
        QFETCH(QSize, pixels);
        QFETCH(QSizeF, area);
        QFETCH(QRectF, frame);
        QCOMPARE(CanvasFit::imageFrame(pixels, area), frame);
    }

    // With nothing selected every box is listed; a selected box is then the
    // only one anywhere; an index beyond the lists lists nothing.
    void overlaysPerSelection_data()
    {
        QTest::addColumn<QString>("selection"); // kind letter and index: t1, c0, b1, p, or "" for none
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("cards");
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("pot");
        QTest::newRow("nothing") << "" << "tok_0 tok_1 tok_2" << "card_0 card_1" << "board_0 board_1" << "pot";
        QTest::newRow("token") << "t1" << "tok_1*" << "" << "" << "";
        QTest::newRow("player card") << "c1" << "" << "card_1*" << "" << "";
        QTest::newRow("board card") << "b0" << "" << "" << "board_0*" << "";
        QTest::newRow("pot") << "p" << "" << "" << "" << "pot*";
        // The fixture has three tokens and two board cards, so 7 and 5 lie past the ends. Such a
        // selection still hides the other boxes rather than counting as none.
        QTest::newRow("stale token") << "t7" << "" << "" << "" << "";
        QTest::newRow("stale board card") << "b5" << "" << "" << "" << "";
    }
    void overlaysPerSelection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, tokens);
        QFETCH(QString, cards);
        QFETCH(QString, board);
        QFETCH(QString, pot);
        Loaded loaded;
        VisualizerViewModel &vm = loaded.vm;
        // For "" and "p" there are no digits and this is 0, which goes unused because neither of
        // those selections takes an index.
        const int index = selection.mid(1).toInt();
        if (selection.startsWith('t'))
            vm.selectToken(index);
        else if (selection.startsWith('c'))
            vm.selectPlayerCardBox(index);
        else if (selection.startsWith('b'))
            vm.selectBoardCard(index);
        else if (selection == "p")
            vm.selectPot();
        QCOMPARE(ids(vm, Kind::tokens), tokens);
        QCOMPARE(ids(vm, Kind::cards), cards);
        QCOMPARE(ids(vm, Kind::board), board);
        QCOMPARE(ids(vm, Kind::pot), pot);
        // Selecting is not an edit, so it must not make the manifest look changed.
        QVERIFY(!vm.state().isDirty);
    }

    void tokenColours_data()
    {
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("stack");
        QTest::addColumn<int>("bet");
        QTest::addColumn<QList<int>>("colours");
        // Colours travel as ints so that the column and the comparison can use a plain QList<int>,
        // one entry per token.
        const auto c = [](Color a, Color b, Color d) { return QList<int>{int(a), int(b), int(d)}; };
        QTest::newRow("stack only") << -1 << 1 << -1 << c(Color::fadedBlue, Color::blue, Color::fadedBlue);
        QTest::newRow("all three") << 0 << 1 << 2 << c(Color::green, Color::blue, Color::red);
        // Two roles on one token show which wins: the name goes before the bet here, and the stack
        // before the bet in the next row. Tokens without a role are faded.
        QTest::newRow("name and bet on one token") << 2 << -1 << 2 << c(Color::fadedBlue, Color::fadedBlue, Color::green);
        QTest::newRow("stack and bet on one token") << -1 << 0 << 0 << c(Color::blue, Color::fadedBlue, Color::fadedBlue);
    }
    void tokenColours()
    {
        QFETCH(int, name);
        QFETCH(int, stack);
        QFETCH(int, bet);
        QFETCH(QList<int>, colours);
        Json::Value json = test::manifestJson(1);
        Json::Value &h = json["players"][0]["hypothesis"];
        // The fixture already names token 0, so that key is removed first; -1 in a row then means
        // that the role is absent.
        h.erase("nameTokenIndex");
        if (name >= 0)
            h["nameTokenIndex"] = name;
        if (stack >= 0)
            h["stackTokenIndex"] = stack;
        if (bet >= 0)
            h["betTokenIndex"] = bet;
        Loaded loaded(json);
        QList<int> got;
        for (const auto &item : loaded.vm.overlayItems(Kind::tokens))
            got << int(item.color);
        QCOMPARE(got, colours);
        // The label is the token's own text, whatever role the row gave it.
        QCOMPARE(loaded.vm.overlayItems(Kind::tokens).front().label, QStringLiteral("Seat1"));
    }

    // Which overlay takes the pointer, and how bright each is, by layer and selection.
    void overlayInput_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("input"); // t c b p for the overlays that take it
        QTest::addColumn<QString>("dimmed");
        // Board and pot take the pointer on every layer and stay bright, while tokens and player
        // cards do so on their own layer. Once a box is selected, only its overlay takes input.
        QTest::newRow("tokens layer") << int(EditLayer::tokens) << "" << "tbp" << "c";
        QTest::newRow("cards layer") << int(EditLayer::cards) << "" << "cbp" << "t";
        QTest::newRow("board layer") << int(EditLayer::board) << "" << "bp" << "tc";
        QTest::newRow("card selected") << int(EditLayer::cards) << "c0" << "c" << "t";
        QTest::newRow("pot selected") << int(EditLayer::board) << "p" << "p" << "tc";
        QTest::newRow("board card selected") << int(EditLayer::board) << "b1" << "b" << "tc";
    }
    void overlayInput()
    {
        QFETCH(int, layer);
        QFETCH(QString, selection);
        QFETCH(QString, input);
        QFETCH(QString, dimmed);
        Loaded loaded;
        VisualizerViewModel &vm = loaded.vm;
        vm.setActiveLayer(EditLayer(layer));
        // The digit in the row is not read: the indexes 0 and 1 are fixed here to match "c0" and
        // "b1".
        if (selection.startsWith('c'))
            vm.selectPlayerCardBox(0);
        else if (selection.startsWith('b'))
            vm.selectBoardCard(1);
        else if (selection == "p")
            vm.selectPot();
        QString takes, dim;
        // Letters are gathered in the order t, c, b, p, so the expected strings have to be written
        // in that order too.
        for (const auto &[letter, kind] : {std::pair{'t', Kind::tokens}, std::pair{'c', Kind::cards},
                                           std::pair{'b', Kind::board}, std::pair{'p', Kind::pot}}) {
            if (vm.overlayTakesInput(kind))
                takes += letter;
            if (vm.overlayOpacity(kind) < 1)
                dim += letter;
        }
        QCOMPARE(takes, input);
        QCOMPARE(dim, dimmed);
    }

    // A written box stays inside its picture, at least 0.02 on each side.
    void setterClamp_data()
    {
        QTest::addColumn<QRectF>("written");
        QTest::addColumn<QRectF>("stored");
        // The box is moved, not cut: 0.95 + 0.2 passes 1, so x becomes 1 - 0.2 = 0.8 and the width
        // stays.
        QTest::newRow("past the right edge") << QRectF(0.95, 0.1, 0.2, 0.3) << QRectF(0.8, 0.1, 0.2, 0.3);
        QTest::newRow("too small") << QRectF(0.5, 0.5, 0.01, 0.01) << QRectF(0.5, 0.5, 0.02, 0.02);
        QTest::newRow("above and left") << QRectF(-0.1, -0.2, 0.3, 0.3) << QRectF(0, 0, 0.3, 0.3);
        QTest::newRow("below") << QRectF(0.2, 1.2, 0.3, 0.3) << QRectF(0.2, 0.7, 0.3, 0.3);
        // Shows that the size is settled before the position: the width grows from 0.001 to 0.02,
        // then x moves to 1 - 0.02 = 0.98. The other way round, 0.995 would be kept and the box
        // would end at 1.015.
        QTest::newRow("tiny at the edge") << QRectF(0.995, 0.5, 0.001, 0.2) << QRectF(0.98, 0.5, 0.02, 0.2);
        // The width is cut to 1, which leaves 0 as the only possible x.
        QTest::newRow("wider than the picture") << QRectF(0.3, 0.1, 1.5, 0.2) << QRectF(0, 0.1, 1, 0.2);
        QTest::newRow("inside") << QRectF(0.1, 0.2, 0.3, 0.4) << QRectF(0.1, 0.2, 0.3, 0.4);
    }
    void setterClamp()
    {
        QFETCH(QRectF, written);
        QFETCH(QRectF, stored);
        for (Kind kind : {Kind::tokens, Kind::cards, Kind::board, Kind::pot}) {
            // A fresh fixture per kind, so the dirty flag checked below comes from this write and
            // not from the one before.
            Loaded loaded;
            // The index is 1 for tokens, cards and board cards, and 0 for the pot, of which there
            // is one.
            loaded.vm.setBoxRect(kind, 0, 1 - (kind == Kind::pot), Rect::fromQRectF(written));
            const std::optional<Rect> box = loaded.vm.boxRect(kind, 0, 1 - (kind == Kind::pot));
            QVERIFY(box);
            // qFuzzyCompare is relative and does not work against zero, so x and y, which may be
            // 0, are shifted by 1. Width and height are at least 0.02 and need no shift.
            QVERIFY2(qFuzzyCompare(box->x + 1, stored.x() + 1) && qFuzzyCompare(box->y + 1, stored.y() + 1)
                         && qFuzzyCompare(box->width, stored.width()) && qFuzzyCompare(box->height, stored.height()),
                     qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box->x).arg(box->y).arg(box->width).arg(box->height)));
            QVERIFY(loaded.vm.state().isDirty);
            QCOMPARE(loaded.vm.state().status, QStringLiteral("Edited"));
        }
    }

    // Writes and nudges aimed at boxes that are gone change nothing.
    void staleIndexes()
    {
        Json::Value json = test::manifestJson(2);
        Loaded loaded;
        VisualizerViewModel &vm = loaded.vm;
        vm.selectPlayerCardBox(1);
        Json::Value fewer = test::manifestJson(2);
        fewer["players"][0]["hypothesis"]["cardsRects"] = Json::Value::array();
        fewer["players"][0]["tokens"] = Json::Value::array();
        fewer["table"].erase("potRect");
        fewer["table"].erase("boardCardsRects");
        // Written as a second manifest into the same folder; loading it replaces the boxes under a
        // selection made in the first.
        test::writeManifest(loaded.dir.path(), "b", fewer);
        vm.loadSelectedManifest(loaded.dir.filePath("manifest_b.json"));
        settle(vm);
        QVERIFY(vm.state().manifest);
        // The selected index survives the load although the new list is empty, which is the stale
        // state the writes below must withstand.
        QCOMPARE(vm.state().selectedCardIdx, std::optional<int>(1));
        QVERIFY(vm.overlayItems(Kind::cards).empty());
        vm.nudgeSelectedBox(Kind::cards, [](const Rect &r) { return Rect{r.x + 0.1, r.y, r.width, r.height}; });
        for (Kind kind : {Kind::tokens, Kind::cards, Kind::board})
            vm.setBoxRect(kind, 0, 1, Rect{0.1, 0.1, 0.2, 0.2});
        // Here the player position is out of range, 7 with two players, rather than the box index.
        vm.setBoxRect(Kind::cards, 7, 0, Rect{0.1, 0.1, 0.2, 0.2});
        // Checked before the pot is written, since that write is a real edit.
        QVERIFY(!vm.state().isDirty);
        // The pot box is made when written: it belongs to the table, not to a list.
        vm.setBoxRect(Kind::pot, 0, 0, Rect{0.7, 0.06, 0.2, 0.1});
        QVERIFY(vm.state().manifest->table.potRect.has_value());
    }
};

// No display is needed: the view model is driven directly, and the core event loop is enough for
// its file work to finish.
QTEST_GUILESS_MAIN(TestAnnotatorBoxes)
#include "test_annotator_boxes.moc"
