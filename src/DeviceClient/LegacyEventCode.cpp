/*
 * Maps an event type of the device model to the older protocol's one-byte code. It scans runs of
 * consecutive types: a run gives the codes of first, first + 1 and so on, in order. A type that no
 * run covers gives 255.
 */
#include "DeviceClient/LegacyEventCode.h"

#include <initializer_list>

namespace Tavo {

namespace {

// Runs of consecutive event types and their codes.
struct Run {
    u32 first;
    std::initializer_list<u8> codes;
};

const Run kRuns[] = {
    {1, {1, 21, 10, 47}},
    {100, {3, 29, 18, 48, 64, 65}},
    {122, {44, 66}},
    {200, {49, 4, 28, 19, 30, 67, 68}},
    {300, {2, 50, 2, 71, 72}},
    {100000, {8, 52, 0, 53}},
    {200000, {11, 12, 54, 13, 55, 36, 40, 41, 70}},
    {300000, {14, 15, 20, 23, 24, 37, 38, 39, 45, 46}},
    {300011, {77, 78, 79, 80}},
    {400000, {9, 51}},
    {500000, {61, 62, 63}},
    {1000000, {34, 35}},
    {1100000000, {56, 57, 58, 59, 60}},
    {1100000100, {75, 76}},
    {1200000000, {16, 17}},
};

} // namespace

u8 toLegacyEventCode(u32 eventType)
{
    for (const Run& run : kRuns) {
        // The lower bound is tested first, so the subtraction cannot wrap. For example, type 102
        // falls in the run from 100 at index 2 and gives 18. Type 300010 falls in no run (that run
        // ends at 300009 and the next starts at 300011), so it gives 255.
        if (eventType >= run.first && eventType - run.first < run.codes.size())
            return run.codes.begin()[eventType - run.first];
    }
    return 255;
}

} // namespace Tavo
