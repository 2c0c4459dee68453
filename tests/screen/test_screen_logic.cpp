// The Session screen's pure rules: card badge reading, the board's model status,
// advice texts, tile values, log times, player areas, preview heights and the
// stored settings' clamps. No widget is shown.

#include "screen/regions/PlayerSlotLayout.h"
#include "screen/cards/PlayerTileValues.h"
#include "widgets/controls/PlayingCardBadgeParsed.h"
#include "screen/cards/PreviewHeight.h"
#include "screen/SessionSettings.h"
#include "widgets/style/AppStyle.h"
#include "screen/SessionTexts.h"
#include "session/PokerLogViewModel.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <limits>

using namespace quorvel;

// Lets the enum be a column type in the cardsIndicator table and be read back with QFETCH. The
// macro specialises a Qt template, so it has to stand outside every namespace and name the type in
// full.
Q_DECLARE_METATYPE(quorvel::PlayerTileValues::CardsIndicator)

namespace {

// Compares red, green and blue exactly but alpha within 0.01, because QColor stores alpha as a
// 16-bit integer and 0.45 does not come back as exactly 0.45. rgb() ignores alpha, hence the
// separate check. The tolerance still tells the fills of 0.08 and 0.1 apart.
bool sameColor(const QColor &a, const QColor &b)
{
    return a.rgb() == b.rgb() && std::abs(a.alphaF() - b.alphaF()) < 0.01;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs each slot with the one
// of the same name ending in _data, calling it once per row. Most slots feed fixed values to
// static functions and share nothing. The last two tests work on one persistent QSettings store,
// so each clears it before writing its own keys.
class TestScreenLogic : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so standard locations looked up later in the
    // run resolve to Qt's test directories.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
    }

    // Each row gives a raw card text and the four fields expected from parsing it. Values must
    // follow the order and types of the columns. Empty and back are separate states: neither
    // carries a card rank, and each has its own symbol.
    void badgeParse_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("isEmpty");
        QTest::addColumn<bool>("isBack");
        QTest::addColumn<QString>("rank");
        QTest::addColumn<QString>("symbol");

