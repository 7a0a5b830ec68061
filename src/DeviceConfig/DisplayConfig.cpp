/*
 * Binds each DisplayConfig member to its item id in one constant table that cfg::writeAll and
 * cfg::readAll both walk, so writing and reading share one item order.
 */
#include "DeviceConfig/DisplayConfig.h"

namespace Tavo {

namespace {

using D = DisplayConfig;

constexpr auto kItems = cfg::items(cfg::item<1>(&D::set1), cfg::item<2>(&D::set2), cfg::item<3>(&D::value3),
    cfg::item<4>(&D::value4), cfg::item<5>(&D::value5), cfg::item<6>(&D::flag6), cfg::item<7>(&D::value7),
    cfg::item<8>(&D::value8), cfg::map<9, 10, cfg::MapRule::KeyDriven>(&D::table));

} // namespace

DisplayConfig::~DisplayConfig() = default;

// Reading never calls this, so callers reset first when set entries from earlier reads must not
// carry over.
void DisplayConfig::reset()
{
    set1.clear();
    set2.clear();
    value3 = 0;
    value4 = 0;
    value5 = 0;
    flag6 = false;
    value7 = 0;
    value8 = 0;
    table.clear();
}

void DisplayConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}

void DisplayConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
