/*
 * Builds the backup database file name from the fetch time and kind, and places it in the given
 * folder when one is set.
 */
#include "App/core/BackupDatabasePath.h"

#include "App/core/Configuration.h"
#include "App/core/TextHelpers.h"

namespace Tavo::Kestrom {

ZelString backupDatabasePath(std::time_t now, bool manualFetch, i32 scheduleType, const ZelString& folder)
{
    ZelString name;
    if (manualFetch)
        name = ZelString(u"M") + formatLogTime(now, 2);
    else
        name = ZelString(u"S") + formatLogTime(now, scheduleType == ScheduleHourly ? 2 : 0);
    name += ZelString(u".db");
    // Every ':' the time text holds becomes ';', so the name carries none.
    for (char16_t& c : name.text())
        if (c == u':')
            c = u';';
    if (folder.isEmpty())
        return name;
    return folder + ZelString(u"/") + name;
}

} // namespace Tavo::Kestrom
