// The inspector's operations without widgets: token assignment and values,
// card boxes and labels, the board and the pot, card pictures and pot text
// recognition (with the real Tesseract engine for one rendered amount).
#include "AnnotatorFixtures.h"
#include "support/OCRSampleImages.h"

#include "annotator/VisualizerViewModel.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <future>

using namespace quorvel;
using Field = VisualizerViewModel::TokenField;

namespace {

// Runs the event loop until the view model reports no pending file work, for up to 20 seconds.
// Tests call it after opening, saving or recognising and before they look at the result, because
// that work may still be going on when the starting call returns.
void settle(const VisualizerViewModel &vm)
{
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isFileWorkPending(), 20000);
}

// Turns a per-card list into one comparable string and keeps three cases apart: an absent list
// gives "-", a present but empty list gives an empty string, and an absent entry gives "null". A
// label for the first of three boxes reads "Qs,null,null".
QString texts(const std::optional<OptionalStrings> &list)
{
    if (!list)
        return "-";
    QStringList parts;
    for (const auto &entry : *list)
        parts << entry.value_or("null");
    return parts.join(',');
}

// Prints each box as x, y, width, height. Numbers are formatted with six significant digits, so
// rounding noise from sums such as 0.38 + 0.12 still prints as 0.5 and the boxes can be compared
// as text.
QString rects(const std::vector<Rect> &boxes)
{
    QStringList parts;
    for (const Rect &r : boxes)
        parts << QStringLiteral("%1 %2 %3 %4").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
    return parts.join(" | ");
}

// A folder with one snapshot made from `json`, opened.
class Loaded {
public:
    // Files are written before the folder is opened, so the view model finds them when it scans.
    // Passing false for `pictures` leaves a manifest with no images, which is how the "no board
    // picture" case is made.
    explicit Loaded(const Json::Value &json = test::manifestJson(2), bool pictures = true)
    {
        test::writeManifest(dir.path(), "a", json);
        if (pictures) {
            // The board is 400 by 120 pixels and boxes are fractions of that, so an x of 0.26
            // falls at pixel 104.
            test::writeImage(dir.filePath("board_a.png"), QSize(400, 120), QColor(30, 110, 60));
            test::writeImage(dir.filePath("player1_a.png"), QSize(300, 90), QColor(40, 60, 160));
        }
        vm.chooseFolder(dir.path());
        settle(vm);
        // m() and h() dereference the manifest without a check, so a fixture that did not load
        // ends the run here with its status text.
        if (!vm.state().manifest)
            qFatal("fixture manifest did not load: %s", qPrintable(vm.state().status));
    }
    // Goes through the view model's state on each call, so after another manifest is loaded the
    // same accessor shows the new one. A test that needs the earlier values takes a copy, as
    // tokenAssignment does with `before`.
    const DatasetManifest &m() const { return *vm.state().manifest; }
    const PlayerHypothesis &h(std::size_t p = 0) const { return m().players[p].hypothesis; }

    // Declared before `vm` so that it is destroyed after it: the folder stays on disk for as long
    // as the view model exists.
    QTemporaryDir dir;
    VisualizerViewModel vm;
};

// Gives the adding tests a known start: player 0 has an empty box list, while the board boxes, the
// pot box and the pot text are missing altogether. Default positions then count from the first
// box. Player 1 is left as the fixture made it.
Json::Value withoutCards()
{
    Json::Value json = test::manifestJson(2);
    json["players"][0]["hypothesis"]["cardsRects"] = Json::Value::array();
    json["table"].erase("boardCardsRects");
    json["table"].erase("potRect");
    json["table"].erase("pot");
    return json;
}