        QTest::newRow("empty") << "" << true << false << "—" << "minus";
        QTest::newRow("blanks") << "   " << true << false << "—" << "minus";
        // A line break counts as blank, so text made only of whitespace means an empty slot and
        // not an unknown card.
        QTest::newRow("line break") << "\n" << true << false << "—" << "minus";
        QTest::newRow("back") << "back" << false << true << "" << "rectangle.portrait.on.rectangle.portrait";
        QTest::newRow("Back") << "Back" << false << true << "" << "rectangle.portrait.on.rectangle.portrait";
        // Trimming and ignoring case both have to happen before the comparison with "back".
        QTest::newRow("BACK padded") << "  BACK \t" << false << true << "" << "rectangle.portrait.on.rectangle.portrait";
        QTest::newRow("Ah") << "Ah" << false << false << "A" << "suit.heart.fill";
        QTest::newRow("ah") << "ah" << false << false << "A" << "suit.heart.fill";
        QTest::newRow("AH") << "AH" << false << false << "A" << "suit.heart.fill";
        // "T" and "10" are two spellings of one rank, and both must come out as "10" on the badge.
        QTest::newRow("Td") << "Td" << false << false << "10" << "suit.diamond.fill";
        QTest::newRow("td") << "td" << false << false << "10" << "suit.diamond.fill";
        QTest::newRow("10d") << "10d" << false << false << "10" << "suit.diamond.fill";
        // With no suit letter after it, "10" is not a ten: the final "0" takes the suit's place
        // and matches none, which leaves "1" as the rank. "10d" above has its suit, so the rank
        // there is the full "10".
        QTest::newRow("10 alone") << "10" << false << false << "1" << "questionmark";
        QTest::newRow("Qc") << "Qc" << false << false << "Q" << "suit.club.fill";
        QTest::newRow("Ks") << "Ks" << false << false << "K" << "suit.spade.fill";
        // An unknown suit does not discard the card: the rank is kept and only the symbol becomes
        // a question mark. The same holds for a lone "A" with no suit at all.
        QTest::newRow("Kx") << "Kx" << false << false << "K" << "questionmark";
        QTest::newRow("A alone") << "A" << false << false << "A" << "questionmark";
        QTest::newRow("padded 9s") << " 9s\n" << false << false << "9" << "suit.spade.fill";
        QTest::newRow("misread 10h") << "10h" << false << false << "10" << "suit.heart.fill";
    }

    void badgeParse()
    {
        QFETCH(QString, raw);
        QFETCH(bool, isEmpty);
        QFETCH(bool, isBack);
        QFETCH(QString, rank);
        QFETCH(QString, symbol);
        const auto parsed = PlayingCardBadgeParsed::parse(raw);
        QCOMPARE(parsed.isEmpty, isEmpty);
        QCOMPARE(parsed.isBack, isBack);
        QCOMPARE(parsed.rankText, rank);
        QCOMPARE(parsed.suitSymbol, symbol);
    }

    // The suit colour can carry its own opacity, while border and fill are the base colour at 0.45
    // and 0.1. Empty and back badges use greys instead, fainter for the empty one.
    void badgeColours_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QColor>("suit");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("fill");
        using namespace AppStyle;
        // Takes the colour by value, so the caller's colour stays as it was. The given opacity
        // replaces the alpha already there and is not multiplied with it.
        const auto at = [](QColor c, double opacity) {
            c.setAlphaF(float(opacity));
            return c;
        };
        QTest::newRow("empty") << "" << secondary() << gray(0.35) << gray(0.08);
        QTest::newRow("back") << "back" << gray() << gray(0.5) << gray(0.12);
        QTest::newRow("heart") << "Ah" << red() << at(red(), 0.45) << at(red(), 0.1);
        // Only the suit symbol is softened to 0.85. Border and fill start from full red, so they
        // equal those of a heart.
        QTest::newRow("diamond") << "Td" << red(0.85) << at(red(), 0.45) << at(red(), 0.1);
        QTest::newRow("club") << "Qc" << black(0.8) << at(black(), 0.45) << at(black(), 0.1);
        QTest::newRow("spade") << "Ks" << black() << at(black(), 0.45) << at(black(), 0.1);
        QTest::newRow("unknown suit") << "Kx" << secondary() << at(secondary(), 0.45) << at(secondary(), 0.1);
    }

    void badgeColours()
    {
        QFETCH(QString, raw);
        QFETCH(QColor, suit);
        QFETCH(QColor, border);
        QFETCH(QColor, fill);
        const auto parsed = PlayingCardBadgeParsed::parse(raw);
        // QVERIFY2 prints the parsed colour as ARGB hex on failure, since a plain QVERIFY would
        // show only the expression and hide a wrong alpha.
        QVERIFY2(sameColor(parsed.suitColor, suit), qPrintable(parsed.suitColor.name(QColor::HexArgb)));
        QVERIFY2(sameColor(parsed.borderColor, border), qPrintable(parsed.borderColor.name(QColor::HexArgb)));
        QVERIFY2(sameColor(parsed.fillColor, fill), qPrintable(parsed.fillColor.name(QColor::HexArgb)));
    }

    // The four rows cover every combination of the two flags. With neither model loaded a dash
    // follows the prefix, so the label is never left blank.
    void boardModelStatus_data()
    {
        QTest::addColumn<bool>("detector");
        QTest::addColumn<bool>("classifier");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << true << true << "ML: Detector + Classifier";
        QTest::newRow("detector") << true << false << "ML: Detector";
        QTest::newRow("classifier") << false << true << "ML: Classifier";
        QTest::newRow("neither") << false << false << "ML: —";
    }

    void boardModelStatus()
    {
        QFETCH(bool, detector);
        QFETCH(bool, classifier);
        QFETCH(QString, text);
        QCOMPARE(SessionTexts::boardModelStatus(detector, classifier), text);
    }

    void adviceTexts()
    {
        QCOMPARE(SessionTexts::actionTitle(PokerAction::wait), QStringLiteral("Wait"));
        QCOMPARE(SessionTexts::actionTitle(PokerAction::allIn), QStringLiteral("All-in"));
        // Confidence is a fraction from the model and is shown as a whole percentage, so 0.72
        // reads 72%.
        QCOMPARE(SessionTexts::confidenceText(0.72), QStringLiteral("Conf: 72%"));
        QCOMPARE(SessionTexts::confidenceText(1.0), QStringLiteral("Conf: 100%"));
        QCOMPARE(SessionTexts::confidenceText(0.0), QStringLiteral("Conf: 0%"));
        QCOMPARE(SessionTexts::confidenceText(1.2), QStringLiteral("Conf: 120%")); // not clamped
    }

    // The locale decides the clock: 15:04:05 becomes 3:04:05 PM in en_US, with no leading zero on
    // the hour, and keeps 24 hours in the other two. Seconds are shown in all three.
    void logTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << "en_US" << "3:04:05 PM";
        QTest::newRow("de_DE") << "de_DE" << "15:04:05";
        QTest::newRow("en_GB") << "en_GB" << "15:04:05";
    }

    void logTime()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // Single-digit minutes and seconds show that zero padding is kept, and an afternoon hour
        // tells 12-hour and 24-hour clocks apart. The locale is passed in, so the result does not
        // depend on the machine's settings.
        const QDateTime stamp(QDate(2026, 3, 14), QTime(15, 4, 5));
        QString shown = SessionTexts::logTimeText(stamp, QLocale(locale));
        shown.replace(QChar(0x202F), QLatin1Char(' ')); // some locale data use a narrow space before PM
        QCOMPARE(shown, text);
        QVERIFY(!shown.contains(QLatin1String("2026"))); // never the date
    }

    void seatRegionIds()
    {
        // Seat numbers in the ids start at 0, so the ninth seat is p8_area.
        QCOMPARE(SessionTexts::seatRegionId(0), QStringLiteral("p0_area"));
        QCOMPARE(SessionTexts::seatRegionId(8), QStringLiteral("p8_area"));
    }

    void tileValues()
    {
        PlayerInfo full{QStringLiteral("Alice"), QStringLiteral("1,250"), QStringLiteral("50"), {Card{"Ah"}}};
        // Here the player exists but nothing was read: name and stack are empty strings, and the
        // bet is absent, which is a different state from an empty string.
        PlayerInfo blank{QString(), QString(), std::nullopt, {}};
        QCOMPARE(PlayerTileValues::name(&full), QStringLiteral("Alice"));
        QCOMPARE(PlayerTileValues::stack(&full), QStringLiteral("1,250"));
        QCOMPARE(PlayerTileValues::bet(&full), QStringLiteral("50"));
        QCOMPARE(PlayerTileValues::name(&blank), QStringLiteral("—"));  // empty name
        QCOMPARE(PlayerTileValues::stack(&blank), QString());          // empty stack stays empty
        QCOMPARE(PlayerTileValues::bet(&blank), QStringLiteral("—"));   // absent bet
        QCOMPARE(PlayerTileValues::name(nullptr), QStringLiteral("—"));
        // A missing player gives a dash for the stack, whereas a player with an empty stack gives
        // an empty string. The null check therefore cannot be merged with a check for empty text.
        QCOMPARE(PlayerTileValues::stack(nullptr), QStringLiteral("—"));
    }

    // The rows fix the order of the decision. Without a detector the result is a dash, even if
    // cards are present. Next, no reading or no cards gives none. Only when cards exist does the
    // classifier matter: badges with it, detected without it.
    void cardsIndicator_data()
    {
        QTest::addColumn<bool>("hasReading");
        QTest::addColumn<bool>("hasCards");
        QTest::addColumn<bool>("detector");
        QTest::addColumn<bool>("classifier");
        QTest::addColumn<PlayerTileValues::CardsIndicator>("indicator");
        using CI = PlayerTileValues::CardsIndicator;
        QTest::newRow("no detector, cards read") << true << true << false << true << CI::dash;
        QTest::newRow("detector, no cards") << true << false << true << true << CI::none;
        QTest::newRow("detector, no reading") << false << false << true << false << CI::none;
        QTest::newRow("detector only, cards") << true << true << true << false << CI::detected;
        QTest::newRow("both models, cards") << true << true << true << true << CI::badges;
    }

    void cardsIndicator()
    {
        QFETCH(bool, hasReading);
        QFETCH(bool, hasCards);
        QFETCH(bool, detector);
        QFETCH(bool, classifier);
        QFETCH(PlayerTileValues::CardsIndicator, indicator);
        PlayerInfo player;
        if (hasCards)
            player.cards = {Card{"Ah"}, Card{"10d"}};
        // A null pointer stands for a seat with no reading, which must give the same result as a
        // player whose card list is empty.
        QCOMPARE(PlayerTileValues::cardsIndicator(hasReading ? &player : nullptr, detector, classifier), indicator);
    }

    // Pairs on either side of a threshold pin the exact switch: 367 gives one column and 368 two,
    // 555 gives two and 556 three. One more column thus takes 188 more pixels (556 - 368). Narrow
    // widths still get one column, never zero.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 100 << 1;
        QTest::newRow("367") << 367 << 1;
        QTest::newRow("368") << 368 << 2;
        QTest::newRow("556") << 556 << 3;
        QTest::newRow("555") << 555 << 2;
    }

    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(PlayerTileValues::gridColumns(width), columns);
    }

    void playerSlotLayout()
    {
        const OCRROIConfig nine = OCRROIConfig::makeDefault();
        QCOMPARE(int(nine.playerSlots.size()), 9);
        // An empty result means the layout already has the wanted count, so the caller has nothing
        // to replace.
        QVERIFY(!PlayerSlotLayout::adjusted(nine, 9)); // same count: nothing to do

        OCRROIConfig moved = nine;
        // Moves slot 0 away from its default place. Otherwise the later comparison could not tell
        // a kept slot from one rebuilt with defaults.
        moved.playerSlots[0].area = Rect{0.5, 0.5, 0.2, 0.1};
        const auto six = PlayerSlotLayout::adjusted(moved, 6);
        QVERIFY(six);
        QCOMPARE(int(six->playerSlots.size()), 6);
        QCOMPARE(six->playerSlots[0], moved.playerSlots[0]); // kept slots unchanged
        QCOMPARE(six->boardArea, moved.boardArea);

        // Growing again starts from the six-slot layout, so slots 6 to 8 have to be created anew.
        const auto back = PlayerSlotLayout::adjusted(*six, 9);
        QVERIFY(back);
        QCOMPARE(int(back->playerSlots.size()), 9);
        for (int k = 6; k < 9; ++k) {
            // A new slot's place depends on its index, not on the slots before it. The step of
            // 0.08 exceeds the height of 0.07, leaving a gap of 0.01, and the last slot ends at
            // 0.74 + 0.07 = 0.81.
            const Rect r = back->playerSlots[std::size_t(k)].area;
            QCOMPARE(r.x, 0.1);
            QVERIFY(std::abs(r.y - (0.1 + 0.08 * k)) < 1e-12); // 0.58, 0.66, 0.74
            QCOMPARE(r.width, 0.3);
            QCOMPARE(r.height, 0.07);
        }
    }

    // The height is base times scale, held between 240 and 800: 420 x 3 = 1260 stops at 800, and
    // 420 x 0.2 = 84 rises to 240. The limits also apply at scale 1, so a base of 10 gives 240.
    // Fractions are kept, as in 420 x 1.234 = 518.28.
    void previewHeight_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("drawn");
        QTest::newRow("default") << 420.0 << 1.0 << 420.0;
        QTest::newRow("pinch 1.5") << 420.0 << 1.5 << 630.0;
        QTest::newRow("pinch 3 stops at 800") << 420.0 << 3.0 << 800.0;
        QTest::newRow("pinch 0.2 stops at 240") << 420.0 << 0.2 << 240.0;
        QTest::newRow("pinch 1.234") << 420.0 << 1.234 << 518.28;
        QTest::newRow("tiny base") << 10.0 << 1.0 << 240.0;
    }

    void previewHeight()
    {
        QFETCH(double, base);
        QFETCH(double, scale);
        QFETCH(double, drawn);
        QVERIFY(std::abs(PreviewHeight::drawn(base, scale) - drawn) < 1e-9);
        // Both functions are held to the same number, so the height kept after a pinch matches the
        // one drawn for that base and scale. The tolerance absorbs rounding in the multiplication.
        QVERIFY(std::abs(PreviewHeight::afterPinch(base, scale) - drawn) < 1e-9);
    }

    void previewHeightLabel()
    {
        // The fraction is dropped only for the label; the height itself keeps it.
        QCOMPARE(PreviewHeight::label(518.28), 518);
        QCOMPARE(PreviewHeight::label(500), 500);
    }

    void settingsClamps_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("clamped");
        QTest::newRow("auto 0.5") << 0.5 << 1.0 << 300.0 << 1.0;
        QTest::newRow("auto 400") << 400.0 << 1.0 << 300.0 << 300.0;
        QTest::newRow("export 90") << 90.0 << 1.0 << 60.0 << 60.0;
        QTest::newRow("export 0") << 0.0 << 1.0 << 60.0 << 1.0;
        // NaN compares false with both bounds, so a plain pair of less-than and greater-than
        // checks would let it through. It has to be caught and turned into the lower bound.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 300.0 << 1.0;
    }

    void settingsClamps()
    {
        QFETCH(double, value);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, clamped);
        QCOMPARE(SessionSettings::clampInterval(value, lo, hi), clamped);
    }

    void storedSettingsReachTheCoordinator()
    {
        QSettings raw(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
        // Starts from an empty store. The default checks on targetWidth and textIoU below hold
        // only if no earlier value is left under those keys.
        raw.clear();
        // The values are chosen to hit different paths: 12 players and an interval of 90 are above
        // their limits, "soon" is no number, and the remaining three should arrive unchanged.
        raw.setValue(QStringLiteral("PokerLog.playersCount"), 12);
        raw.setValue(QStringLiteral("PokerLog.autoCaptureInterval"), QStringLiteral("soon"));
        raw.setValue(QStringLiteral("PokerLog.liveExport.interval"), 90);
        raw.setValue(QStringLiteral("PokerLog.liveExport.enabled"), true);
        raw.setValue(QStringLiteral("PokerLog.clsMinConf"), 0.81);
        raw.setValue(QStringLiteral("PokerLog.fps"), 30);
        // Flushes the pending values to storage before SessionSettings reads them through its own
        // object.
        raw.sync();

        PokerLogViewModel vm;
        SessionSettings().copyInto(vm);
        QCOMPARE(vm.playersCount(), 9);
        QCOMPARE(vm.autoCaptureInterval(), 1.0); // unreadable → lower bound
        QCOMPARE(vm.liveExportInterval(), 60.0);
        QCOMPARE(vm.liveExportEnabled(), true);
        QCOMPARE(vm.clsMinConf(), 0.81);
        QCOMPARE(vm.fps(), 30.0);
        QCOMPARE(vm.targetWidth(), 1280.0); // default
        QCOMPARE(vm.textIoU(), 0.3);
        // Clamped values go to the coordinator only; the keys keep what they hold.
        QCOMPARE(raw.value(QStringLiteral("PokerLog.playersCount")).toInt(), 12);

        // The low side of the same range: 1 rises to 2, as 12 fell to 9. Copying into the same
        // view model also shows that a second copy replaces the earlier value.
        raw.setValue(QStringLiteral("PokerLog.playersCount"), 1);
        SessionSettings().copyInto(vm);
        QCOMPARE(vm.playersCount(), 2);
        raw.clear();
    }

    // Stored capture settings come within the sliders' ranges (15…60 fps,
    // 640 px up to the widest display's width) when read; the keys keep what
    // they hold.
    void storedCaptureSettingsAreClamped_data()
    {
        // QVariant columns let a row hold an integer, a double or text, as a settings store may
        // return any of these for a key.
        QTest::addColumn<QVariant>("fps");
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<double>("expectedFps");
        QTest::addColumn<double>("expectedWidth");
        QTest::newRow("absurd width") << QVariant(30) << QVariant(1e300) << 30.0 << 7680.0;
        QTest::newRow("a wide display's width") << QVariant(30) << QVariant(2560) << 30.0 << 2560.0;
        // Unlike NaN, infinity can be ordered against the bounds, so it falls to the upper limit
        // of 60 and not to the lower one.
        QTest::newRow("infinite rate, negative width") << QVariant(std::numeric_limits<double>::infinity())
                                                       << QVariant(-5) << 60.0 << 640.0;
        QTest::newRow("below the ranges") << QVariant(1) << QVariant(100) << 15.0 << 640.0;
        // A value in range passes through untouched, including its fraction: 24.5 is not rounded
        // to a whole rate.
        QTest::newRow("within the ranges") << QVariant(24.5) << QVariant(1000) << 24.5 << 1000.0;
        // Text that reads as a number is used as one and then clamped: "1e9" becomes 60, while
        // "720" is in range and stays.
        QTest::newRow("stored as text") << QVariant(QStringLiteral("1e9")) << QVariant(QStringLiteral("720")) << 60.0
                                        << 720.0;
    }

    void storedCaptureSettingsAreClamped()
    {
        QFETCH(QVariant, fps);
        QFETCH(QVariant, width);
        QFETCH(double, expectedFps);
        QFETCH(double, expectedWidth);
        QSettings raw(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
        // A failed QCOMPARE returns from the slot at once and skips the clear at its end, so each
        // row empties the store itself before writing.
        raw.clear();
        raw.setValue(QStringLiteral("PokerLog.fps"), fps);
        raw.setValue(QStringLiteral("PokerLog.targetWidth"), width);
        raw.sync();

        PokerLogViewModel vm;
        SessionSettings().copyInto(vm);
        QCOMPARE(vm.fps(), expectedFps);
        QCOMPARE(vm.targetWidth(), expectedWidth);
        // Compares with the original variant, so writing the clamped width back, such as 7680 over
        // 1e300, would fail here.
        QCOMPARE(raw.value(QStringLiteral("PokerLog.targetWidth")), width);
        raw.clear();
    }
};

// Runs with a QCoreApplication, so no display is needed; QColor works without a GUI application.
// The moc include below is required because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestScreenLogic)
#include "test_screen_logic.moc"
