#pragma once

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <functional>

namespace quorvel {

// The rules of the date-time picker: menus for day, month and year (and hour and
// minute) that never offer a moment after now, writing every choice straight into
// the bound date. The five numbers are taken from the bound date once, when the
// picker is made, and are the picker's own from then on.
class DateTimePickerModel {
public:
    using Clock = std::function<QDateTime()>;

    DateTimePickerModel(const QDateTime &boundDate, Clock now = &QDateTime::currentDateTime,
                        QTimeZone timeZone = QTimeZone::systemTimeZone());

    QDateTime boundDate() const { return m_bound; }
    int selectedDay() const { return m_day; }
    int selectedMonth() const { return m_month; }
    int selectedYear() const { return m_year; }
    int selectedHour() const { return m_hour; }
    int selectedMinute() const { return m_minute; }

    // The options of each menu, in menu order.
    QList<int> dayOptions() const;    // 1 … maxDay
    QList<int> monthOptions() const;  // 1 … now's month in the current year, else 1 … 12
    QList<int> yearOptions() const;   // now's year down to 100 years before
    QList<int> hourOptions() const;   // up to now's hour on today's date
    QList<int> minuteOptions() const; // up to now's minute in the current hour of today

    int daysInMonth() const;
    int maxDay() const;

    // The picker appears: the bound date is written from its own numbers (the
    // same moment without its fraction of a second).
    void appear() { applySelection(); }
    void chooseDay(int day);
    void chooseMonth(int month);
    void chooseYear(int year);
    void chooseHour(int hour);
    void chooseMinute(int minute);

    // Writes the five numbers into the bound date, keeping its second; leaves it
    // unchanged when they name no date.
    void applySelection();
    // Pulls year, month and day back under their upper bounds, then applies.
    void clampSelections();

private:
    QDateTime nowHere() const;

    QDateTime m_bound;
    Clock m_now;
    QTimeZone m_timeZone;
    int m_day;
    int m_month;
    int m_year;
    int m_hour;
    int m_minute;
};

} // namespace quorvel
