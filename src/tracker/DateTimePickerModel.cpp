/*
 * Backs a date and time picker: it lists the choices for each part, leaving out later ones when
 * the selection lies in the present year, month, day or hour, and writes the chosen parts back to
 * a bound date. The parts are kept as separate numbers in one time zone. Year and month choices
 * are clamped before writing; the others are written directly.
 */
#include "tracker/DateTimePickerModel.h"

#include <algorithm>

namespace quorvel {

namespace {

QList<int> range(int from, int to)
{
    QList<int> values;
    for (int v = from; v <= to; ++v)
        values.append(v);
    return values;
}

} // namespace

DateTimePickerModel::DateTimePickerModel(const QDateTime &boundDate, Clock now, QTimeZone timeZone)
    : m_bound(boundDate), m_now(std::move(now)), m_timeZone(std::move(timeZone))
{
    const QDateTime local = m_bound.toTimeZone(m_timeZone);
    m_day = local.date().day();
    m_month = local.date().month();
    m_year = local.date().year();
    m_hour = local.time().hour();
    m_minute = local.time().minute();
}

QDateTime DateTimePickerModel::nowHere() const { return m_now().toTimeZone(m_timeZone); }

QList<int> DateTimePickerModel::monthOptions() const
{
    const QDate today = nowHere().date();
    return range(1, m_year == today.year() ? today.month() : 12);
}

int DateTimePickerModel::daysInMonth() const
{
    // An invalid bound date leaves year and month at 0, so the current month's length stands in.
    const QDate first(m_year, m_month, 1);
    if (first.isValid())
        return first.daysInMonth();
    return nowHere().date().daysInMonth();
}

int DateTimePickerModel::maxDay() const
{
    const QDate today = nowHere().date();
    if (m_year == today.year() && m_month == today.month())
        return std::min(today.day(), daysInMonth());
    return daysInMonth();
}

QList<int> DateTimePickerModel::dayOptions() const { return range(1, maxDay()); }

QList<int> DateTimePickerModel::yearOptions() const
{
    const int year = nowHere().date().year();
    QList<int> years;
    for (int y = year; y >= year - 100; --y)
        years.append(y);
    return years;
}

QList<int> DateTimePickerModel::hourOptions() const
{
    const QDateTime now = nowHere();
    const bool today = m_year == now.date().year() && m_month == now.date().month() && m_day == now.date().day();
    // Only the current day ends early: at 14:20 today offers 0 to 14, another day 0 to 23.
    return range(0, today ? now.time().hour() : 23);
}

QList<int> DateTimePickerModel::minuteOptions() const
{
    const QDateTime now = nowHere();
    const bool thisHour = m_year == now.date().year() && m_month == now.date().month() && m_day == now.date().day()
                          && m_hour == now.time().hour();
    return range(0, thisHour ? now.time().minute() : 59);
}

void DateTimePickerModel::chooseDay(int day)
{
    m_day = day;
    applySelection();
}

void DateTimePickerModel::chooseMonth(int month)
{
    m_month = month;
    clampSelections();
}

void DateTimePickerModel::chooseYear(int year)
{
    m_year = year;
    clampSelections();
}

void DateTimePickerModel::chooseHour(int hour)
{
    m_hour = hour;
    applySelection();
}

void DateTimePickerModel::chooseMinute(int minute)
{
    m_minute = minute;
    applySelection();
}

void DateTimePickerModel::applySelection()
{
    // The picker has no seconds, so those of the bound date are carried over.
    const int second = m_bound.toTimeZone(m_timeZone).time().second();
    const QDate date(m_year, m_month, m_day);
    const QTime time(m_hour, m_minute, second);
    // An impossible combination, such as 31 April, leaves the bound date as it was.
    if (!date.isValid() || !time.isValid())
        return;
    const QDateTime written(date, time, m_timeZone);
    if (written.isValid())
        m_bound = written;
}

void DateTimePickerModel::clampSelections()
{
    // Year, then month, then day, as each limit depends on the parts before it. From 31 March
    // 2023, choosing February lowers the day to 28; without that the date would be invalid and not
    // written.
    const QDate today = nowHere().date();
    if (today.year() < m_year)
        m_year = today.year();
    const int lastMonth = monthOptions().back();
    if (lastMonth < m_month)
        m_month = lastMonth;
    const int lastDay = maxDay();
    if (lastDay < m_day)
        m_day = lastDay;
    applySelection();
}

} // namespace quorvel