// A picture whose pixel (x, y) is (x, y, 0), so a cut tells where it came from.
QImage coordinateImage(QSize size)
{
    // A colour channel holds 0 to 255, so positions are unambiguous only up to 256 pixels a side.
    // The one caller uses 101 by 51 and saves as PNG, which is lossless and keeps the values
    // exact.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    return image;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Every test builds its own folder and view model, so none depends on the
// order of running.
class TestAnnotatorLayers : public QObject {
    Q_OBJECT

private slots:
    // A token becomes the player's name, stack or bet exactly as read, with its position.
    void tokenAssignment()
    {
        // The added token is addressed as index 3, which relies on the fixture giving player 0
        // three tokens. Its box is written as an origin pair followed by a size pair, in fractions
        // of the picture.
        Json::Value json = test::manifestJson(2);
        json["players"][0]["tokens"].push_back(
            {{"text", "12,50"}, {"box", {{0.5, 0.1}, {0.1, 0.3}}}, {"confidence", 0.7}});
        Loaded loaded(json);
        VisualizerViewModel &vm = loaded.vm;
        vm.assignToken(0, 3, Field::stack);
        // The text keeps its comma: "12,50" is stored as a string and not parsed into a number.
        QCOMPARE(loaded.h().stack, std::optional<QString>("12,50"));
        QCOMPARE(loaded.h().stackTokenIndex, std::optional<qint64>(3));
        QCOMPARE(vm.state().status, QStringLiteral("Edited"));
        // Assigning the name twice shows that the second token replaces both the text and the
        // index of the first.
        vm.assignToken(0, 3, Field::name);
        vm.assignToken(0, 1, Field::name);
        QCOMPARE(loaded.h().name, std::optional<QString>("1,060.90"));
        QCOMPARE(loaded.h().nameTokenIndex, std::optional<qint64>(1));
        // Token 1 is already the name; one token may fill two fields at the same time.
        vm.assignToken(0, 1, Field::bet);
        QCOMPARE(loaded.h().bet, loaded.h().name);
        QCOMPARE(loaded.h().betTokenIndex, std::optional<qint64>(1));
        QCOMPARE(loaded.h().stackTokenIndex, std::optional<qint64>(3)); // the other fields stay
        // Another player and the selection are untouched.
        QCOMPARE(loaded.h(1).nameTokenIndex, std::optional<qint64>(0));
        QVERIFY(!vm.hasSelection());
        // Nothing happens for a token or a player that is not there.
        const DatasetManifest before = loaded.m();
        // Player 0 has four tokens, so index 9 is past the end, and player 5 does not exist among
        // two. Both calls must return without changing player 0.
        vm.assignToken(0, 9, Field::bet);
        vm.assignToken(5, 0, Field::bet);
        QVERIFY(loaded.h() == before.players[0].hypothesis);
    }

    // A value and its token index go together: clearing the stack drops both, so no index is left
    // pointing at a token whose text is gone. The name and its index must survive.
    void clearValue()
    {
        Json::Value json = test::manifestJson(2);
        json["players"][0]["hypothesis"]["stack"] = "1,060.90";
        json["players"][0]["hypothesis"]["stackTokenIndex"] = 1;
        Loaded loaded(json);
        loaded.vm.clearPlayerValue(0, Field::stack);
        QVERIFY(!loaded.h().stack && !loaded.h().stackTokenIndex);
        QCOMPARE(loaded.h().name, std::optional<QString>("Seat1"));
        QCOMPARE(loaded.h().nameTokenIndex, std::optional<qint64>(0));
        QVERIFY(loaded.vm.state().isDirty);
        QCOMPARE(loaded.vm.state().status, QStringLiteral("Edited"));
    }

    // Player card boxes: at most two, each new one selected; Clear All leaves
    // present, empty lists, written as [].
    void playerCardBoxes()
    {
        Loaded loaded(withoutCards());
        VisualizerViewModel &vm = loaded.vm;
        // The pot is selected first so that the check after the add can show the two selections
        // living side by side.
        vm.selectPot();
        vm.addPlayerCard(0);
        QCOMPARE(rects(loaded.h().cardsRects), QStringLiteral("0.38 0.08 0.22 0.32"));
        QCOMPARE(vm.state().selectedCardIdx, std::optional<int>(0));
        QVERIFY(vm.state().selectedPot); // the card's own add keeps a pot selection
        QCOMPARE(texts(loaded.h().cardsLabels), QStringLiteral("null"));
        QCOMPARE(texts(loaded.h().cardsSuggested), QStringLiteral("null"));
        vm.addPlayerCard(0);
        // The third add goes past the limit of two. It must change nothing: the boxes stay at x
        // 0.38 and 0.38 + 0.12 = 0.5, and the selection stays on index 1.
        vm.addPlayerCard(0);
        QCOMPARE(rects(loaded.h().cardsRects), QStringLiteral("0.38 0.08 0.22 0.32 | 0.5 0.08 0.22 0.32"));
        QCOMPARE(vm.state().selectedCardIdx, std::optional<int>(1));
        vm.clearPlayerCards(0);
        QVERIFY(loaded.h().cardsRects.empty() && !vm.state().selectedCardIdx);
        // An empty string from texts() means a present, empty list; an absent one would give "-"
        // and fail.
        for (const auto *list : {&loaded.h().cardsLabels, &loaded.h().cardsCrops, &loaded.h().cardsHashes,
                                 &loaded.h().cardsSuggested})
            QCOMPARE(texts(*list), QString());
        vm.saveManifest();
        settle(vm);
        // The saved file is parsed again because the lists in memory do not show how empty ones
        // are written.
        QFile file(loaded.dir.filePath("manifest_a.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json::Value written = Json::Value::parse(file.readAll().toStdString());
        for (const char *key : {"cardsRects", "cardsLabels", "cardsCrops", "cardsHashes", "cardsSuggested"})
            QVERIFY2(written["players"][0]["hypothesis"][key] == Json::Value::array(), key);
    }

    // A new box never takes over the entries that lay beyond the old boxes.
    void newBoxInheritsNothing()
    {
        // One box but two crops, hashes and suggestions: the second entries are left over. When a
        // second box is added it must get null, so "h1,h2" becomes "h1,null" and the new card does
        // not show another card's data. The board has the same case with three crops for one box.
        Json::Value json = test::manifestJson(2);
        Json::Value &h = json["players"][0]["hypothesis"];
        h["cardsRects"] = {{{0.38, 0.08}, {0.22, 0.32}}};
        h["cardsCrops"] = {"CardsCrops/Players/a/p1_c1.png", "CardsCrops/Players/a/p1_c2.png"};
        h["cardsHashes"] = {"h1", "h2"};
        h["cardsSuggested"] = {"Ah", "Kd"};
        json["table"]["boardCardsRects"] = {{{0.18, 0.1}, {0.2, 0.3}}};
        json["table"]["boardCardsCrops"] = {"b1.png", "b2.png", "b3.png"};
        Loaded loaded(json);
        loaded.vm.addPlayerCard(0);
        QCOMPARE(texts(loaded.h().cardsCrops), QStringLiteral("CardsCrops/Players/a/p1_c1.png,null"));
        QCOMPARE(texts(loaded.h().cardsHashes), QStringLiteral("h1,null"));
        QCOMPARE(texts(loaded.h().cardsSuggested), QStringLiteral("Ah,null"));
        loaded.vm.addBoardCard();
        QCOMPARE(texts(loaded.m().table.boardCardsCrops), QStringLiteral("b1.png,null"));
    }

    // Board boxes: five at most, the fifth kept inside the picture; removals
    // trim the per-card lists and drop a selection past the end.
    void boardBoxes()
    {
        Loaded loaded(withoutCards());
        VisualizerViewModel &vm = loaded.vm;
        // Six adds for five places. Each box starts 0.16 to the right of the last: 0.18, 0.34,
        // 0.5, 0.66, 0.82. The fifth would end at 0.82 + 0.2 = 1.02, so its width is cut to 0.18
        // to end at 1.
        for (int i = 0; i < 6; ++i)
            vm.addBoardCard();
        QCOMPARE(rects(*loaded.m().table.boardCardsRects),
                 QStringLiteral("0.18 0.1 0.2 0.3 | 0.34 0.1 0.2 0.3 | 0.5 0.1 0.2 0.3 | 0.66 0.1 0.2 0.3 | "
                                "0.82 0.1 0.18 0.3"));
        // The refused sixth add leaves the selection on the last box that was made.
        QCOMPARE(vm.state().selectedBoardIdx, std::optional<int>(4));
        QCOMPARE(loaded.m().table.boardCardsLabels->size(), std::size_t(5));
        // A label on the first card shows from which end the lists are trimmed: it must still be
        // there once the last two boxes are gone.
        vm.setBoardCardLabelText("qs", 0);
        vm.removeLastBoardCards(2);
        QCOMPARE(loaded.m().table.boardCardsRects->size(), std::size_t(3));
        // Index 4 was selected and only 0 to 2 remain, so the selection is dropped instead of
        // moved to a neighbour.
        QVERIFY(!vm.state().selectedBoardIdx);
        QCOMPARE(texts(loaded.m().table.boardCardsLabels), QStringLiteral("Qs,null,null"));
        QCOMPARE(loaded.m().table.boardCardsHashes->size(), std::size_t(3));
        vm.selectBoardCard(0);
        // Asking for five when three are left empties the board. The lists stay present and empty,
        // and the selection of card 0 goes too.
        vm.removeLastBoardCards(5);
        QVERIFY(loaded.m().table.boardCardsRects->empty());
        QCOMPARE(texts(loaded.m().table.boardCardsLabels), QString());
        QVERIFY(!vm.state().selectedBoardIdx);
    }

    // "Add Pot" makes and selects the box; "Pot" only selects; the trash takes
    // the box and the text.
    void potBox()
    {
        Loaded loaded(withoutCards());
        VisualizerViewModel &vm = loaded.vm;
        vm.selectBoardCard(0);
        vm.addOrSelectPot();
        QVERIFY(loaded.m().table.potRect == (Rect{0.7, 0.06, 0.2, 0.1}));
        QVERIFY(vm.state().selectedPot && !vm.state().selectedBoardIdx);
        QVERIFY(vm.state().isDirty);
        // Saving clears the dirty flag and clearSelection drops the pot selection, so the second
        // call has to select the box again and would show up as dirty if it also changed the
        // manifest.
        vm.saveManifest();
        settle(vm);
        vm.clearSelection();
        vm.addOrSelectPot();
        QVERIFY(vm.state().selectedPot && !vm.state().isDirty);
        // withoutCards took the pot text away, so one is set here to give removePot both a box and
        // a text to remove.
        vm.editManifest([](DatasetManifest &m) { m.table.pot = QStringLiteral("300"); });
        vm.removePot();
        QVERIFY(!loaded.m().table.potRect && !loaded.m().table.pot && !vm.state().selectedPot);
    }

    // Typed labels are stored normalised on commit; picked ones as they are.
    void labelWrites_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("caption");
        QTest::newRow("lower case") << "ah" << "Ah" << "Ah";
        QTest::newRow("spaces around") << " kS " << "Ks" << "Ks";
        QTest::newRow("BACK") << "BACK" << "back" << "back";
        // A ten typed as "10h" is not turned into "Th". It is stored as "1h", which the caption
        // reports as Invalid.
        QTest::newRow("ten") << "10h" << "1h" << "Invalid";
        // Clearing the field stores an empty string, not null, yet the caption is the same dash
        // that an absent label gets.
        QTest::newRow("emptied") << "" << "" << "\u2014";
    }
    void labelWrites()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, caption);
        Loaded loaded;
        // The argument order is text, player, card here, while setPlayerCardLabel takes player,
        // card, label. Writing to card 1 also shows that card 0 stays null.
        loaded.vm.setPlayerCardLabelText(typed, 0, 1);
        QCOMPARE(texts(loaded.h().cardsLabels), QStringLiteral("null,") + stored);
        // The first write brings every per-card list to one entry per box.
        QCOMPARE(texts(loaded.h().cardsHashes), QStringLiteral("null,null"));
        QCOMPARE(VisualizerViewModel::labelCaption((*loaded.h().cardsLabels)[1]).text, caption);
        QCOMPARE(VisualizerViewModel::labelCaption((*loaded.h().cardsLabels)[1]).invalid, caption == "Invalid");
        // The board goes through the same rows, so both label paths must normalise alike.
        loaded.vm.setBoardCardLabelText(typed, 1);
        QCOMPARE(texts(loaded.m().table.boardCardsLabels), QStringLiteral("null,") + stored);
        QVERIFY(loaded.vm.state().isDirty);
    }

    void pickedLabels()
    {
        Loaded loaded;
        loaded.vm.setPlayerCardLabel(0, 0, QStringLiteral("Qh"));
        loaded.vm.setPlayerCardBack(0, 1);
        QCOMPARE(texts(loaded.h().cardsLabels), QStringLiteral("Qh,back"));
        loaded.vm.setBoardCardBack(0);
        QCOMPARE(texts(loaded.m().table.boardCardsLabels), QStringLiteral("back,null"));
        // A label stored elsewhere in lower case reads as valid.
        QCOMPARE(VisualizerViewModel::labelCaption(QStringLiteral("kd")).text, QStringLiteral("Kd"));
        QCOMPARE(VisualizerViewModel::labelCaption(std::nullopt).text, QStringLiteral("\u2014"));
    }

    // A card's picture: the saved crop when it reads, else the cut of its box,
    // else nothing.
    void cardPictures_data()
    {
        QTest::addColumn<QString>("crop"); // the stored path
        QTest::addColumn<bool>("writeCrop");
        QTest::addColumn<bool>("boardPicture");
        QTest::addColumn<QString>("expected"); // saved, cut, none
        QTest::newRow("saved crop") << "CardsCrops/Board/a/b1.png" << true << true << "saved";
        QTest::newRow("saved crop, no region picture") << "CardsCrops/Board/a/b1.png" << true << false << "saved";
        QTest::newRow("missing crop file") << "CardsCrops/Board/a/b1.png" << false << true << "cut";
        QTest::newRow("crop not a picture") << "CardsCrops/Board/a/b1.txt" << true << true << "cut";
        QTest::newRow("empty path") << "" << false << true << "cut";
        // The target of this path does exist, as a red picture beside the folder. If the path were
        // followed the result would be "saved" instead of "cut".
        QTest::newRow("path out of the folder") << "../b1.png" << false << true << "cut";
        QTest::newRow("no crop, no picture") << "" << false << false << "none";
    }
    void cardPictures()
    {
        QFETCH(QString, crop);
        QFETCH(bool, writeCrop);
        QFETCH(bool, boardPicture);
        QFETCH(QString, expected);
        QTemporaryDir parent;
        // The manifest folder sits one level below the temporary directory, which leaves room for
        // a real file outside it that is still removed with the test.
        const QString folder = parent.filePath("day");
        Json::Value json = test::manifestJson(1);
        // Only the first card gets the stored path; the second entry is null.
        json["table"]["boardCardsCrops"] = {crop.toStdString(), nullptr};
        test::writeManifest(folder, "a", json);
        if (boardPicture)
            test::writeImage(folder + "/board_a.png", QSize(400, 120), QColor(30, 110, 60));
        if (writeCrop && crop.endsWith(".png"))
            test::writeImage(folder + "/" + crop, QSize(20, 28), Qt::red);
        if (writeCrop && crop.endsWith(".txt"))
            test::writeText(folder + "/" + crop, "not a picture");
        // Outside the folder: must never be read.
        test::writeImage(parent.filePath("b1.png"), QSize(20, 28), Qt::red);
        VisualizerViewModel vm;
        vm.chooseFolder(folder);
        settle(vm);
        const std::optional<QImage> picture = vm.boardCardImage(0);
        // Saved crops are solid red and the board is green, so one pixel tells which source was
        // used.
        const QString got = !picture ? "none" : picture->pixelColor(5, 5) == QColor(Qt::red) ? "saved" : "cut";
        QCOMPARE(got, expected);
        // The left edge is 0.26 × 400 = 104 and the right edge 104 + 0.22 × 400 = 192, so the cut
        // is about 88 pixels wide. These numbers repeat the fixture's first board box and the
        // 400-pixel board, and must change with them.
        if (got == "cut")
            QCOMPARE(picture->size(), QSize(int(std::ceil(0.26 * 400 + 0.22 * 400)) - 104, 39));
        QVERIFY(!vm.boardCardImage(2)); // past the boxes
    }

    // Fractional edges widen to whole pixels: x 10.1…40.4 → 10…41, y 10.2…30.6 → 10…31.
    void cutRounding()
    {
        QTemporaryDir dir;
        Json::Value json = test::manifestJson(1);
        // The card and the pot get the same box, so one set of expected numbers covers both
        // cutting paths. The sums are 0.1 × 101 = 10.1 and (0.1 + 0.3) × 101 = 40.4 across, 0.2 ×
        // 51 = 10.2 and (0.2 + 0.4) × 51 = 30.6 down.
        json["table"]["boardCardsRects"] = {{{0.1, 0.2}, {0.3, 0.4}}};
        json["table"]["potRect"] = {{0.1, 0.2}, {0.3, 0.4}};
        test::writeManifest(dir.path(), "a", json);
        QVERIFY(coordinateImage(QSize(101, 51)).save(dir.filePath("board_a.png")));
        VisualizerViewModel vm;
        vm.chooseFolder(dir.path());
        settle(vm);
        // No crop file is written in this test, so the card picture has to come from the box as
        // well.
        for (const std::optional<QImage> &cut : {vm.boardCardImage(0), vm.potCropImage()}) {
            QVERIFY(cut);
            QCOMPARE(cut->size(), QSize(31, 21));
            // The first pixel carries its own source position, which proves the cut starts at (10,
            // 10) and is not merely the right size.
            QCOMPARE(QColor(cut->pixel(0, 0)), QColor(10, 10, 0));
        }
        // A box wholly outside the picture cuts nothing.
        vm.editManifest([](DatasetManifest &m) { m.table.potRect = Rect{1.2, 0.1, 0.2, 0.2}; });
        QVERIFY(!vm.potCropImage());
    }

    // Pot text recognition with a recogniser that answers as told.
    void potReadings_data()
    {
        QTest::addColumn<QString>("setup"); // "", "noPot", "noBoard", "outside"
        QTest::addColumn<QString>("answer"); // text, "<none>", "<error>"
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("pot"); // "-" for none
        QTest::addColumn<bool>("dirty");
        QTest::newRow("amount") << "" << "1,250" << "Pot OCR: 1,250" << "1,250" << true;
        // A reading equal to the stored text still marks the manifest dirty.
        QTest::newRow("same value again") << "" << "100" << "Pot OCR: 100" << "100" << true;
        // Finding nothing is a valid answer and removes the old "100", whereas a failure in the
        // next row keeps it and leaves the manifest unedited.
        QTest::newRow("nothing read") << "" << "<none>" << "Pot OCR: not found" << "-" << true;
        QTest::newRow("recogniser failed") << "" << "<error>" << "Pot OCR: failed" << "100" << false;
        QTest::newRow("no pot box") << "noPot" << "1" << "Pot OCR: set potRect first" << "100" << false;
        QTest::newRow("no board picture") << "noBoard" << "1" << "Pot OCR: no board image" << "100" << false;
        QTest::newRow("box outside the picture") << "outside" << "1" << "Pot OCR: no board image" << "100" << false;
    }
    void potReadings()
    {
        QFETCH(QString, setup);
        QFETCH(QString, answer);
        QFETCH(QString, status);
        QFETCH(QString, pot);
        QFETCH(bool, dirty);
        Json::Value json = test::manifestJson(1);
        // Starting from "100" makes the three outcomes distinct: replaced by the answer, removed,
        // or kept.
        json["table"]["pot"] = "100";
        if (setup == "noPot")
            json["table"].erase("potRect");
        // The box starts at 1.5 picture widths, so there is nothing to cut, and the status is the
        // same as for a missing board picture.
        if (setup == "outside")
            json["table"]["potRect"] = {{1.5, 0.1}, {0.2, 0.2}};
        Loaded loaded(json, setup != "noBoard");
        VisualizerViewModel &vm = loaded.vm;
        int calls = 0;
        // The recogniser has three kinds of answer: an error, success with no text, and success
        // with text. It may run on another thread, so `calls` is read only after settle, and the
        // answer is captured by value.
        vm.setPotTextRecognizer([&calls, answer](const QImage &image) -> Expected<std::optional<QString>> {
            ++calls;
            if (image.isNull())
                return makeError("null picture");
            if (answer == "<error>")
                return makeError("engine down");
            if (answer == "<none>")
                return std::optional<QString>();
            return std::optional<QString>(answer);
        });
        vm.startPotOCR();
        settle(vm);
        QCOMPARE(vm.state().status, status);
        QCOMPARE(loaded.m().table.pot.value_or("-"), pot);
        QCOMPARE(vm.state().isDirty, dirty);
        // Each setup other than the plain one must stop before the recogniser is called.
        QCOMPARE(calls, setup.isEmpty() ? 1 : 0);
    }

    // A reading that ends after another manifest was opened is dropped.
    void potReadingForAnotherManifest()
    {
        Loaded loaded;
        test::writeManifest(loaded.dir.path(), "b", test::manifestJson(1));
        VisualizerViewModel &vm = loaded.vm;
        // Holds the recogniser back until the test lets it go. Being declared after `loaded`, it
        // is destroyed first, and if a check fails early its destructor makes the future ready and
        // wakes the waiting recogniser.
        std::promise<void> release;
        // A shared future can be copied along with the lambda and waited on from a const call; a
        // plain future can only be moved.
        std::shared_future<void> released = release.get_future().share();
        vm.setPotTextRecognizer([released](const QImage &) -> Expected<std::optional<QString>> {
            released.wait();
            return std::optional<QString>(QStringLiteral("999"));
        });
        // The call returns while the recogniser is still waiting, so recognition has to run off
        // this thread; otherwise the test would block here.
        vm.startPotOCR();
        QVERIFY(vm.isPotOCRRunning());
        // The other manifest is asked for before the release, which guarantees that the reading
        // ends late. Releasing must come before settle, since the recogniser cannot finish without
        // it.
        vm.loadSelectedManifest(loaded.dir.filePath("manifest_b.json"));
        release.set_value();
        settle(vm);
        QVERIFY(!vm.isPotOCRRunning());
        // A reading that was not dropped would put "999" here and a "Pot OCR" line in the status.
        QCOMPARE(loaded.m().table.pot, std::optional<QString>("1,250"));
        QCOMPARE(vm.state().status, QStringLiteral("Loaded"));
    }

    // The real engine reads "1,250" from a rendered pot.
    void potReadWithTesseract()
    {
        QTemporaryDir dir;
        QImage board(640, 200, QImage::Format_RGB32);
        board.fill(QColor(22, 74, 44));
        // The picture includes the word "Pot:", while the expected result is the amount alone.
        const QImage amount = samples::renderLines({QStringLiteral("Pot: 1,250")},
                                                   samples::font(QStringLiteral("DejaVu Sans"), 28, true),
                                                   samples::palettes()[2], 8);
        {
            // The inner scope ends the painter before the board is saved.
            QPainter painter(&board);
            painter.drawImage(QPoint(400, 20), amount);
        }
        QVERIFY(board.save(dir.filePath("board_a.png")));
        Json::Value json = test::manifestJson(1);
        // The box starts 20 pixels left of and 10 above the amount drawn at (400, 20), and is 40
        // wider and 20 higher, which leaves an even margin all round. Dividing by 640 and 200
        // turns the pixels into fractions.
        json["table"]["potRect"] = {{380.0 / 640, 10.0 / 200}, {(amount.width() + 40.0) / 640, (amount.height() + 20.0) / 200}};
        // The fixture's own pot text is also "1,250", so it is removed; otherwise the last check
        // could pass without any reading.
        json["table"].erase("pot");
        test::writeManifest(dir.path(), "a", json);
        VisualizerViewModel vm;
        vm.chooseFolder(dir.path());
        settle(vm);
        // No recogniser is set in this test, so the built-in one is used. The wait below allows 30
        // seconds, more than settle does.
        vm.startPotOCR();
        QTRY_VERIFY_WITH_TIMEOUT(!vm.isPotOCRRunning(), 30000);
        QCOMPARE(vm.state().status, QStringLiteral("Pot OCR: 1,250"));
        QCOMPARE(vm.state().manifest->table.pot, std::optional<QString>("1,250"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestAnnotatorLayers)
#include "test_annotator_layers.moc"
