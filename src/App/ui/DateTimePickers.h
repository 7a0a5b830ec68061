#pragma once
// The date and time pickers of the fetch range and the viewer's filter, read together as one
// local time.

#include <QDateEdit>
#include <QTimeEdit>
#include <ctime>

namespace Tavo::Kestrom {

// Fixed-width sections, so typed digits fill one section and move on to the next; Tab leaves
// the picker instead of walking its sections.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QDate date, QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

class TimePicker : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimePicker(QTime time, QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

// Daylight saving is left to the local-time rules.
std::time_t dateTimePickersToTime(const QDateEdit* date, const QTimeEdit* time);

} // namespace Tavo::Kestrom
