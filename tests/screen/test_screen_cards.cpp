// The Session screen's section cards, offscreen: the advice card against a fake
// engine, player tiles and their placeholders, the board card, the log card's
// times and order, and the preview card's height and editing banner.

#include "ScreenTestSupport.h"

#include "screen/cards/BoardSectionView.h"
#include "widgets/controls/CardChrome.h"
#include "screen/cards/LogListModel.h"
#include "screen/cards/LogSectionView.h"
#include "widgets/controls/PillLabel.h"
#include "screen/cards/PlayerTileView.h"
#include "screen/cards/PlayersSectionView.h"
#include "widgets/controls/PlayingCardBadge.h"
#include "screen/cards/PokerAdviceSectionView.h"
#include "screen/cards/PreviewImageArea.h"
#include "screen/cards/PreviewSectionView.h"
#include "widgets/controls/SectionCardHeader.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;

// Builds one card or model per test, feeds it plain values through its setters, and reads back the
// outcome: label text, visibility, tile and badge counts, heights, list rows. Traffic the other
// way is caught with QSignalSpy, because a click on a card raises a request signal and leaves the
// change to the owner. Child widgets are looked up by object name, so those names are part of what
// the tests fix. Tests share no card, model or engine; the default locale is the one process-wide
// setting touched, and the test that changes it puts it back. The last test writes pictures
// instead of checking values.
Q_DECLARE_METATYPE(quorvel::PokerAction)

