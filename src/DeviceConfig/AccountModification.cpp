/*
 * Serializes account changes through item tables. Each user or group change writes its change code
 * as item 1 and the account or group as item 2, and the whole modification writes its two change
 * lists.
 */
#include "DeviceConfig/AccountModification.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using A = AccountModification;
using UM = A::UserModification;
using GM = A::GroupModification;

constexpr auto kUserItems = cfg::items(cfg::item<1>(&UM::value1), cfg::item<2>(&UM::user));
constexpr auto kGroupItems = cfg::items(cfg::item<1>(&GM::value1), cfg::item<2>(&GM::group));
// Table order is archive order, so the group changes, item 3, go out before the user changes, item
// 4, and are read back in the same order.
constexpr auto kItems = cfg::items(cfg::item<3>(&A::groupChanges), cfg::item<4>(&A::userChanges));

} // namespace

A::UserModification::~UserModification() = default;
void A::UserModification::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kUserItems);
}
void A::UserModification::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kUserItems);
}

A::GroupModification::~GroupModification() = default;
void A::GroupModification::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kGroupItems);
}
void A::GroupModification::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kGroupItems);
}

AccountModification::~AccountModification() = default;
void AccountModification::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}
void AccountModification::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
