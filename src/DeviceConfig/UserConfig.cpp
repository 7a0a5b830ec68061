/*
 * Serialises user accounts and groups. Each User and UserGroup writes and reads through its own
 * item table, and UserConfig binds the two whole lists as items 1 and 2. No archive header is
 * included here; cfg arrives through UserConfig.h.
 */
#include "DeviceConfig/UserConfig.h"

namespace Tavo {

namespace {

using U = UserConfig::User;
using G = UserConfig::UserGroup;

constexpr auto kUserItems = cfg::items(
    cfg::item<1>(&U::value1), cfg::item<2>(&U::text2), cfg::item<3>(&U::text3), cfg::item<4>(&U::flag4));
constexpr auto kGroupItems
    = cfg::items(cfg::item<1>(&G::value1), cfg::item<2>(&G::text2), cfg::item<3>(&G::set3));
constexpr auto kItems = cfg::items(cfg::item<1>(&UserConfig::users), cfg::item<2>(&UserConfig::groups));

} // namespace

UserConfig::User::~User() = default;
void UserConfig::User::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kUserItems);
}
void UserConfig::User::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kUserItems);
}

UserConfig::UserGroup::~UserGroup() = default;
void UserConfig::UserGroup::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kGroupItems);
}
void UserConfig::UserGroup::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kGroupItems);
}

UserConfig::~UserConfig() = default;
// The constructor also runs this. The two lists are the only state UserConfig holds here, so
// clearing them is the whole reset.
void UserConfig::reset()
{
    users.clear();
    groups.clear();
}
void UserConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}
void UserConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
