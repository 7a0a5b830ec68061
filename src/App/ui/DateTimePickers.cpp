#include "App/ui/DateTimePickers.h"

namespace Tavo::Kestrom {

DatePicker::DatePicker(QDate date, QWidget* parent)
    : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("MM-dd-yyyy"));
    setCalendarPopup(true);
}

bool DatePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

TimePicker::TimePicker(QTime time, QWidget* parent)
    // Whole seconds, as shown and as read.
    : QTimeEdit(QTime(time.hour(), time.minute(), time.second()), parent)
{
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
}

bool TimePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

std::time_t dateTimePickersToTime(const QDateEdit* date, const QTimeEdit* time)
{
    const QDate d = date->date();
    const QTime t = time->time();
    std::tm parts {};
    parts.tm_year = d.year() - 1900;
    parts.tm_mon = d.month() - 1;
    parts.tm_mday = d.day();
    parts.tm_hour = t.hour();
    parts.tm_min = t.minute();
    parts.tm_sec = t.second();
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

} // namespace Tavo::Kestrom
