/*
 * Builds the process-wide table that maps the reason a session ended to its text. The fixed rows
 * are copied into an ordered map once, on first use, and lookups through instance() only read that
 * map afterwards.
 */
#include "App/core/WhyDisconnectString.h"

namespace Tavo::Kestrom {

namespace {

struct Row {
    i32 reason;
    const char16_t* text;
};

// Each reason must appear once here, because emplace leaves an existing key alone and a later
// duplicate row would be silently ignored.
const Row kRows[] = {
    {0, u"Unknown case"},
    {1, u"Normal logout"},
    {2, u"All server channels are used"},
    {3, u"Invalid product version"},
    {4, u"Invalid user or password"},
    {5, u"Connection forcibly closed by admin"},
    {6, u"Timeout"},
    {7, u"System shutdown"},
    {8, u"All network channels are being used"},
    {10, u"No server running"},
    {11, u"Network is down"},
    {12, u"Nework is unreachable"},
    {13, u"Connection timeout"},
    {14, u"Connection reset by peer"},
    {15, u"Host is down"},
    {16, u"No route to host"},
    {17, u"Connection aborted"},
    {20, u"Connection canceled by user"},
    {21, u"Peer host does not respond"},
    {22, u"Network is too noisy"},
    {23, u"Send queue overflow"},
    {24, u"Invalid oem code"},
    {25, u"No authority"},
    {26, u"Post already in use"},
    {27, u"SSL connection failed"},
    {28, u"Network timed out"},
    {29, u"Host timed out"},
    {30, u"Host does not support RTP over TCP"},
};

} // namespace

WhyDisconnectString::WhyDisconnectString()
{
    for (const Row& row : kRows)
        _names.emplace(row.reason, ZelString(row.text));
}

WhyDisconnectString::~WhyDisconnectString() = default;

const WhyDisconnectString& WhyDisconnectString::instance()
{
    // Never destroyed: the dispatcher thread may still report a disconnect while the process exits.
    static const WhyDisconnectString& table = *new WhyDisconnectString;
    return table;
}

const ZelString& WhyDisconnectString::lookup(i32 reason) const
{
    const auto it = _names.find(reason);
    // Reasons missing from the rows, such as 9 or any negative value, fall back to the text of
    // reason 0. The table must therefore keep reason 0, or at() would throw.
    return it == _names.end() ? _names.at(0) : it->second;
}

} // namespace Tavo::Kestrom
