/*
 * Resets the three schedule values and serialises them by handing the one scheduleItems() table to
 * cfg::writeAll or cfg::readAll, so reading mirrors writing.
 */
#include "DeviceConfig/GeneralScheduleItem.h"

namespace Tavo {

GeneralScheduleItem::~GeneralScheduleItem() = default;

void GeneralScheduleItem::resetSchedule()
{
    schedule253 = 255;
    schedule254 = 0;
    schedule255 = 0;
}

void GeneralScheduleItem::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, scheduleItems());
}

void GeneralScheduleItem::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, scheduleItems());
}

} // namespace Tavo
