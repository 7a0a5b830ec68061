/*
 * Binds the six remote-control values to item ids 1 to 6 and uses that one table for both writing
 * and reading, so the two directions stay in step.
 */
#include "DeviceConfig/RemoteControlConfig.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using R = RemoteControlConfig;
constexpr auto kItems = cfg::items(cfg::item<1>(&R::value1), cfg::item<2>(&R::value2),
    cfg::item<3>(&R::value3), cfg::item<4>(&R::value4), cfg::item<5>(&R::value5), cfg::item<6>(&R::value6));

} // namespace

RemoteControlConfig::~RemoteControlConfig() = default;

void RemoteControlConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}

void RemoteControlConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
