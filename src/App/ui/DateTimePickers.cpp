#include "App/ui/DateTimePickers.h"

namespace Tavo::Kestrom {

namespace {

template <typename Edit> class TabLeavingEdit : public Edit {
public:
    using Edit::Edit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

QDateEdit* makeDatePicker(QDate date)
{
    auto* picker = new TabLeavingEdit<QDateEdit>(date);
    picker->setDisplayFormat(QStringLiteral("MM-dd-yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

QTimeEdit* makeTimePicker(QTime time)
{
    auto* picker = new TabLeavingEdit<QTimeEdit>(QTime(time.hour(), time.minute(), time.second()));
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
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