namespace {

// The smallest state that gets advice: one player, who is the hero at index 0, and a pot. The
// advice tests pair it with a fake engine, so the card values here do not affect the answer shown.
RecognitionResult someTable()
{
    RecognitionResult result;
    result.message = QStringLiteral("OK");
    result.players = {PlayerInfo{QStringLiteral("Hero"), QStringLiteral("1,000"), QStringLiteral("20"), {}}};
    result.table.pot = QStringLiteral("150");
    return result;
}

// Searches the whole tree below root. A missing label aborts the run through qFatal: this helper
// returns a value, so it cannot use QVERIFY, and a null result would crash the caller with no hint
// of which name was wrong.
QLabel *label(QWidget *root, const char *name)
{
    auto *found = root->findChild<QLabel *>(QLatin1String(name));
    if (!found)
        qFatal("no label %s", name);
    return found;
}

// The date is fixed, so tests vary just the id and the time of day. The id tells entries apart:
// two lines may carry the same time, as in the ordering test.
LogEntry entry(qint64 id, QTime time, const QString &text)
{
    return LogEntry{id, QDateTime(QDate(2026, 3, 14), time), text};
}

// A card inside its chrome, at a given width, laid out for a picture.
QWidget *framed(QWidget *card, int width)
{
    // The caller owns the returned frame; cardShots puts it in a unique_ptr.
    auto *chrome = new CardChrome(card);
    chrome->resize(width, chrome->sizeHint().height());
    chrome->show();
    QApplication::processEvents();
    // The height hint can change once the card has its real width, for instance when text wraps.
    // Showing the frame and running the event loop lets the layouts settle, then the hint is read
    // again; the second round catches a change caused by the first.
    chrome->resize(width, chrome->sizeHint().height());
    QApplication::processEvents();
    chrome->resize(width, chrome->sizeHint().height());
    return chrome;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named like another plus
// "_data" is not a test itself: it supplies the rows, and its partner runs once per row.
class TestScreenCards : public QObject {
    Q_OBJECT

private slots:
    // ---- advice card ----

    void adviceWithoutStateAsksNobody()
    {
        PokerAdviceSectionView card;
        FakeAdviceEngine engine;
        // The engine is passed although there is no state, so zero calls shows that the missing
        // state is what holds the card back, not a missing engine.
        card.setInputs(std::nullopt, &engine);
        card.show();
        QCOMPARE(engine.calls, 0);
        QVERIFY(label(&card, "adviceEmpty")->isVisible());
        QCOMPARE(label(&card, "adviceEmpty")->text(), QStringLiteral("No live state yet. Start capture to see advice."));
        // With no recommendation there is nothing to name in the header either, so the action
        // label there stays hidden.
        QVERIFY(!label(&card, "adviceHeaderAction")->isVisible());
    }

    void adviceShowsEveryAction_data()
    {
        // The metatype declaration near the top lets this enum travel through the table. QFETCH
        // must name the same type as the column, or the test aborts.
        QTest::addColumn<PokerAction>("action");
        QTest::addColumn<QString>("title");
        // A plain string literal streamed into a row is stored as a QString, which is why it fits
        // the title column without a wrapper.
        QTest::newRow("wait") << PokerAction::wait << "Wait";
        QTest::newRow("fold") << PokerAction::fold << "Fold";
        QTest::newRow("check") << PokerAction::check << "Check";
        QTest::newRow("call") << PokerAction::call << "Call";
        QTest::newRow("bet") << PokerAction::bet << "Bet";
        QTest::newRow("raise") << PokerAction::raise << "Raise";
        QTest::newRow("allIn") << PokerAction::allIn << "All-in";
    }

    void adviceShowsEveryAction()
    {
        QFETCH(PokerAction, action);
        QFETCH(QString, title);
        PokerAdviceSectionView card;
        FakeAdviceEngine engine;
        engine.answer = PokerRecommendation{action, std::nullopt, QStringLiteral("because"), 0.5, QStringLiteral("s")};
        // The inputs go in before the card is shown, and the labels are read straight after, with
        // no event loop in between. The card must therefore ask the engine and fill its labels
        // synchronously.
        card.setInputs(someTable(), &engine);
        card.show();
        QCOMPARE(engine.lastHeroIndex, 0); // always the hero seat
        QCOMPARE(label(&card, "adviceAction")->text(), title);
        // The action is named twice, in the body and in the header. The header copy is what
        // remains readable when the card is collapsed.
        QCOMPARE(label(&card, "adviceHeaderAction")->text(), title);
        QCOMPARE(label(&card, "adviceReason")->text(), QStringLiteral("because"));
    }

    void adviceAmountAndConfidence_data()
    {
        // An optional column keeps "no hint" apart from "a hint that is empty". The streamed value
        // must have exactly the column's type, hence the explicit std::optional<QString> in each
        // row.
        QTest::addColumn<std::optional<QString>>("hint");
        QTest::addColumn<bool>("pill");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("confidenceText");
        QTest::newRow("hint") << std::optional<QString>(QStringLiteral("7.5 bb")) << true << 0.72 << "Conf: 72%";
        // An empty hint counts as no amount: the pill is hidden just as for an absent one, so no
        // blank pill appears.
        QTest::newRow("empty hint") << std::optional<QString>(QString()) << false << 1.0 << "Conf: 100%";
        QTest::newRow("no hint") << std::optional<QString>() << false << 0.0 << "Conf: 0%";
        // Confidence is turned into a percentage without an upper limit: 1.2 gives 120%, not 100%.
        QTest::newRow("over one") << std::optional<QString>(QStringLiteral("2.0 bb")) << true << 1.2 << "Conf: 120%";
    }

    void adviceAmountAndConfidence()
    {
        QFETCH(std::optional<QString>, hint);
        QFETCH(bool, pill);
        QFETCH(double, confidence);
        QFETCH(QString, confidenceText);
        PokerAdviceSectionView card;
        FakeAdviceEngine engine;
        engine.answer = PokerRecommendation{PokerAction::raise, hint, QStringLiteral("r"), confidence, QStringLiteral("s")};
        card.setInputs(someTable(), &engine);
        card.show();
        auto *amount = card.findChild<PillLabel *>(QStringLiteral("adviceAmount"));
        QVERIFY(amount);
        // isVisible is true only when the widget and its parents are shown, so card.show() has to
        // come before this check.
        QCOMPARE(amount->isVisible(), pill);
        // The hint is dereferenced only for rows with a pill. The "no hint" row holds no value,
        // and reading it would be undefined behaviour.
        if (pill)
            QCOMPARE(amount->text(), *hint);
        QCOMPARE(label(&card, "adviceConfidence")->text(), confidenceText);
    }

    void adviceCollapsedStillNamesTheAction()
    {
        PokerAdviceSectionView card;
        FakeAdviceEngine engine;
        // Just the action is set; the other fields keep whatever the fake engine starts with,
        // since this test looks at nothing else.
        engine.answer.action = PokerAction::fold;
        card.setInputs(someTable(), &engine);
        card.show();
        QSignalSpy toggled(&card, &PokerAdviceSectionView::expandedChangeRequested);
        auto *header = card.findChild<SectionCardHeader *>(QStringLiteral("adviceHeader"));
        QTest::mouseClick(header, Qt::LeftButton);
        QCOMPARE(toggled.count(), 1);
        // The signal carries the wanted state, not the current one: the card starts expanded, so a
        // click on the header asks for false.
        QCOMPARE(toggled.at(0).at(0).toBool(), false);
        // The test plays the owner here and applies the request. Only then is the body checked,
        // and the header must still show the action.
        card.setExpanded(false);
        QVERIFY(!card.findChild<QWidget *>(QStringLiteral("adviceBody"))->isVisible());
        QCOMPARE(label(&card, "adviceHeaderAction")->text(), QStringLiteral("Fold"));
        QVERIFY(label(&card, "adviceHeaderAction")->isVisible());
    }

    void adviceShowsTextReadFromTheScreenAsPlainText()
    {
        PokerAdviceSectionView card;
        FakeAdviceEngine engine;
        engine.answer.reason = QStringLiteral("<b>Hero</b> & <i>villain</i>");
        card.setInputs(someTable(), &engine);
        // A QLabel left on automatic format would read these tags as markup and show bold text.
        // Plain text shows them literally, so a name read from the screen cannot change how the
        // card looks. No show() is needed, as the format is a property.
        QCOMPARE(label(&card, "adviceReason")->textFormat(), Qt::PlainText);
        QCOMPARE(label(&card, "adviceSummary")->textFormat(), Qt::PlainText);
    }

    // ---- players card ----

    void tilesFollowTheCountNotTheReadings_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("readings");
        // Both directions of mismatch. With 9 seats and 6 readings, tiles 0 to 5 show P0 to P5 and
        // tiles 6 to 8 are placeholders; with 2 seats and 5 readings, P2 to P4 get no tile.
        QTest::newRow("nine seats, six readings") << 9 << 6;
        QTest::newRow("two seats, five readings") << 2 << 5;
    }

    void tilesFollowTheCountNotTheReadings()
    {
        QFETCH(int, count);
        QFETCH(int, readings);
        PlayersSectionView card;
        std::vector<PlayerInfo> players;
        for (int i = 0; i < readings; ++i)
            players.push_back(PlayerInfo{QStringLiteral("P%1").arg(i), QStringLiteral("%1").arg(100 * i),
                                         QStringLiteral("0"), {}});
        card.setPlayersCount(count);
        card.setDisplayedPlayers(players);
        card.resize(600, 600);
        card.show();
        // The count set by setPlayersCount decides how many tiles show; a longer or shorter list
        // of readings does not change it.
        QCOMPARE(card.shownTileCount(), count);
        for (int i = 0; i < count; ++i) {
            PlayerTileView *tile = card.tile(i);
            QVERIFY(tile && tile->isVisible());
            if (i < readings) {
                QCOMPARE(tile->nameText(), QStringLiteral("P%1").arg(i));
            } else {
                QCOMPARE(tile->nameText(), QStringLiteral("—"));
                QCOMPARE(tile->stackText(), QStringLiteral("Stack: —"));
                QCOMPARE(tile->betText(), QStringLiteral("Bet: —"));
            }
        }
        // Asking for the tile just past the last shown seat gives null, so callers must check the
        // result before using it.
        QVERIFY(!card.tile(count));
    }

    void tileAmountsAndIndicators()
    {
        PlayersSectionView card;
        card.setPlayersCount(4);
        card.setDisplayedPlayers({
            PlayerInfo{QString(), QString(), std::nullopt, {}},                            // empty name, empty stack
            PlayerInfo{QStringLiteral("Bo"), QStringLiteral("500"), std::nullopt, {Card{"Ah"}, Card{"10d"}}},
            PlayerInfo{QStringLiteral("Cy"), QStringLiteral("80"), QStringLiteral("5"), {}},
        });
        card.resize(800, 400);
        card.show();
        QCOMPARE(card.tile(0)->nameText(), QStringLiteral("—"));
        // Empty and absent differ for amounts: the stack was read as an empty string and shows as
        // nothing after the label, while the absent bet shows a dash. The name makes no such
        // difference, and an empty one becomes a dash.
        QCOMPARE(card.tile(0)->stackText(), QStringLiteral("Stack: "));
        QCOMPARE(card.tile(0)->betText(), QStringLiteral("Bet: —"));
        using CI = PlayerTileValues::CardsIndicator;
        // Without the player-areas detector every seat shows "—".
        QCOMPARE(card.tile(1)->cardsIndicator(), CI::dash);
        QVERIFY(card.tile(1)->findChild<QLabel *>(QStringLiteral("cardsDash"))->isVisible());

        // The first flag is the player-areas detector, the second the classifier. With the
        // detector alone the card can say whether a seat has cards, but not which ones, so a pill
        // replaces the dash.
        card.setModelFlags(true, false);
        QCOMPARE(card.tile(1)->cardsIndicator(), CI::detected);
        QVERIFY(card.tile(1)->findChild<PillLabel *>(QStringLiteral("cardsDetected"))->isVisible());
        QCOMPARE(card.tile(2)->cardsIndicator(), CI::none);
        QVERIFY(card.tile(2)->findChild<PillLabel *>(QStringLiteral("cardsNone"))->isVisible());
        QCOMPARE(card.tile(3)->cardsIndicator(), CI::none); // placeholder seat

        // With both flags on, the pills give way to one badge per card. The flags act on the
        // readings already given; the players are not set again.
        card.setModelFlags(true, true);
        const auto badges = card.tile(1)->visibleBadges();
        QCOMPARE(badges.size(), 2);
        QCOMPARE(badges[0]->parsed().rankText, QStringLiteral("A"));
        QCOMPARE(badges[0]->parsed().suitSymbol, QStringLiteral("suit.heart.fill"));
        // The rank may be two characters long: "10d" splits into "10" and diamonds, so the suit is
        // the last character and the rank is all that precedes it.
        QCOMPARE(badges[1]->parsed().rankText, QStringLiteral("10"));
        QCOMPARE(badges[1]->parsed().suitSymbol, QStringLiteral("suit.diamond.fill"));

        // A seat that loses its cards drops its badges.
        card.setDisplayedPlayers({PlayerInfo{}, PlayerInfo{QStringLiteral("Bo"), std::nullopt, std::nullopt, {Card{"Ks"}}}});
        // The model flags from the earlier call still hold, so the one remaining card shows as a
        // single badge. The second badge must be gone, not left over from the previous reading.
        QCOMPARE(card.tile(1)->visibleBadges().size(), 1);
        QCOMPARE(card.tile(1)->stackText(), QStringLiteral("Stack: —"));
        // This seat held Cy before. The new list has two players while the count is still 4, so
        // the tile returns to its placeholder instead of keeping the old name.
        QCOMPARE(card.tile(2)->nameText(), QStringLiteral("—"));
    }

    void tileClickSelectsTheSeatRegion()
    {
        PlayersSectionView card;
        card.setPlayersCount(9);
        card.resize(600, 700);
        card.show();
        QSignalSpy selected(&card, &PlayersSectionView::selectROIRequested);
        // No readings were given, so this is a placeholder tile, and it must still be clickable.
        // The region name uses the same zero-based index as tile(): tile 2 gives "p2_area".
        QTest::mouseClick(card.tile(2), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("p2_area"));
    }

    void refreshMenuWritesTheInterval()
    {
        PlayersSectionView card;
        card.show();
        QSignalSpy chosen(&card, &PlayersSectionView::tilesRefreshIntervalChangeRequested);
        auto *picker = card.findChild<QComboBox *>(QStringLiteral("tilesRefreshPicker"));
        QCOMPARE(picker->currentText(), QStringLiteral("4 Hz"));
        QCOMPARE(picker->count(), 3);
        // QComboBox emits activated for a choice made by the user, not for a change of index in
        // code. Emitting it directly stands for picking the third entry, without opening the
        // popup.
        picker->activated(2);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toDouble(), 1.0);
        card.setExpanded(false);
        QVERIFY(picker->isVisible()); // usable while the card is collapsed
    }

