/*
 * Serializes the camera setup as two sub-categories, general and PTZ, each with its own item
 * table. The top level writes them as sub-categories 1 and 2, not as plain items, and reads them
 * back the same way.
 */
#include "DeviceConfig/CameraConfig.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using G = CameraConfig::General;
using P = CameraConfig::Ptz;

// Item 3 comes before item 2 in the table, so the archive order is 1, 3, 2.
constexpr auto kGeneralItems
    = cfg::items(cfg::item<1>(&G::list1), cfg::item<3>(&G::list3), cfg::item<2>(&G::list2));
// The texts go before their keys; the table is replaced only when both hold the same count.
constexpr auto kPtzItems = cfg::items(cfg::item<1>(&P::list1), cfg::item<2>(&P::list2),
    cfg::item<3>(&P::value3), cfg::item<4>(&P::value4), cfg::item<5>(&P::value5), cfg::item<6>(&P::value6),
    cfg::item<7>(&P::value7),
    cfg::map<9, 8, cfg::MapRule::EqualCounts, cfg::MapOrder::ValuesFirst>(&P::texts));
constexpr auto kSubcategories
    = cfg::subcategories(cfg::item<1>(&CameraConfig::general), cfg::item<2>(&CameraConfig::ptz));

} // namespace

CameraConfig::General::~General() = default;

void CameraConfig::General::reset()
{
    list1.clear();
    list2.clear();
    list3.clear();
}

void CameraConfig::General::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kGeneralItems);
}

void CameraConfig::General::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kGeneralItems);
}

CameraConfig::Ptz::~Ptz() = default;

// Only the lists and the text table are emptied; values 3 to 7 keep their current contents.
void CameraConfig::Ptz::reset()
{
    list1.clear();
    list2.clear();
    texts.clear();
}

void CameraConfig::Ptz::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kPtzItems);
}

void CameraConfig::Ptz::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kPtzItems);
}

CameraConfig::~CameraConfig() = default;

void CameraConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSubcategories);
}

void CameraConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSubcategories);
}

} // namespace Tavo
