/*
 * Holds one process-wide map from log id to display name. The map is filled from a constant list
 * on first use and is never changed or destroyed afterwards. Callers reach it through instance().
 * They either read it with lookup, which falls back to a shared "Unknown" text, or iterate it in
 * ascending id order.
 */
#include "App/core/EventIdToString.h"

namespace Tavo::Kestrom {

namespace {

// One entry of the source list; name points at a string literal, which lives for the whole run.
struct Row {
    // Event ids sit below 10000 and system-log codes from 10001 up, matching systemLogId's 10000 +
    // log type.
    i32 id;
    const char16_t* name;
};

// Spellings are the recorders' own, typos included: they are what operators search for.
const Row kRows[] = {
    {1, u"Alarm In"},
    {2, u"Text In"},
    {3, u"Motion Detection"},
    {4, u"Video Loss"},
    {19, u"Video Blind"},
    {10001, u"System Boot Up"},
    {10002, u"System Shutdown"},
    {10003, u"Systsem Restart"},
    {10004, u"Local Upgrade"},
    {10005, u"Local Upgrade Fail"},
    {10006, u"Remote Upgrade"},
    {10007, u"Remote Upgrade Fail"},
    {10008, u"Power Failure"},
    {10009, u"Local Time Change"},
    {10010, u"Local Time Zone Change"},
    {10011, u"Remote Time Change"},
    {10012, u"Remote Time Zone Change"},
    {10013, u"Time Synced"},
    {10014, u"Time Sync Failed"},
    {10015, u"Disk Bad"},
    {10016, u"Disk Config Change"},
    {10017, u"Disk On"},
    {10018, u"Disk Off"},
    {10019, u"Factory Reset"},
    {10020, u"Heater On"},
    {10021, u"Acc On/Off"},
    {10022, u"Disk Information"},
    {10023, u"Disk Removed"},
    {10100, u"Local Login"},
    {10101, u"Local Logout"},
    {10102, u"Remote Login"},
    {10103, u"Remote Logout"},
    {10200, u"Local Setup Begin"},
    {10201, u"Local Setup End"},
    {10202, u"Remote Setup Change"},
    {10203, u"Remote Setup Fail"},
    {10204, u"Setup Imported"},
    {10205, u"Setup Import Failed"},
    {10206, u"Setup Exported"},
    {10207, u"Setup Export Failed"},
    {10208, u"Setup Exprot Canceled"},
    {10209, u"Local Setup Change"},
    {10300, u"Record Schedule On"},
    {10301, u"Record Schedule Off"},
    {10302, u"Panic Record On"},
    {10303, u"Panic Record Off"},
    {10304, u"Cleard Record Data Local"},
    {10305, u"Cleared Record Data Remote"},
    {10306, u"Disk Cleared"},
    {10307, u"Disk Formatted"},
    {10308, u"Disk Full"},
    {10309, u"Auto Deletion"},
    {10310, u"Archive On"},
    {10311, u"Archive Off"},
    {10312, u"Auto Deletion Archive"},
    {10313, u"Disk Formatted Remote"},
    {10400, u"Local Search Begin"},
    {10401, u"Local Search End"},
    {10402, u"Remote Search Begin"},
    {10403, u"Remote Search End"},
    {10500, u"Local Clip Copy Begin"},
    {10501, u"Local Clip Copy End"},
    {10502, u"Local Clip Copy Cancel"},
    {10503, u"Local Clip Copy Fail"},
    {10504, u"Remote Clip Copy Begin"},
    {10505, u"Remote Clip Copy End"},
    {10506, u"Remote Clip Copy Cancel"},
    {10507, u"Remote Clip Copy Fail"},
    {10508, u"Local Clip Copy Info - User"},
    {10509, u"Local Clip Copy Info - From Time"},
    {10510, u"Local Clip Copy Info - To Time"},
    {10511, u"Local Clip Copy Info - Duration"},
    {10512, u"Local Clip Copy Info - Exprot Time"},
    {10513, u"Local Clip Copy Info - Camera Title"},
    {10514, u"Remote Clip Copy Info - User"},
    {10515, u"Remote Clip Copy Info - From Time"},
    {10516, u"Remote Clip Copy Info - To Time"},
    {10517, u"Remote Clip Copy Info - Duration"},
    {10518, u"Remote Clip Copy Info - Export Time"},
    {10519, u"Remote Clip Copy Info - Camera Title"},
    {10600, u"Callback Failed"},
    {10601, u"Watch Client Connected"},
    {10602, u"Watch Client Disconnected"},
    {10603, u"Watch Client Connect Failed"},
    {10604, u"Audio Client Connected"},
    {10605, u"Audio Client Disconnected"},
    {10606, u"Audio Client Connect Failed"},
    {10607, u"Ftp Upload Fail"},
    {10700, u"Print Begin"},
    {10701, u"Print End"},
    {10702, u"Print Cancel"},
    {10900, u"Reschedule Start"},
    {10901, u"Reschedule End"},
    {11000, u"Sequence On"},
    {11001, u"Sequence Off"},
    {11002, u"Event Monitoring Enabled"},
    {11003, u"Event Monitoring Disabled"},
};

} // namespace

EventIdToString::EventIdToString()
{
    // std::map::emplace leaves an existing key alone, so if an id appeared twice in kRows the
    // first name would win. Each literal is copied into a ZelString, so lookups never touch kRows
    // again.
    for (const Row& row : kRows)
        _names.emplace(row.id, ZelString(row.name));
}

EventIdToString::~EventIdToString() = default;

// The function-local static is initialised exactly once even when threads race on the first call;
// every later call returns the same object.
const EventIdToString& EventIdToString::instance()
{
    // Never destroyed: workers may still look names up while the process exits.
    static const EventIdToString& table = *new EventIdToString;
    return table;
}

const ZelString& EventIdToString::lookup(i32 id) const
{
    // Allocated once and never freed, like the table, so the reference returned for an unknown id
    // stays valid until the process ends.
    static const ZelString& unknown = *new ZelString(u"Unknown");
    // Ordered-map search, logarithmic in the number of entries. Example: 10002 returns "System
    // Shutdown"; 5 is not listed and returns "Unknown", as does any id falling between listed
    // ones.
    const auto it = _names.find(id);
    return it == _names.end() ? unknown : it->second;
}

} // namespace Tavo::Kestrom
