#pragma once
// A date picker and a time picker read together as one local time.

#include <ctime>

class QDateEdit;
class QTimeEdit;

namespace Tavo::Kestrom {

// Daylight saving is left to the local-time rules.
std::time_t dateTimePickersToTime(const QDateEdit* date, const QTimeEdit* time);

} // namespace Tavo::Kestrom
