/*
 * Serialises the system configuration. General and Ntp each write and read through one item table,
 * and SystemConfig itself uses a sub-category table whose ids 1 and 2 select them.
 */
#include "DeviceConfig/SystemConfig.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using G = SystemConfig::General;
using N = SystemConfig::Ntp;

// Declared with the zone last, written in key order.
constexpr auto kGeneralItems = cfg::items(cfg::item<1>(&G::text1), cfg::item<2>(&G::value2),
    cfg::item<3>(&G::timeZone), cfg::item<4>(&G::value4), cfg::item<5>(&G::value5), cfg::item<6>(&G::value6),
    cfg::item<7>(&G::value7));
// Ntp has no custom constructor, so its string and flags start from member defaults: empty and
// false.
constexpr auto kNtpItems = cfg::items(cfg::item<1>(&N::text1), cfg::item<2>(&N::value2),
    cfg::item<3>(&N::flag3), cfg::item<4>(&N::flag4), cfg::item<5>(&N::flag5));
constexpr auto kSubcategories
    = cfg::subcategories(cfg::item<1>(&SystemConfig::general), cfg::item<2>(&SystemConfig::ntp));

} // namespace

// The zone is the one General member that needs a constructor; it starts as Europe/London, while
// the other defaults come from the header's initialisers.
SystemConfig::General::General()
    : timeZone(ZelString(u"Europe/London"), false)
{
}

SystemConfig::General::~General() = default;

void SystemConfig::General::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kGeneralItems);
}

void SystemConfig::General::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kGeneralItems);
}

SystemConfig::Ntp::~Ntp() = default;

void SystemConfig::Ntp::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kNtpItems);
}

void SystemConfig::Ntp::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kNtpItems);
}

SystemConfig::~SystemConfig() = default;

void SystemConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSubcategories);
}

void SystemConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSubcategories);
}

} // namespace Tavo
