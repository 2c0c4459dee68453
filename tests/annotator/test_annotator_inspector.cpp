// The inspector column with its real widgets, offscreen: which column shows
// when, the player's values, tokens, card columns with the label editor, the
// board and pot controls.
#include "AnnotatorFixtures.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/files/ManifestDocument.h"
#include "annotator/views/VisualizerView.h"
#include "annotator/views/inspector/AnnotatorInspector.h"
#include "annotator/views/inspector/AnnotatorRectInfoButton.h"
#include "annotator/views/inspector/BoardSection.h"
#include "annotator/views/inspector/CardStrip.h"
#include "annotator/views/inspector/CardThumbnail.h"
#include "annotator/views/inspector/LayerPicker.h"
#include "annotator/views/inspector/PlayerCardsSection.h"
#include "annotator/views/inspector/PlayerValuesSection.h"
#include "annotator/views/inspector/TokenCell.h"
#include "annotator/views/inspector/TokensSection.h"
#include "widgets/controls/PillLabel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using Panel = AnnotatorInspector::Panel;

namespace {

// Each test that needs the widgets builds its own Screen, so no manifest, selection or focus
// setting carries over from another test. The constructor writes the files first, shows the view,
// then loads the folder and waits, so a test body starts with a manifest in place.
struct Screen {
    explicit Screen(const Json::Value &json = test::manifestJson(3))
    {
        test::writeManifest(dir.path(), "a", json);
        test::writeImage(dir.filePath("board_a.png"), QSize(400, 120), QColor(30, 110, 60));
        test::writeImage(dir.filePath("player1_a.png"), QSize(300, 90), QColor(40, 60, 160));
        view.resize(1100, 800);
        view.show();
        vm().chooseFolder(dir.path());
        settle();
    }
    // Folder loading, saving and similar work finish through the event loop, so a test calls this
    // before it reads their results. The wait keeps processing events for up to ten seconds. It is
    // a void function because the QTRY macro leaves by a plain return when it fails.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!vm().isFileWorkPending(), 10000); }
    // Keys go where a user's would: to the focus widget of the active window.
    bool activate()
    {
        // Activation is only a request to the window system, so the result comes from waiting for
        // it. Tests that use press() for real focus handling check this first, since without an
        // active window there may be no focus widget.
        view.activateWindow();
        return QTest::qWaitForWindowActive(&view);
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus widget is looked up again on each press, so a key follows any focus change the
        // previous key or click caused. With no focus widget the key goes to the view itself.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget *>(&view), Qt::Key(key), modifiers);
    }
    VisualizerViewModel &vm() { return view.model(); }
    AnnotatorInspector *inspector() { return view.inspector(); }
    // Searches the whole widget tree below the view. An empty name matches any object of type T,
    // and the result is null when there is none, which some tests use to show that a section is
    // absent.
    template <class T>
    T *find(const QString &name = QString()) { return view.findChild<T *>(name); }
    // Reads player index 0 whichever player is selected, and goes through the current state on
    // each call, so it follows edits and a change of manifest. It dereferences the manifest, so
    // one must be loaded.
    const PlayerHypothesis &h() { return vm().state().manifest->players[0].hypothesis; }