    void gridColumnsFollowTheWidth()
    {
        PlayersSectionView card;
        card.setPlayersCount(9);
        card.show();
        card.resize(368, 800);
        // The column count may be updated later than the resize call, so the comparison is retried
        // while events run. Nine seats are enough to fill a row at either width.
        QTRY_COMPARE(card.columnCount(), 2);
        card.resize(556, 800);
        QTRY_COMPARE(card.columnCount(), 3);
    }

    // ---- board card ----

    void boardShowsCardsOnlyWithAClassifier()
    {
        BoardSectionView card;
        card.setBoard({Card{"Ah"}, Card{"Td"}, Card{"back"}}, QStringLiteral("12,500"));
        card.resize(500, 120);
        card.show();
        // The cards are already set, yet no badge shows and the "no cards" label stands in:
        // without a classifier the board does not present its cards.
        QVERIFY(card.visibleBadges().isEmpty());
        QVERIFY(label(&card, "boardNoCards")->isVisible());
        QCOMPARE(label(&card, "boardModelStatus")->text(), QStringLiteral("ML: —"));
        QCOMPARE(label(&card, "boardPot")->text(), QStringLiteral("12,500")); // as read

        // Turning the classifier on is enough to bring up the badges for the board set earlier.
        // The detector flag is off here, so the board does not depend on it.
        card.setModelFlags(false, true);
        QCOMPARE(label(&card, "boardModelStatus")->text(), QStringLiteral("ML: Classifier"));
        const auto badges = card.visibleBadges();
        QCOMPARE(badges.size(), 3);
        // The code "back" is a card lying face down. It still takes a badge of its own, which is
        // why the count above is 3 and not 2.
        QVERIFY(badges[2]->parsed().isBack);
        QVERIFY(!label(&card, "boardNoCards")->isVisible());

        // The classifier is still on, so the badges vanish because the board is empty, not because
        // of a flag. An absent pot shows a dash.
        card.setBoard({}, std::nullopt);
        QVERIFY(card.visibleBadges().isEmpty());
        QCOMPARE(label(&card, "boardPot")->text(), QStringLiteral("—"));
        card.setBoard({}, QString());
        QCOMPARE(label(&card, "boardPot")->text(), QString()); // present but empty
    }

