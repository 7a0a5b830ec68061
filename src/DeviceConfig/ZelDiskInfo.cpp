/*
 * Writes and reads one disk record through a single table binding value1, text2 and text3 to items
 * 1 to 3, so both directions stay in step.
 */
#include "DeviceConfig/ZelDiskInfo.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

constexpr auto kItems = cfg::items(
    cfg::item<1>(&ZelDiskInfo::value1), cfg::item<2>(&ZelDiskInfo::text2), cfg::item<3>(&ZelDiskInfo::text3));

} // namespace

ZelDiskInfo::~ZelDiskInfo() = default;

void ZelDiskInfo::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}

void ZelDiskInfo::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
