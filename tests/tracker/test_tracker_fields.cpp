/*
 * Checks the values derived for the session editor, the money and whole-number fields, and the
 * date-time picker, all on models without a window. Most tests take their cases from a table; the
 * field tests replay a scripted list of user actions and then compare both the value and the text.
 * The picker tests pass in the zone and the clock, so "today" is fixed wherever the result depends
 * on it. Models are built anew inside each test, so no case depends on the one before.
 */
#include "TrackerTestSupport.h"

#include "tracker/DateTimePickerModel.h"
#include "tracker/SessionEditorValues.h"
#include "tracker/IntFieldModel.h"
#include "tracker/MoneyFieldModel.h"

#include <QTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs "appear", "focus", "blur", "return", "minus", "plus", "type:<text>" and
// "outside:<value>" on a field model.
template <class Field, class Parse>
void play(Field &field, const QStringList &actions, Parse parseValue)
{
    // `parseValue` turns the text after "outside:" into the field's own value type, which lets one
    // script language drive both kinds of field. The text after "type:" is passed on unchanged, so
    // "type:" alone clears the field and "type: 5" keeps its blank. An unknown action marks the
    // test as failed and ends the replay.
    for (const QString &action : actions) {
        if (action == QLatin1String("appear"))
            field.appear();
        else if (action == QLatin1String("focus"))
            field.setFocused(true);
        else if (action == QLatin1String("blur"))
            field.setFocused(false);
        else if (action == QLatin1String("return"))
            field.pressReturn();
        else if (action == QLatin1String("minus"))
            field.minus();
        else if (action == QLatin1String("plus"))
            field.plus();
        else if (action.startsWith(QLatin1String("type:")))
            field.editText(action.mid(5));
        else if (action.startsWith(QLatin1String("outside:")))
            field.setValueFromOutside(parseValue(action.mid(8)));
        else
            QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
    }
}

