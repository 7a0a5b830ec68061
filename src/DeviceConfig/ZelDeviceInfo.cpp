/*
 * Binds value1 to item 1 and the disk list to item 2 in one table, so writeTo and readFrom use the
 * same item numbers.
 */
#include "DeviceConfig/ZelDeviceInfo.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

constexpr auto kItems = cfg::items(
    cfg::item<1>(&ZelDeviceInfo::value1), cfg::item<2, cfg::KeepOnZeroCount>(&ZelDeviceInfo::disks));

} // namespace

ZelDeviceInfo::~ZelDeviceInfo() = default;

void ZelDeviceInfo::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}

void ZelDeviceInfo::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
