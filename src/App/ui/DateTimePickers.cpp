#include "App/ui/DateTimePickers.h"

#include <QDateEdit>
#include <QTimeEdit>

namespace Tavo::Kestrom {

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