    // Declared before the view so that it is destroyed after it: the folder is removed only once
    // the widgets and their model are gone.
    QTemporaryDir dir;
    VisualizerView view;
};

// Flattens a label list for comparison. An absent first entry followed by "back" gives
// "null,back", while a missing list and an empty list both give an empty string, so an empty
// result means that no label is stored.
QString labels(const std::optional<OptionalStrings> &list)
{
    QStringList out;
    if (list)
        for (const auto &entry : *list)
            out << entry.value_or("null");
    return out.join(',');
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the test of the same base name then runs once per row.
class TestAnnotatorInspector : public QObject {
    Q_OBJECT

private slots:
    // The column exists with edit mode on and a manifest; for the selected
    // player on any layer, else for the board on the board layer.
    void whichColumn_data()
    {
        // The enums travel through the table as ints and are cast back in the test, so the columns
        // need no enum types of their own.
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<int>("player");
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("panel");
        QTest::newRow("player cards") << true << 1 << int(EditLayer::cards) << int(Panel::player);
        QTest::newRow("tokens") << true << 1 << int(EditLayer::tokens) << int(Panel::player);
        // The selected player decides the panel even on the board layer. The board section is
        // still expected inside that column, which the BoardSection check in the test covers.
        QTest::newRow("board with a player") << true << 1 << int(EditLayer::board) << int(Panel::player);
        QTest::newRow("edit mode off") << false << 1 << int(EditLayer::cards) << int(Panel::none);
        QTest::newRow("no such player, cards") << true << 9 << int(EditLayer::cards) << int(Panel::none);
        // Index 9 matches no player, so the layer decides: the board layer falls back to the board
        // panel, while the cards layer in the row above leaves the column hidden.
        QTest::newRow("no such player, board") << true << 9 << int(EditLayer::board) << int(Panel::board);
    }
    void whichColumn()
    {
        QFETCH(bool, editMode);
        QFETCH(int, player);
        QFETCH(int, layer);
        QFETCH(int, panel);
        Screen screen;
        screen.vm().setEditMode(editMode);
        screen.vm().setActiveLayer(EditLayer(layer));
        screen.vm().setSelectedPlayerIndex(player);
        screen.settle();
        QCOMPARE(int(screen.inspector()->panel()), panel);
        QCOMPARE(screen.inspector()->isVisible(), panel != int(Panel::none));
        // The section must not exist at all outside the board layer, as a hidden one would still
        // be found. For "board with a player" both conditions hold and it must be there; for
        // "tokens" the first fails and the search must return null.
        QCOMPARE(screen.find<BoardSection>() != nullptr, layer == int(EditLayer::board) && panel != int(Panel::none));
        if (panel == int(Panel::board)) {
            // The board column has no divider between the picker and the board section.
            auto *column = qobject_cast<QBoxLayout *>(screen.inspector()->layout());
            // A divider would be a layout item of its own and push the board section from index 1
            // to 2, so checking both positions proves there is none. The casts give QCOMPARE two
            // operands of the same type.
            QCOMPARE(column->itemAt(0)->widget(), static_cast<QWidget *>(screen.find<LayerPicker>()));
            QCOMPARE(column->itemAt(1)->widget(), static_cast<QWidget *>(screen.find<BoardSection>()));
        }
    }

    // The layer picker is locked while anything is selected; changing the layer clears the selection.
    void layerPicker()
    {
        Screen screen;
        auto *picker = screen.find<LayerPicker>();
        // Selecting through the model is enough to lock the picker. Escape is then sent straight
        // to the view, so this part does not depend on which widget has focus.
        screen.vm().selectPlayerCardBox(0);
        QVERIFY(!picker->isEnabled());
        QTest::keyClick(&screen.view, Qt::Key_Escape);
        QVERIFY(picker->isEnabled());
        screen.vm().setOption(&VisualizerState::selectedPot, false);
        // The button group uses the EditLayer values as button ids, so changing those values or
        // the ids alone would make this lookup miss.
        picker->buttons()->button(int(EditLayer::tokens))->click();
        QCOMPARE(screen.vm().state().activeLayer, EditLayer::tokens);
        QVERIFY(screen.find<TokensSection>() && screen.find<PlayerValuesSection>());
    }

    void playerValues()
    {
        // Covers the two ways a value can be missing: the name has no key at all, while the stack
        // is present but empty. Both must show the same dash. The values are read by position: 0
        // for name, 1 for stack, 2 for bet.
        Json::Value json = test::manifestJson(3);
        json["players"][0]["hypothesis"].erase("name");
        json["players"][0]["hypothesis"]["stack"] = "";
        json["players"][0]["hypothesis"]["bet"] = "200";
        json["players"][0]["hypothesis"]["betTokenIndex"] = 2;
        Screen screen(json);
        screen.vm().setActiveLayer(EditLayer::tokens);
        auto *values = screen.find<PlayerValuesSection>();
        QCOMPARE(values->shownValue(0), QStringLiteral("\u2014"));
        QCOMPARE(values->shownValue(1), QStringLiteral("\u2014"));
        QCOMPARE(values->shownValue(2), QStringLiteral("200"));
        // Clearing must drop the bet text and its token index together, otherwise the index would
        // keep pointing at a token for a value that is gone.
        screen.find<QToolButton>("clearBet")->click();
        QVERIFY(!screen.h().bet && !screen.h().betTokenIndex);
        QCOMPARE(screen.vm().state().status, QStringLiteral("Edited"));
    }

    // Tokens two to a row; a text button selects, Name/Stack/Bet assign.
    void tokens()
    {
        Json::Value json = test::manifestJson(3);
        // The fixture has three tokens, so these become indexes 3 and 4 and the total is five. The
        // odd count leaves a last row with a single cell.
        for (const char *text : {"x", "12,50"})
            json["players"][0]["tokens"].push_back({{"text", text}, {"box", {{0.5, 0.1}, {0.1, 0.3}}}, {"confidence", 0.5}});
        Screen screen(json);
        screen.vm().setActiveLayer(EditLayer::tokens);
        auto *section = screen.find<TokensSection>();
        QCOMPARE(section->shownCells().size(), std::size_t(5));
        // The fifth token starts the third row, at the left.
        TokenCell *fourth = section->cellFor(4);
        // Index 4 in two columns gives row 4 / 2 = 2 and column 4 % 2 = 0. It therefore shares its
        // x with cell 0 and lies one cell height plus the spacing below cell 2, which starts row
        // 1.
        QCOMPARE(fourth->x(), section->cellFor(0)->x());
        QCOMPARE(fourth->y(), section->cellFor(2)->y() + section->cellFor(2)->height() + TokensSection::kSpacing);
        QVERIFY(section->cellFor(1)->x() > fourth->x());
        QVERIFY(screen.find<QScrollArea>("tokensScroll")->height() <= 180);

        // Assigning stores two things, the token's text exactly as read and its index in the token
        // list. The comma in "12,50" must survive, so no number parsing may take place on the way.
        fourth->assignButton(VisualizerViewModel::TokenField::stack)->click();
        QCOMPARE(screen.h().stack, std::optional<QString>("12,50"));
        QCOMPARE(screen.h().stackTokenIndex, std::optional<qint64>(4));
        QVERIFY(!screen.vm().hasSelection()); // assigning does not select
        fourth->textButton()->click();
        QCOMPARE(screen.vm().state().selectedTokenIdx, std::optional<int>(4));
        QVERIFY(!screen.find<LayerPicker>()->isEnabled());
    }

    void noTokens()
    {
        Json::Value json = test::manifestJson(3);
        json["players"][0]["tokens"] = Json::Value::array();
        // The name's token index is removed along with the tokens, so it cannot refer to an entry
        // of the emptied list.
        json["players"][0]["hypothesis"].erase("nameTokenIndex");
        Screen screen(json);
        screen.vm().setActiveLayer(EditLayer::tokens);
        QVERIFY(screen.find<QLabel>("noTokensLabel")->isVisible());
        QVERIFY(!screen.find<QScrollArea>("tokensScroll")->isVisible());
    }

    // The label field is stored normalised when committed, never while typing,
    // so "back" can be typed letter by letter.
    void labelFieldCommits()
    {
        Screen screen;
        auto *strip = screen.find<CardStrip>("playerCardStrip");
        QCOMPARE(strip->columns().size(), std::size_t(2));
        QLineEdit *field = strip->columns()[1]->labelField();
        field->setFocus();
        QTest::keyClicks(field, "back");
        QCOMPARE(labels(screen.h().cardsLabels), QString()); // nothing stored yet
        QCOMPARE(field->text(), QStringLiteral("back"));
        QTest::keyClick(field, Qt::Key_Return);
        // Storing into the second slot when no list exists creates one with an empty first slot,
        // hence "null,back". The position of a label says which card it belongs to, so the gap has
        // to be kept.
        QCOMPARE(labels(screen.h().cardsLabels), QStringLiteral("null,back"));
        // Selecting everything makes the next keys replace "back" instead of adding to it. The new
        // text has outer spaces and the wrong case on purpose: " kS " is stored, shown and
        // captioned as "Ks".
        field->selectAll();
        QTest::keyClicks(field, " kS ");
        strip->columns()[0]->labelField()->setFocus(); // leaving the field commits
        QCOMPARE(labels(screen.h().cardsLabels), QStringLiteral("null,Ks"));
        QCOMPARE(field->text(), QStringLiteral("Ks"));
        QCOMPARE(strip->columns()[1]->caption()->text(), QStringLiteral("Ks"));
        // Leaving a field that was not touched stores nothing.
        screen.vm().saveManifest();
        // The save has to finish before the dirty flag is tested. Otherwise the flag could still
        // be set by the edits above and would say nothing about leaving an untouched field.
        screen.settle();
        field->setFocus();
        strip->columns()[0]->labelField()->setFocus();
        QVERIFY(!screen.vm().state().isDirty);
    }

    void labelControls()
    {
        Json::Value json = test::manifestJson(3);
        // The two slots differ in every respect: the first has a suggestion and a label that is
        // not accepted, the second has no suggestion and a valid label in lower case.
        json["players"][0]["hypothesis"]["cardsSuggested"] = {"qh", nullptr};
        json["players"][0]["hypothesis"]["cardsLabels"] = {"10h", "kd"};
        Screen screen(json);
        CardColumn *first = screen.find<CardStrip>("playerCardStrip")->columns()[0];
        CardColumn *second = screen.find<CardStrip>("playerCardStrip")->columns()[1];
        QCOMPARE(first->caption()->text(), QStringLiteral("Invalid"));
        // A label loaded from the manifest is shown in the field as stored, and only the caption
        // is normalised. The suggestion click further down must leave this slot as "kd", because
        // just the edited slot is rewritten.
        QCOMPARE(second->labelField()->text(), QStringLiteral("kd"));
        QCOMPARE(second->caption()->text(), QStringLiteral("Kd"));
        QVERIFY(first->suggestion()->isVisible() && !second->suggestion()->isVisible());
        QCOMPARE(first->suggestion()->text(), QStringLiteral("Qh"));
        first->suggestion()->click();
        QCOMPARE(labels(screen.h().cardsLabels), QStringLiteral("Qh,kd"));
        QMenu *menu = second->labelMenu();
        // The count includes every action in the menu, and a separator would be one too. The next
        // step picks an entry by position and expects index 4 to be Ks, so reordering the menu or
        // inserting something near its top breaks this test.
        QCOMPARE(menu->actions().size(), 53);
        menu->actions().at(4)->trigger();
        QCOMPARE(labels(screen.h().cardsLabels), QStringLiteral("Qh,Ks"));
        first->findChild<QPushButton *>("cardBackButton")->click();
        QCOMPARE(labels(screen.h().cardsLabels), QStringLiteral("back,Ks"));
    }

    void playerCardControls()
    {
        Screen screen;
        auto *section = screen.find<PlayerCardsSection>();
        auto *add = screen.find<QToolButton>("addPlayerCardButton");
        auto *clear = screen.find<QToolButton>("clearPlayerCardsButton");
        // Two boxes are the limit for a player, so adding is off while clearing is on. After
        // clearing, the two states swap.
        QVERIFY(!add->isEnabled() && clear->isEnabled()); // two boxes already
        clear->click();
        QVERIFY(screen.find<QLabel>("noCardsLabel")->isVisible());
        QVERIFY(add->isEnabled() && !clear->isEnabled());
        add->click();
        // The comparison is retried while events are processed, so the strip may rebuild its
        // columns after the click has returned. The added box becomes the selected one, at index 0
        // as the list was empty.
        QTRY_COMPARE(section->strip()->columns().size(), std::size_t(1));
        QCOMPARE(screen.vm().state().selectedCardIdx, std::optional<int>(0));
    }

    void boardControls()
    {
        Screen screen;
        screen.vm().setActiveLayer(EditLayer::board);
        auto *section = screen.find<BoardSection>();
        auto *minus5 = screen.find<QPushButton>("removeBoardCards5");
        auto *minus2 = screen.find<QPushButton>("removeBoardCards2");
        auto *minus1 = screen.find<QPushButton>("removeBoardCards1");
        auto *add = screen.find<QToolButton>("addBoardCardButton");
        // A remove button is enabled only when the board holds at least that many cards, so here
        // there are two or more but fewer than five.
        QVERIFY(!minus5->isEnabled() && minus2->isEnabled() && minus1->isEnabled() && add->isEnabled());
        for (int i = 0; i < 3; ++i) {
            add->click();
            // A newly added card is selected, and a selection disables the whole section. A
            // disabled button ignores click(), so without clearing here the next round would add
            // nothing.
            screen.vm().clearSelection();
        }
        QVERIFY(minus5->isEnabled() && !add->isEnabled());
        QTRY_COMPARE(section->strip()->columns().size(), std::size_t(5));
        // Selecting a board card locks the section until the selection ends.
        section->strip()->columns()[2]->findChild<QPushButton *>("cardTitleButton")->click();
        QVERIFY(!section->isEnabled());
        QTest::keyClick(&screen.view, Qt::Key_Escape);
        QVERIFY(section->isEnabled());
        minus5->click();
        QVERIFY(screen.find<QLabel>("noBoardCardsLabel")->isVisible());

        // These two buttons are used again after the pot is removed and must then show the new
        // state, so the section has to update them in place and not replace them.
        auto *pot = screen.find<QPushButton>("potButton");
        auto *read = screen.find<QPushButton>("readPotButton");
        QCOMPARE(pot->text(), QStringLiteral("Pot"));
        QVERIFY(read->isEnabled());
        QCOMPARE(screen.find<QLabel>("potValue")->text(), QStringLiteral("1,250"));
        QVERIFY(screen.find<CardThumbnail>("potPicture")->hasPicture());
        screen.find<QToolButton>("removePotButton")->click();
        QCOMPARE(pot->text(), QStringLiteral("Add Pot"));
        QVERIFY(!read->isEnabled());
        QVERIFY(screen.find<QLabel>("potHint")->isVisible());
        QCOMPARE(screen.find<QLabel>("potValue")->text(), QStringLiteral("\u2014"));
        QVERIFY(!screen.find<CardThumbnail>("potPicture")->hasPicture());
        // The same button adds the pot when there is none and leaves it selected, which locks the
        // section just as a selected board card does.
        pot->click();
        QVERIFY(screen.vm().state().selectedPot);
        QVERIFY(!section->isEnabled());
    }

    // Conflict badges read the hash index as last built.
    void conflictBadges()
    {
        Json::Value json = test::manifestJson(3);
        // The hash h1 occurs on both players and h2 on the first only. The index below gives h1
        // two different labels, which is a conflict, and h2 a single one, which is not. The total
        // is therefore 1 + 1 = 2, and the null hash adds nothing.
        json["players"][0]["hypothesis"]["cardsHashes"] = {"h1", "h2"};
        json["players"][1]["hypothesis"]["cardsHashes"] = {"h1", nullptr};
        Screen screen(json);
        // The builder ignores its arguments and returns a fixed index, so the result does not
        // depend on the files in the folder. It is installed after loading, and the button press
        // is what makes the model use it.
        screen.vm().setHashIndexBuilder([](const QString &, const QStringList &) {
            HashIndex index;
            index.player["h1"].labels = {"Ah", "Kd"};
            index.player["h2"].labels = {"Qs"};
            return index;
        });
        screen.find<QPushButton>("conflictsButton")->click();
        screen.settle();
        auto *count = screen.find<PillLabel>("playerConflictsBadge");
        QVERIFY(count->isVisible());
        QCOMPARE(count->text(), QStringLiteral("Conflicts: 2")); // every player of the manifest counts
        const auto &columns = screen.find<CardStrip>("playerCardStrip")->columns();
        // The badge on a column concerns that card alone: the first card carries h1 and is marked,
        // the second carries h2 and is not.
        QVERIFY(columns[0]->findChild<PillLabel *>("cardConflictBadge")->isVisible());
        QVERIFY(!columns[1]->findChild<PillLabel *>("cardConflictBadge")->isVisible());
    }

    void columnWidths_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<int>("column");
        QTest::newRow("wide") << 380 << 72;
        // Below a certain strip width the columns stop shrinking and stay at 60. The last row
        // shows whole pixels: 384 gives the same 72 as 380, because the extra four pixels do not
        // make another full pixel per column.
        QTest::newRow("narrow keeps 60") << 250 << 60;
        QTest::newRow("rounded down") << 384 << 72;
    }
    void columnWidths()
    {
        QFETCH(int, strip);
        QFETCH(int, column);
        QCOMPARE(CardStrip::columnWidth(strip), column);
    }

    // A label typed but not yet stored belongs to the manifest it was typed
    // on: a shortcut to the next manifest stores it there first, and the
    // question about unsaved edits follows; the next manifest never gets it.
    void typedLabelStaysWithItsManifest_data()
    {
        QTest::addColumn<int>("modifier");
        QTest::newRow("Alt+Down") << int(Qt::AltModifier);
        QTest::newRow("Ctrl+Down") << int(Qt::ControlModifier);
    }
    void typedLabelStaysWithItsManifest()
    {
        QFETCH(int, modifier);
        Screen screen;
        // The second snapshot is written after the first load, so the folder has to be chosen
        // again before there is a next manifest to move to.
        test::writeSnapshot(screen.dir.path(), "b", 3);
        screen.vm().chooseFolder(screen.dir.path());
        screen.settle();
        QVERIFY(screen.activate());
        int asked = 0;
        // The prompt is replaced by one that counts its calls and answers "save". Exactly one call
        // is expected: none would mean the typed label was not yet stored when the model looked
        // for unsaved edits, and two would mean the user is asked twice.
        screen.vm().setDiscardPrompt([&] {
            ++asked;
            return VisualizerViewModel::DiscardChoice::save;
        });
        // The pointer is used again after the move to the next manifest, so the column widgets
        // must outlive that change and be refilled.
        QLineEdit *field = screen.find<CardStrip>("playerCardStrip")->columns()[1]->labelField();
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());
        // The keys arrive without Shift and nothing commits them here. The label is still only
        // text in the field when the shortcut is pressed, which is the case under test.
        screen.press(Qt::Key_Q);
        screen.press(Qt::Key_S);
        screen.press(Qt::Key_Down, Qt::KeyboardModifiers(modifier));
        screen.settle();
        QCOMPARE(asked, 1);
        QCOMPARE(screen.vm().positionCaption(), QStringLiteral("2 of 2"));
        // Reads the file and not the model, so each check shows what was really saved under that
        // stamp. A failed read gives "unreadable", which cannot be mistaken for a manifest without
        // labels.
        const auto onDisk = [&](const char *stamp) {
            Expected<ManifestDocument> document = ManifestDocument::read(screen.dir.filePath(QStringLiteral("manifest_%1.json").arg(stamp)));
            return document ? labels(document->manifest.players[0].hypothesis.cardsLabels) : QStringLiteral("unreadable");
        };
        QCOMPARE(onDisk("a"), QStringLiteral("null,Qs"));
        // The field shows the next manifest's own label; leaving it stores nothing.
        QCOMPARE(field->text(), QString());
        // Tab takes the focus away, the moment at which a field commits. If text from the first
        // manifest were still waiting, it would be stored here and mark the second one as edited.
        screen.press(Qt::Key_Tab);
        QVERIFY(!screen.vm().state().isDirty);
        QCOMPARE(labels(screen.h().cardsLabels), QString());
        QCOMPARE(onDisk("b"), QString());
    }