// Flattens badges into one line, such as "Net -50 red | ROI -50.0% red", so a table row can state
// title, value, tone and order in a single string.
QString badgeText(const QList<SessionEditorValues::Badge> &badges)
{
    QStringList parts;
    for (const auto &badge : badges) {
        const char *tone = badge.tone == SessionEditorValues::Badge::Tone::positive   ? "green"
                           : badge.tone == SessionEditorValues::Badge::Tone::negative ? "red"
                                                                                      : "gray";
        QStringList words{badge.title, badge.value, QLatin1String(tone)};
        // An empty title or value would otherwise leave a double blank; with it removed, a badge
        // reads "ITM green".
        words.removeAll(QString());
        parts << words.join(QLatin1Char(' '));
    }
    return parts.join(QLatin1String(" | "));
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in `_data` supplies the rows
// for the slot of the same name, which then runs once per row; a slot without such a partner runs
// once.
class TestTrackerFields : public QObject {
    Q_OBJECT

private slots:
    // ---- the editor's derived values ----

    void badges_data()
    {
        // The column types must match both the values streamed into the rows and the types in
        // `QFETCH`. That is why the amounts are written 0.0 and not 0.
        QTest::addColumn<double>("invested");
        QTest::addColumn<double>("cashOut");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new draft") << 0.0 << 0.0 << "Net 0 green";
        // Net is 50 - 100 = -50, and ROI is -50 / 100 = -50.0%.
        QTest::newRow("loss") << 100.0 << 50.0 << "Net -50 red | ROI -50.0% red";
        // 12.34 / 100 is 12.34%, shown with one decimal, while the net amount keeps its cents.
        QTest::newRow("win") << 100.0 << 112.34 << "Net 12.34 green | ROI 12.3% green";
        // Net is 0 - (-10) = 10. As with the new draft, there is no ROI badge when nothing
        // positive was invested.
        QTest::newRow("negative investment") << -10.0 << 0.0 << "Net 10 green";
        // A result of exactly zero takes the green tone, for the net amount and for ROI.
        QTest::newRow("break even") << 20.0 << 20.0 << "Net 0 green | ROI 0.0% green";
    }

    void badges()
    {
        QFETCH(double, invested);
        QFETCH(double, cashOut);
        QFETCH(QString, expected);
        // The locale is passed in, so the decimal sign in the expected text doesn't follow the
        // machine's settings.
        QCOMPARE(badgeText(SessionEditorValues::detailBadges(cashGame(invested, cashOut), QLocale(QLocale::English))),
                 expected);
    }

    void tournamentWarningAndInTheMoney_data()
    {
        QTest::addColumn<bool>("isTournament");
        QTest::addColumn<int>("place");       // 0: not set
        QTest::addColumn<int>("entrants");    // 0: not set
        QTest::addColumn<int>("prizePlaces"); // 0: not set
        QTest::addColumn<bool>("warns");
        QTest::addColumn<QString>("badge");
        // Only a place strictly above the entrants warns: 12 of 10 does, 10 of 10 doesn't, and
        // without entrants there is nothing to compare. With no prize places set, there is no
        // badge either.
        QTest::newRow("place above entrants") << true << 12 << 10 << 0 << true << "";
        QTest::newRow("place equals entrants") << true << 10 << 10 << 0 << false << "";
        QTest::newRow("entrants unknown") << true << 12 << 0 << 0 << false << "";
        // The same 12 of 10 gives no warning and no badge in a cash game, so values left over from
        // a change of type have no effect.
        QTest::newRow("cash keeps hidden values") << false << 12 << 10 << 5 << false << "";
        // Place 3 lies within 5 prize places and place 6 doesn't. The second case still yields a
        // badge, a gray dash, unlike the rows above, which yield none.
        QTest::newRow("paid") << true << 3 << 0 << 5 << false << "ITM green";
        QTest::newRow("not paid") << true << 6 << 0 << 5 << false << "— gray";
    }

    void tournamentWarningAndInTheMoney()
    {
        QFETCH(bool, isTournament);
        QFETCH(int, place);
        QFETCH(int, entrants);
        QFETCH(int, prizePlaces);
        QFETCH(bool, warns);
        QFETCH(QString, badge);
        // Starts from a cash game and sets the type by hand, because the cash row needs tournament
        // values too. Zeros from the table leave the optionals unset.
        GameSession session = cashGame(10, 0);
        session.type = isTournament ? GameSession::GameType::tournament : GameSession::GameType::cash;
        if (place)
            session.place = place;
        if (entrants)
            session.entrants = entrants;
        if (prizePlaces)
            session.prizePlaces = prizePlaces;
        const auto warning = SessionEditorValues::tournamentWarning(session);
        QCOMPARE(warning.has_value(), warns);
        if (warning)
            QCOMPARE(*warning, QStringLiteral("Place can’t be greater than entrants."));
        const auto itm = SessionEditorValues::inTheMoneyBadge(session);
        // A missing badge becomes an empty string, which is how the table writes "no badge".
        QCOMPARE(itm ? badgeText({*itm}) : QString(), badge);
    }

    // ---- stepper fields ----

    void moneyField_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const QStringList typing{"appear", "focus"};
        // A comma counts as the decimal sign even in a locale that groups thousands with it, so
        // "12,5" is 12.5 and not 125. The text stays as typed until return is pressed.
        QTest::newRow("comma read as point") << 0.0 << "en_US" << typing + QStringList{"type:12,5"} << 12.5 << "12,5";
        // Return rewrites the text from the value in the field's locale. The value is 12.5 in this
        // row and the next; only the sign shown differs.
        QTest::newRow("return shows the locale's point")
            << 0.0 << "en_US" << typing + QStringList{"type:12,5", "return"} << 12.5 << "12.5";
        QTest::newRow("return shows the locale's comma")
            << 0.0 << "de_DE" << typing + QStringList{"type:12.5", "return"} << 12.5 << "12,5";
        QTest::newRow("exponent") << 0.0 << "en_US" << typing + QStringList{"type:1e3"} << 1000.0 << "1e3";
        QTest::newRow("hexadecimal") << 0.0 << "en_US" << typing + QStringList{"type:0x10"} << 16.0 << "0x10";
        QTest::newRow("plus sign") << 0.0 << "en_US" << typing + QStringList{"type:+5"} << 5.0 << "+5";
        // The value is held at the limit with every edit, but the typed text is left alone so the
        // user can go on typing. Return then brings the two together.
        QTest::newRow("clamped while typing")
            << 0.0 << "en_US" << typing + QStringList{"type:2000000"} << 1e6 << "2000000";
        QTest::newRow("clamped text on return")
            << 0.0 << "en_US" << typing + QStringList{"type:2000000", "return"} << 1e6 << "1000000";
        // Text that can't be read as a number leaves the last value in place, and return shows
        // that value again.
        QTest::newRow("letters change nothing") << 7.0 << "en_US" << typing + QStringList{"type:abc"} << 7.0 << "abc";
        QTest::newRow("return puts the value back")
            << 7.0 << "en_US" << typing + QStringList{"type:abc", "return"} << 7.0 << "7";
        // "nan", "-inf" and 1e400, which overflows a double, are treated like letters: they are
        // not clamped to a limit, and 7 remains.
        QTest::newRow("nan is no number") << 7.0 << "en_US" << typing + QStringList{"type:nan"} << 7.0 << "nan";
        QTest::newRow("inf is no number") << 7.0 << "en_US" << typing + QStringList{"type:-inf"} << 7.0 << "-inf";
        QTest::newRow("too large is no number") << 7.0 << "en_US" << typing + QStringList{"type:1e400"} << 7.0 << "1e400";
        // The whole text must be a number. Blanks are not trimmed, and a readable beginning such
        // as the 5 in "5x" is not used.
        QTest::newRow("leading blank") << 7.0 << "en_US" << typing + QStringList{"type: 5"} << 7.0 << " 5";
        QTest::newRow("trailing rest") << 7.0 << "en_US" << typing + QStringList{"type:5x"} << 7.0 << "5x";
        // Stepping at a limit changes nothing. The text also shows that large amounts are written
        // without group separators.
        QTest::newRow("minus at the floor") << -1e6 << "en_US" << QStringList{"appear", "minus"} << -1e6 << "-1000000";
        QTest::newRow("plus at the ceiling") << 1e6 << "en_US" << QStringList{"appear", "plus"} << 1e6 << "1000000";
        QTest::newRow("minus from zero") << 0.0 << "en_US" << QStringList{"appear", "minus"} << -0.25 << "-0.25";
        // Appearing changes the value and not just the text: 1234.567 becomes 1234.57, so what is
        // stored matches what is seen.
        QTest::newRow("appearing rounds to the shown cents")
            << 1234.567 << "en_US" << QStringList{"appear"} << 1234.57 << "1234.57";
        QTest::newRow("outside change shows when unfocused")
            << 1.0 << "en_US" << QStringList{"appear", "outside:3.5"} << 3.5 << "3.5";
        // The value changes at once, but the text under the cursor stays "1" so that typing isn't
        // disturbed.
        QTest::newRow("outside change waits while focused")
            << 1.0 << "en_US" << QStringList{"appear", "focus", "outside:3.5"} << 3.5 << "1";
        QTest::newRow("focus and leave") << 2.5 << "en_US" << QStringList{"appear", "focus", "blur"} << 2.5 << "2.5";
        // Return goes by the text, not by the current value: the 7 set from outside is replaced by
        // the 5 still standing in the field.
        QTest::newRow("return reads the typed text again")
            << 1.0 << "en_US" << QStringList{"appear", "focus", "type:5", "outside:7", "return"} << 5.0 << "5";
    }

    void moneyField()
    {
        QFETCH(double, start);
        QFETCH(QString, locale);
        QFETCH(QStringList, actions);
        QFETCH(double, value);
        QFETCH(QString, text);
        // The limits are the 1e6 that the clamping rows reach in both directions.
        MoneyFieldModel field(start, -1e6, 1e6, QLocale(locale));
        play(field, actions, [](const QString &v) { return v.toDouble(); });
        QCOMPARE(field.value(), value);
        QCOMPARE(field.text(), text);
    }

    void intField_data()
    {
        QTest::addColumn<qlonglong>("start");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("text");
        const QStringList typing{"appear", "focus"};
        // Unlike the money field, this one tidies its text during typing: "007" turns into "7",
        // "12a" into "12", and 123456 into the limit of 100000, all without return.
        QTest::newRow("leading zeros") << 0LL << typing + QStringList{"type:007"} << 7LL << "7";
        QTest::newRow("letters dropped") << 0LL << typing + QStringList{"type:12a"} << 12LL << "12";
        QTest::newRow("clamped") << 0LL << typing + QStringList{"type:123456"} << 100000LL << "100000";
        // An empty field stands for 0. A typed "0" may stay while the user is editing, since more
        // digits could follow, but return empties it.
        QTest::newRow("cleared") << 5LL << typing + QStringList{"type:"} << 0LL << "";
        QTest::newRow("typed zero stays") << 5LL << typing + QStringList{"type:0"} << 0LL << "0";
        QTest::newRow("return empties a zero") << 5LL << typing + QStringList{"type:0", "return"} << 0LL << "";
        // Digits outside 0 to 9 are neither converted nor dropped like letters: the text stays as
        // typed and the value remains 4. The same goes for "½".
        QTest::newRow("other digits keep the value")
            << 4LL << typing + QStringList{QStringLiteral("type:\u0661\u0662")} << 4LL << QStringLiteral("\u0661\u0662");
        QTest::newRow("fractions keep the value") << 4LL << typing + QStringList{"type:½"} << 4LL << "½";
        // Twenty nines don't fit into 64 bits, so the number can't be read and the value stays 4;
        // it is not clamped to 100000 as 123456 is.
        QTest::newRow("beyond 64 bits") << 4LL << typing + QStringList{"type:99999999999999999999"} << 4LL
                                        << "99999999999999999999";
        // At zero the minus step stays at the lower limit, and the zero is shown as empty text.
        QTest::newRow("minus at zero") << 0LL << QStringList{"appear", "minus"} << 0LL << "";
        QTest::newRow("minus") << 5LL << QStringList{"appear", "minus"} << 4LL << "4";
        QTest::newRow("plus from zero") << 0LL << QStringList{"appear", "plus"} << 1LL << "1";
        QTest::newRow("plus at the ceiling") << 100000LL << QStringList{"appear", "plus"} << 100000LL << "100000";
        QTest::newRow("zero from outside") << 8LL << QStringList{"appear", "outside:0"} << 0LL << "";
        QTest::newRow("focus and leave") << 8LL << QStringList{"appear", "focus", "blur"} << 8LL << "8";
    }

    void intField()
    {
        QFETCH(qlonglong, start);
        QFETCH(QStringList, actions);
        QFETCH(qlonglong, value);
        QFETCH(QString, text);
        IntFieldModel field(start, 0, 100000);
        play(field, actions, [](const QString &v) { return v.toLongLong(); });
        QCOMPARE(qlonglong(field.value()), value);
        QCOMPARE(field.text(), text);
    }

    // ---- date-time picker ----

    void pickerClampsToToday_data()
    {
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QStringList>("choices"); // "y2025", "m6", "d3", "h9", "i5"
        QTest::addColumn<QString>("expected");
        // The test's clock stands at 2025-06-15 14:30. March 31 exists in 2025 and is already
        // past, so only the year changes.
        QTest::newRow("year keeps March 31") << "2024-03-31 10:20:30" << QStringList{"y2025"} << "2025-03-31 10:20:30";
        // June has 30 days, so the 31st can't stay, and June 30 is still ahead of today; the day
        // ends at 15.
        QTest::newRow("then June pulls the day to today")
            << "2024-03-31 10:20:30" << QStringList{"y2025", "m6"} << "2025-06-15 10:20:30";
        // When the month is too short, the day drops to its last one: 29 in 2024 and 28 in 2023.
        // It doesn't run over into March.
        QTest::newRow("leap February") << "2024-01-31 09:00:00" << QStringList{"m2"} << "2024-02-29 09:00:00";
        QTest::newRow("common February") << "2023-01-31 09:00:00" << QStringList{"m2"} << "2023-02-28 09:00:00";
        // November 2025 lies ahead, so the month falls back to June, and then the 20th falls back
        // to the 15th.
        QTest::newRow("year into the future month")
            << "2024-11-20 09:00:00" << QStringList{"y2025"} << "2025-06-15 09:00:00";
        // 20:45 today is later than the clock's 14:30 and still accepted: choosing a date limits
        // the day, not the time.
        QTest::newRow("time is not clamped")
            << "2025-06-10 20:45:00" << QStringList{"d15"} << "2025-06-15 20:45:00";
        QTest::newRow("hour and minute") << "2024-02-02 20:45:10" << QStringList{"h9", "i5"} << "2024-02-02 09:05:10";
        // The starting year 1900 is older than the last menu year, 1925; choosing 1930 still works
        // and keeps day and time.
        QTest::newRow("a year beyond the menu") << "1900-05-05 12:00:00" << QStringList{"y1930"}
                                                << "1930-05-05 12:00:00";
    }

    void pickerClampsToToday()
    {
        QFETCH(QString, bound);
        QFETCH(QStringList, choices);
        QFETCH(QString, expected);
        const QDateTime now = localTime(QStringLiteral("2025-06-15 14:30:00"));
        DateTimePickerModel picker(localTime(bound), [now] { return now; }, berlin());
        picker.appear();
        for (const QString &choice : choices) {
            const int value = choice.mid(1).toInt();
            // 'i' is the minute, because 'm' is already the month.
            switch (choice.at(0).unicode()) {
            case 'y': picker.chooseYear(value); break;
            case 'm': picker.chooseMonth(value); break;
            case 'd': picker.chooseDay(value); break;
            case 'h': picker.chooseHour(value); break;
            case 'i': picker.chooseMinute(value); break;
            }
        }
        // Converted to the test's zone first, so the comparison is about the clock reading there,
        // whatever zone the model returns.
        QCOMPARE(picker.boundDate().toTimeZone(berlin()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), expected);
    }

    void pickerOptions()
    {
        const QDateTime now = localTime(QStringLiteral("2025-06-15 14:30:00"));
        const auto clock = [now] { return now; };
        DateTimePickerModel today(localTime(QStringLiteral("2025-06-15 08:00:00")), clock, berlin());
        // Each list ends at the present moment when the chosen larger units match it: month 6, day
        // 15, hour 14.
        QCOMPARE(today.monthOptions().back(), 6);
        QCOMPARE(today.dayOptions().back(), 15);
        QCOMPARE(today.hourOptions().back(), 14);
        QCOMPARE(today.minuteOptions().back(), 59); // 08 is not the current hour
        today.chooseHour(14);
        // With the current hour chosen, the minutes stop at 30, the present minute included.
        QCOMPARE(today.minuteOptions(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                   19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
        const QList<int> years = today.yearOptions();
        // Both ends count: 2025 down to 1925 is 101 years, newest first.
        QCOMPARE(years.size(), 101);
        QCOMPARE(years.front(), 2025);
        QCOMPARE(years.back(), 1925);

        // In a past year nothing is cut off; only the calendar limits the days, 29 for February
        // 2024 and 30 for April.
        DateTimePickerModel earlier(localTime(QStringLiteral("2024-02-10 08:00:00")), clock, berlin());
        QCOMPARE(earlier.monthOptions().size(), 12);
        QCOMPARE(earlier.dayOptions().size(), 29);
        QCOMPARE(earlier.hourOptions().size(), 24);
        QCOMPARE(earlier.minuteOptions().size(), 60);
        earlier.chooseMonth(4);
        QCOMPARE(earlier.dayOptions().size(), 30);
    }

    void pickerDropsTheFractionOnAppearance()
    {
        // 640 ms would round up to the next second, so this tells cutting off from rounding: the
        // result must be 08:07:09 exactly.
        const QDateTime bound = localTime(QStringLiteral("2024-02-10 08:07:09")).addMSecs(640);
        DateTimePickerModel picker(bound, &QDateTime::currentDateTime, berlin());
        QCOMPARE(picker.boundDate(), bound); // nothing is written before it appears
        picker.appear();
        QCOMPARE(picker.boundDate(), bound.addMSecs(-640));
    }
};

// Needs no display, since only a core application is created.
QTEST_GUILESS_MAIN(TestTrackerFields)
#include "test_tracker_fields.moc"