    // ---- log card ----

    void logTimes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("time");
        QTest::newRow("en_US") << "en_US" << "3:04:05 PM";
        QTest::newRow("de_DE") << "de_DE" << "15:04:05";
    }

    void logTimes()
    {
        QFETCH(QString, locale);
        QFETCH(QString, time);
        // A default-constructed QLocale is a copy of the current default, kept here so that it can
        // be restored.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        LogListModel model;
        model.setEntries({entry(1, QTime(15, 4, 5), QStringLiteral("Capture started"))});
        QString shown = model.index(0).data(LogListModel::TimeTextRole).toString();
        // Some locale data puts a narrow no-break space (U+202F) before AM or PM, other data an
        // ordinary space. Mapping one to the other lets the same expected text match both.
        shown.replace(QChar(0x202F), QLatin1Char(' '));
        // Restored before the comparisons: QCOMPARE returns from the function when it fails, and
        // the changed locale would then leak into later tests.
        QLocale::setDefault(previous);
        QCOMPARE(shown, time);
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("Capture started"));
    }

    void logKeepsOrderAndRowsWhileGrowingAndTrimmed()
    {
        LogListModel model;
        // Watches the model's signals from here on and reports a broken row count or index as a
        // failure of this test, so it must be attached before the first setEntries.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // One batch shares its time to the second: the given order holds.
        model.setEntries({entry(1, QTime(10, 0, 0), "a"), entry(2, QTime(10, 0, 0), "b"),
                          entry(3, QTime(10, 0, 1), "c")});
        // Entries 2 and 3 are in both lists, so the model has to keep their rows, drop entry 1 and
        // append 4 and 5. A full reset would show the same texts but could lose the view's
        // selection and scroll position.
        model.setEntries({entry(2, QTime(10, 0, 0), "b"), entry(3, QTime(10, 0, 1), "c"),
                          entry(4, QTime(10, 0, 2), "d"), entry(5, QTime(10, 0, 2), "e")});
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removed.count(), 1); // the oldest line, at the top
        // Counts signals, not rows: the first call inserts a, b and c as one range, and the second
        // inserts d and e as one range.
        QCOMPARE(inserted.count(), 2);
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row).data().toString();
        QCOMPARE(texts, (QStringList{"b", "c", "d", "e"}));
        model.setEntries({});
        QCOMPARE(model.rowCount(), 0);
    }

    void logListHeightStaysBetween240And480()
    {
        LogSectionView card;
        card.show();
        QCOMPARE(card.list()->height(), 240); // empty: the minimum, no placeholder
        QList<LogEntry> many;
        for (int i = 0; i < 200; ++i)
            many.append(entry(i + 1, QTime(9, 0, 0).addSecs(i), QStringLiteral("line %1").arg(i)));
        card.setLogs(many);
        // 200 lines need far more room than the limit, so the height stops at 480 and the rest is
        // reached by scrolling; the model still holds all 200 rows.
        QCOMPARE(card.list()->height(), 480);
        QCOMPARE(card.model()->rowCount(), 200);
    }

    void logCopiesTextWithoutTime()
    {
        LogSectionView card;
        card.setLogs({entry(1, QTime(8, 0, 0), "first"), entry(2, QTime(8, 0, 1), "second")});
        card.show();
        card.list()->selectAll();
        // Lines are joined in row order with a newline between them, none after the last, and the
        // time is left out.
        QCOMPARE(card.selectedText(), QStringLiteral("first\nsecond"));
    }

    void logClearWorksWhileCollapsed()
    {
        LogSectionView card;
        card.setExpanded(false);
        card.show();
        QSignalSpy cleared(&card, &LogSectionView::clearRequested);
        auto *clear = card.findChild<QToolButton *>(QStringLiteral("logClearButton"));
        // The button sits outside the collapsing part and is enabled even with no log lines set.
        QVERIFY(clear->isVisible() && clear->isEnabled());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(cleared.count(), 1);
        QVERIFY(!card.list()->isVisible());
    }

    // ---- preview card ----

    void previewHeightSliderAndPinch()
    {
        PreviewSectionView card;
        card.setHeights(420, 420);
        card.show();
        QSignalSpy committed(&card, &PreviewSectionView::heightCommitted);
        QCOMPARE(card.imageArea()->height(), 420);
        QVERIFY(committed.isEmpty()); // the initial value is not a change

        // The slider counts in steps of 10: position 50 commits a height of 500.
        card.findChild<QSlider *>(QStringLiteral("previewHeightSlider"))->setValue(50);
        QCOMPARE(committed.count(), 1);
        QCOMPARE(committed.at(0).at(0).toDouble(), 500.0);
        QCOMPARE(card.imageArea()->height(), 500);
        QCOMPARE(label(&card, "previewHeightLabel")->text(), QStringLiteral("500"));

        // Puts the base height back to 420, since the pinch checks below scale from it.
        card.setHeights(420, 420);
        committed.clear();
        card.pinchChanged(1.5);
        QCOMPARE(card.imageArea()->height(), 630);
        // The scale is measured from the height at the start of the pinch, not from the last step:
        // 420 * 1.234 = 518.28, whereas building on the 630 above would give 777.42. Only the end
        // of the pinch moves the base.
        card.pinchEnded(1.234);
        QVERIFY(committed.count() >= 1);
        QCOMPARE(committed.last().at(0).toDouble(), 518.28);
        QCOMPARE(card.previewHeight(), 518.28);
        QCOMPARE(card.previewBaseHeight(), 518.28);
        // The height is kept with its fraction, and just the label is cut to a whole number.
        QCOMPARE(label(&card, "previewHeightLabel")->text(), QStringLiteral("518"));

        card.pinchEnded(3.0);
        // 518.28 * 3.0 would be about 1555, so the result is held at the upper limit of 800.
        QCOMPARE(card.previewHeight(), 800.0);
    }

    void previewOverlayCoversTheShownImage()
    {
        PreviewSectionView card;
        card.setHeights(420, 420);
        card.resize(1000, 520);
        card.show();
        QImage frame(1280, 720, QImage::Format_RGB32);
        frame.fill(Qt::darkGreen);
        card.setImage(frame);
        QTRY_COMPARE(card.imageArea()->width(), 1000);
        const QRect overlay = card.overlayHost()->geometry();
        // The frame is fitted to the height with its proportions kept: 420 * 1280 / 720 is about
        // 746.7, so 747 wide. One pixel either way is allowed for rounding.
        QVERIFY(std::abs(overlay.width() - 747) <= 1);
        QCOMPARE(overlay.height(), 420);
        // The rest of the 1000 pixels is split evenly on both sides, so the overlay starts at
        // about 126. It must match the picture rather than the whole area, or regions drawn on it
        // would be shifted.
        QVERIFY(std::abs(overlay.left() - (1000 - 747) / 2) <= 1);
    }

    void editingBannerAndEscape()
    {
        PreviewSectionView card;
        card.show();
        QSignalSpy deselect(&card, &PreviewSectionView::deselectRequested);
        QTest::keyClick(&card, Qt::Key_Escape);
        QCOMPARE(deselect.count(), 0); // no banner, no shortcut
        // A title is what brings up the banner, and its text is shown unchanged.
        card.setEditingTitle(QStringLiteral("Editing: P3 Area"));
        QVERIFY(card.findChild<QWidget *>(QStringLiteral("editingBanner"))->isVisible());
        QCOMPARE(label(&card, "editingTitle")->text(), QStringLiteral("Editing: P3 Area"));
        QTest::mouseClick(card.findChild<QPushButton *>(QStringLiteral("deselectButton")), Qt::LeftButton);
        QCOMPARE(deselect.count(), 1);
    }

    // ---- pictures for a person to look at ----

    void cardShots()
    {
        FakeAdviceEngine engine;
        engine.answer = PokerRecommendation{PokerAction::raise, QStringLiteral("7.5 bb"),
                                            QStringLiteral("Strong hand (AKs)"), 0.72,
                                            QStringLiteral("Raise 7.5 bb: strong hand before the flop. Pot 150, "
                                                           "blinds 50/100.")};
        auto *advice = new PokerAdviceSectionView;
        advice->setInputs(someTable(), &engine);
        // The unique_ptr takes the frame, which has to live until its picture has been saved.
        std::unique_ptr<QWidget> a(framed(advice, 640));
        saveShot(a.get(), QStringLiteral("card-advice"));

        auto *board = new BoardSectionView;
        board->setModelFlags(true, true);
        board->setBoard({Card{"Ah"}, Card{"Td"}, Card{"7c"}, Card{"back"}, Card{""}}, QStringLiteral("12,500"));
        std::unique_ptr<QWidget> b(framed(board, 640));
        saveShot(b.get(), QStringLiteral("card-board"));

        auto *players = new PlayersSectionView;
        players->setModelFlags(true, true);
        players->setPlayersCount(6);
        // Three readings for six seats put the cases side by side: face-up cards, face-down cards,
        // a seat without cards or bet, and three placeholders.
        players->setDisplayedPlayers({
            PlayerInfo{QStringLiteral("Hero"), QStringLiteral("1,250"), QStringLiteral("50"), {Card{"Ah"}, Card{"Ks"}}},
            PlayerInfo{QStringLiteral("Villain"), QStringLiteral("980"), QStringLiteral("100"), {Card{"back"}, Card{"back"}}},
            PlayerInfo{QStringLiteral("Sam"), QStringLiteral("2,400"), std::nullopt, {}},
        });
        std::unique_ptr<QWidget> p(framed(players, 640));
        saveShot(p.get(), QStringLiteral("card-players"));

        auto *log = new LogSectionView;
        log->setLogs({entry(1, QTime(15, 4, 5), "Capture started (Screen, 24 FPS, width 1280)"),
                      entry(2, QTime(15, 4, 5), "Engine config updated"),
                      entry(3, QTime(15, 4, 6), "OK | Pot=12,500 | Blinds=50/100 | Hero=Alice, stack=1,250, bet=50")});
        std::unique_ptr<QWidget> l(framed(log, 640));
        saveShot(l.get(), QStringLiteral("card-log"));
        QVERIFY(QFile::exists(QStringLiteral("/tmp/quorvel-shots/screen/card-log.png")));
    }
};

// Creates the QApplication that widgets need before any card is built, then runs the slots. The
// moc include below is needed because the Q_OBJECT class is declared in a source file, not a
// header.
QTEST_MAIN(TestScreenCards)
#include "test_screen_cards.moc"
