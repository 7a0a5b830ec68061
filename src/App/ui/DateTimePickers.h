#pragma once
// The date and time pickers of the fetch range and the viewer's filter, read together as one
// local time.

#include <QDateEdit>
#include <QTimeEdit>
#include <ctime>

namespace Tavo::Kestrom {

// Pickers with fixed-width sections, so typed digits fill one section and move on to the next;
// Tab leaves the picker instead of walking its sections. Owned by the layout they go into.
QDateEdit* makeDatePicker(QDate date);
// Whole seconds, as shown and as read.
QTimeEdit* makeTimePicker(QTime time);

// Daylight saving is left to the local-time rules.
std::time_t dateTimePickersToTime(const QDateEdit* date, const QTimeEdit* time);

} // namespace Tavo::Kestrom
