/*
 * Answers per-device counts (cameras, alarm inputs and outputs, audio inputs and outputs) for
 * older devices from constant row tables keyed by type and model. Each public function hands its
 * own table and a not-found value to one linear search. That search returns the count of the first
 * row whose type matches and whose model range holds the model. Camera lookups give -1 when no row
 * matches and the others give 0, so only the camera count can tell an unlisted pair from a listed
 * one with none. The tables share no state and need no set-up.
 */
#include "DeviceModel/LegacyModelTables.h"

#include <limits>
#include <span>

namespace Tavo {

namespace {

// Sentinel for a catch-all row's first field. lookup compares only first with it, so the 0 that
// any() stores in last is never read.
constexpr i32 anyModel = std::numeric_limits<i32>::min();

// Models first to last of a type have count; first == anyModel covers every model. The first
// matching row wins, so a type's catch-all row follows its specific rows.
struct Row {
    i32 type;
    i32 first;
    i32 last;
    i32 count;
};

constexpr Row any(i32 type, i32 count)
{
    return {type, anyModel, 0, count};
}
// A single model: first and last are both the model, so the inclusive range check matches only
// that model.
constexpr Row one(i32 type, i32 model, i32 count)
{
    return {type, model, model, count};
}
// Both ends are inclusive: span(7, 5, 6, 9) matches models 5 and 6.
constexpr Row span(i32 type, i32 first, i32 last, i32 count)
{
    return {type, first, last, count};
}

// Order matters wherever two rows of a type could match. For type 100, model 3 hits one(100, 3, 9)
// and gives 9, while an unlisted model such as 99 falls through to any(100, 16) and gives 16. Type
// 17 models 3 and 4 are listed with 0 cameras, which legacyCameraCount returns as 0 rather than
// the -1 of an unknown pair.
constexpr Row cameraRows[] = {
    one(1, 1, 16),
    span(1, 3, 4, 32),
    any(4, 4),
    any(8, 4),
    any(9, 4),
    any(14, 4),
    one(7, 1, 16),
    span(7, 7, 8, 16),
    span(7, 14, 17, 16),
    span(7, 3, 4, 4),
    span(7, 10, 11, 4),
    span(7, 5, 6, 9),
    span(7, 12, 13, 9),
    one(10, 2, 9),
    one(10, 6, 9),
    one(10, 4, 16),
    one(10, 8, 16),
    any(12, 16),
    span(13, 1, 2, 16),
    span(13, 7, 8, 16),
    one(13, 3, 8),
    one(13, 9, 8),
    span(13, 4, 5, 20),
    one(13, 6, 12),
    one(15, 1, 16),
    one(15, 3, 16),
    one(15, 2, 8),
    one(16, 1, 8),
    one(16, 2, 4),
    one(17, 1, 1),
    one(17, 5, 1),
    one(17, 2, 4),
    span(17, 3, 4, 0),
    span(18, 1, 2, 4),
    span(18, 9, 14, 4),
    span(18, 17, 18, 4),
    one(18, 3, 16),
    one(18, 5, 16),
    one(18, 7, 16),
    one(18, 16, 16),
    one(18, 4, 8),
    one(18, 6, 8),
    one(18, 8, 8),
    one(18, 15, 8),
    any(19, 1),
    any(22, 1),
    any(30, 1),
    any(35, 1),
    any(39, 1),
    any(40, 1),
    any(20, 0),
    any(21, 0),
    one(24, 1, 1),
    one(24, 2, 4),
    one(26, 1, 4),
    one(26, 4, 4),
    one(26, 7, 4),
    one(26, 10, 4),
    one(26, 2, 8),
    one(26, 5, 8),
    one(26, 3, 16),
    one(26, 6, 16),
    one(27, 1, 4),
    one(27, 4, 4),
    span(27, 7, 8, 4),
    one(27, 2, 8),
    one(27, 5, 8),
    one(27, 3, 16),
    one(27, 6, 16),
    span(28, 1, 4, 8),
    span(28, 9, 12, 8),
    span(28, 17, 18, 8),
    span(28, 5, 8, 16),
    span(28, 13, 16, 16),
    one(29, 1, 8),
    one(29, 3, 8),
    one(29, 7, 8),
    one(29, 2, 16),
    one(29, 4, 16),
    span(29, 5, 6, 4),
    one(31, 1, 4),
    one(31, 4, 4),
    one(31, 2, 8),
    one(31, 5, 8),
    one(31, 3, 16),
    one(31, 6, 16),
    one(32, 1, 8),
    one(32, 2, 16),
    one(32, 7, 4),
    one(33, 1, 4),
    one(33, 10, 4),
    one(33, 2, 8),
    one(33, 3, 16),
    one(34, 1, 4),
    one(34, 2, 8),
    one(34, 3, 16),
    one(36, 1, 4),
    span(36, 3, 4, 4),
    one(36, 6, 4),
    one(36, 2, 8),
    one(36, 5, 8),
    one(37, 1, 16),
    one(38, 1, 8),
    one(38, 2, 16),
    one(100, 3, 9),
    one(100, 5, 8),
    span(100, 8, 9, 8),
    one(100, 13, 8),
    span(100, 10, 11, 4),
    one(100, 15, 4),
    one(100, 14, 1),
    one(100, 16, 1),
    span(100, 24, 25, 1),
    any(100, 16),
    one(200, 1, 0),
    one(300, 1, 1),
    span(300, 3, 4, 1),
    span(300, 6, 9, 1),
    one(300, 2, 4),
    one(300, 5, 4),
    span(301, 1, 6, 1),
    one(302, 1, 1),
};

// A type listed in cameraRows but absent here, such as 1, yields 0 from legacyAlarmInCount.
constexpr Row alarmInRows[] = {
    any(4, 4),
    any(8, 4),
    any(9, 4),
    any(14, 4),
    span(7, 3, 4, 4),
    span(7, 10, 11, 4),
    span(7, 5, 6, 9),
    span(7, 12, 13, 9),
    span(7, 7, 8, 16),
    span(7, 14, 15, 16),
    one(10, 2, 9),
    one(10, 6, 9),
    one(10, 4, 16),
    one(10, 8, 16),
    one(16, 1, 8),
    one(16, 2, 4),
    one(17, 1, 1),
    one(17, 2, 4),
    one(19, 1, 1),
    any(22, 1),
    any(30, 1),
    span(39, 1, 2, 1),
    span(39, 5, 8, 1),
    one(40, 1, 1),
};

// Type 7 rows give 2 for models 3, 5 and 7, and 4 for models 4, 6, 8 and 10 to 15. Type 7 models
// 1, 2 and 9 have no row and give 0.
constexpr Row alarmOutRows[] = {
    one(1, 1, 16),
    span(1, 3, 4, 32),
    any(4, 2),
    any(8, 2),
    any(9, 2),
    any(11, 2),
    any(15, 2),
    any(16, 2),
    any(28, 2),
    any(29, 2),
    any(31, 2),
    one(7, 3, 2),
    one(7, 5, 2),
    one(7, 7, 2),
    one(7, 4, 4),
    one(7, 6, 4),
    one(7, 8, 4),
    span(7, 10, 15, 4),
    one(10, 2, 9),
    one(10, 6, 9),
    one(10, 4, 16),
    one(10, 8, 16),
    any(12, 16),
    span(13, 1, 2, 16),
    span(13, 4, 5, 16),
    span(13, 7, 8, 16),
    one(13, 3, 8),
    one(13, 6, 8),
    one(13, 9, 8),
    any(14, 1),
    any(18, 1),
    any(22, 1),
    any(26, 1),
    any(27, 1),
    any(30, 1),
    any(33, 1),
    any(36, 1),
    any(37, 1),
    span(17, 1, 2, 1),
    one(19, 1, 1),
    any(32, 4),
    any(38, 4),
    span(39, 1, 2, 1),
    span(39, 5, 8, 1),
    one(40, 1, 1),
};

// Of type 19, only model 2 has a row here; every other type 19 model gives 0.
constexpr Row audioInRows[] = {
    any(17, 1),
    any(22, 1),
    any(30, 1),
    any(35, 1),
    any(39, 1),
    any(40, 1),
    one(19, 2, 1),
    one(300, 4, 1),
    span(300, 6, 9, 1),
    span(301, 2, 6, 1),
    one(302, 1, 1),
};

constexpr Row audioOutRows[] = {
    any(17, 1),
    any(22, 1),
    any(35, 1),
    any(39, 1),
    any(40, 1),
    one(19, 2, 1),
    span(30, 3, 6, 1),
};

// Scans rows in order and stops at the first match, so later rows for the same pair are shadowed.
// Example: type 7, model 5 in cameraRows passes the type 7 rows for models 1, 7-8, 14-17, 3-4 and
// 10-11 before span(7, 5, 6, 9) returns 9. An empty span returns unknown.
i32 lookup(std::span<const Row> rows, i32 type, i32 model, i32 unknown)
{
    for (const Row& row : rows) {
        // A catch-all row matches whatever the model, even a negative one.
        if (row.type == type && (row.first == anyModel || (model >= row.first && model <= row.last)))
            return row.count;
    }
    return unknown;
}

} // namespace

i32 legacyCameraCount(i32 type, i32 model)
{
    return lookup(cameraRows, type, model, -1);
}
// The four non-camera counts share 0 as the not-found value, so an unlisted pair reads the same as
// a device without that input or output.
i32 legacyAlarmInCount(i32 type, i32 model)
{
    return lookup(alarmInRows, type, model, 0);
}
i32 legacyAlarmOutCount(i32 type, i32 model)
{
    return lookup(alarmOutRows, type, model, 0);
}
i32 legacyAudioInCount(i32 type, i32 model)
{
    return lookup(audioInRows, type, model, 0);
}
i32 legacyAudioOutCount(i32 type, i32 model)
{
    return lookup(audioOutRows, type, model, 0);
}

} // namespace Tavo