    // Selecting a box from the inspector gives the keyboard to the canvas, as
    // a click on the canvas does: arrows move the box, Escape ends the lock.
    void inspectorSelectionHandsKeysToCanvas_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<QString>("button"); // the cell or column, then the button, by object name
        QTest::addColumn<int>("kind");
        // Object names count from 0 while the visible titles count from 1, so C1 is playerCard0.
        // The holder is part of the path because every column has its own button called
        // cardTitleButton.
        QTest::newRow("C1") << int(EditLayer::cards) << "playerCard0/cardTitleButton" << int(VisualizerViewModel::OverlayKind::cards);
        QTest::newRow("B1") << int(EditLayer::board) << "boardCard0/cardTitleButton" << int(VisualizerViewModel::OverlayKind::board);
        QTest::newRow("Pot") << int(EditLayer::board) << "boardSection/potButton" << int(VisualizerViewModel::OverlayKind::pot);
        QTest::newRow("add a board card") << int(EditLayer::board) << "boardSection/addBoardCardButton" << int(VisualizerViewModel::OverlayKind::board);
        QTest::newRow("token") << int(EditLayer::tokens) << "tokenCell0/tokenTextButton" << int(VisualizerViewModel::OverlayKind::tokens);
    }
    void inspectorSelectionHandsKeysToCanvas()
    {
        QFETCH(int, layer);
        QFETCH(QString, button);
        QFETCH(int, kind);
        Screen screen;
        QVERIFY(screen.activate());
        screen.vm().setActiveLayer(EditLayer(layer));
        const QStringList path = button.split('/');
        auto *holder = screen.find<QWidget>(path[0]);
        QVERIFY(holder);
        // The targets are both push buttons and tool buttons, so the search uses their common base
        // class.
        auto *target = holder->findChild<QAbstractButton *>(path[1]);
        QVERIFY(target && target->isVisible());
        // A simulated mouse click passes through Qt's focus handling, which click() would skip.
        // The button could thus end up with the focus, and the test shows that the canvas gets the
        // keys all the same.
        QTest::mouseClick(target, Qt::LeftButton);
        QVERIFY(screen.vm().hasSelection());
        const VisualizerViewModel::OverlayKind k = VisualizerViewModel::OverlayKind(kind);
        // Looks the index up on each call, so it reports the box selected at that moment. The pot
        // is a single box and takes index 0; with nothing selected the index is -1, which matches
        // no box.
        const auto selected = [&] {
            const VisualizerState &st = screen.vm().state();
            const std::optional<int> index = k == VisualizerViewModel::OverlayKind::cards ? st.selectedCardIdx
                : k == VisualizerViewModel::OverlayKind::board                            ? st.selectedBoardIdx
                : k == VisualizerViewModel::OverlayKind::tokens                           ? st.selectedTokenIdx
                                                                                          : std::optional<int>(0);
            return screen.vm().boxRect(k, 0, index.value_or(-1));
        };
        const std::optional<Rect> before = selected();
        QVERIFY(before);
        screen.press(Qt::Key_Left);
        const std::optional<Rect> after = selected();
        QVERIFY(after);
        // One press of Left moves the box by 0.01 of the normalised width, for example from 0.50
        // to 0.49. The small tolerance allows for rounding in the subtraction. An arrow key
        // swallowed by the clicked button would leave x unchanged and fail here.
        QVERIFY2(qAbs(after->x - (before->x - 0.01)) < 1e-9, qPrintable(QString::number(after->x)));
        screen.press(Qt::Key_Escape);
        QVERIFY(!screen.vm().hasSelection());
        QVERIFY(screen.find<LayerPicker>()->isEnabled());
    }

    // Thousands of tokens: cells are made for the rows in view as the list
    // scrolls, and a token's text is shown as read ("&" is no shortcut mark).
    void manyTokens()
    {
        Json::Value json = test::manifestJson(3);
        Json::Value tokens = Json::Value::array();
        for (int i = 0; i < 3000; ++i) {
            // Only the last token has the ampersand, so finding it later proves that the list was
            // really scrolled to its end. The x values repeat every 90 tokens, from 0 to 0.89, and
            // with the width of 0.05 no box passes 0.94.
            const std::string text = i == 2999 ? "A&B" : "t" + std::to_string(i);
            tokens.push_back({{"text", text}, {"box", {{0.01 * (i % 90), 0.1}, {0.05, 0.2}}}, {"confidence", 0.5}});
        }
        json["players"][0]["tokens"] = tokens;
        Screen screen(json);
        screen.vm().setActiveLayer(EditLayer::tokens);
        auto *section = screen.find<TokensSection>();
        auto *list = screen.find<QScrollArea>("tokensScroll");
        QVERIFY(list->height() <= 180);
        // The search counts hidden cells too. At two per row, the limit of 40 stands for fewer
        // than 20 rows, far below the 1500 rows of the full list.
        QVERIFY2(section->findChildren<TokenCell *>().size() < 40,
                 qPrintable(QString::number(section->findChildren<TokenCell *>().size())));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // Counted again at the far end, so cells made for the top rows must be reused or deleted
        // and may not pile up while scrolling.
        QVERIFY(section->findChildren<TokenCell *>().size() < 40);
        QPushButton *last = nullptr;
        for (auto *button : section->findChildren<QPushButton *>("tokenTextButton")) {
            if (!button->isVisible())
                continue;
            // Qt turns a single "&" in a button text into a shortcut, so "A&B" would claim Alt+B.
            // Doubled as "&&" it is drawn as one plain character and sets no shortcut. The
            // comparison below undoes the doubling first.
            QVERIFY2(button->shortcut().isEmpty(), qPrintable(button->text()));
            if (QString(button->text()).replace("&&", "&") == "A&B")
                last = button;
        }
        QVERIFY(last);
        // A widget scrolled out of sight still reports itself as visible, so the button's
        // rectangle is mapped to the viewport and has to overlap it.
        QVERIFY(list->viewport()->rect().intersects(QRect(last->mapTo(list->viewport(), QPoint()), last->size())));
        // The cell acts on its own token.
        auto *cell = qobject_cast<TokenCell *>(last->parentWidget());
        // The stored bet must be the token's own text and not the button's escaped caption. The
        // index 2999 shows that the cell is bound to the token it displays now, not to its place
        // among the few existing cells.
        cell->assignButton(VisualizerViewModel::TokenField::bet)->click();
        QCOMPARE(screen.h().bet, std::optional<QString>("A&B"));
        QCOMPARE(screen.h().betTokenIndex, std::optional<qint64>(2999));
    }

    void coordinates()
    {
        // Each value has exactly three decimals and is rounded, not cut: 0.5 is padded to 0.500,
        // 0.1234 becomes 0.123 and 0.0006 rises to 0.001.
        QCOMPARE(AnnotatorRectInfoButton::lines(Rect{0.1234, 0.5, 0.25, 0.0006}),
                 QStringList({"x=0.123", "y=0.500", "w=0.250", "h=0.001"}));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include has to come after
// the class, because the generated code refers to its full definition.
QTEST_MAIN(TestAnnotatorInspector)
#include "test_annotator_inspector.moc"
