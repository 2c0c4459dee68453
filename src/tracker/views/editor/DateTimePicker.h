#pragma once

#include "tracker/DateTimePickerModel.h"

#include <QWidget>

class QToolButton;

namespace quorvel {

// A date (and optionally a time of day) picked from pop-up menus instead of a
// calendar: day, month and year, and hour and minute when asked for. The menus
// never offer a moment after now; every choice is written back at once.
class DateTimePicker : public QWidget {
    Q_OBJECT
public:
    DateTimePicker(const QDateTime &date, bool showTime, QWidget *parent = nullptr,
                   DateTimePickerModel::Clock now = &QDateTime::currentDateTime,
                   QTimeZone timeZone = QTimeZone::systemTimeZone());

    QDateTime date() const { return m_model.boundDate(); }
    const DateTimePickerModel &model() const { return m_model; }

    QToolButton *dayButton() const { return m_day; }
    QToolButton *monthButton() const { return m_month; }
    QToolButton *yearButton() const { return m_year; }
    QToolButton *hourButton() const { return m_hour; }
    QToolButton *minuteButton() const { return m_minute; }

signals:
    void dateChanged(const QDateTime &date);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *menuButton(const QString &name);
    QWidget *group(const QList<QWidget *> &items);
    void fillMenu(QToolButton *button);
    void choose(QToolButton *button, int value);
    void showSelection();
    void written(const QDateTime &before);

    DateTimePickerModel m_model;
    QToolButton *m_day = nullptr;
    QToolButton *m_month = nullptr;
    QToolButton *m_year = nullptr;
    QToolButton *m_hour = nullptr;
    QToolButton *m_minute = nullptr;
    bool m_appeared = false;
};

} // namespace quorvel
