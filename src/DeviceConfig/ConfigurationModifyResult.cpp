/*
 * Archives the change-result tree the same way as the category tree: a node writes id, value and
 * children as items 1 to 3, and the list writes its nodes as item 1. Child lists use the tree-list
 * form, so each read gives every child slot a fresh node and depth is capped at kMaxTreeDepth.
 */
#include "DeviceConfig/ConfigurationModifyResult.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using Result = ConfigurationModifyResult::Result;

// Write order follows the tuple; an absent id or value item leaves that field as it was.
constexpr auto kResultItems
    = cfg::items(cfg::item<1>(&Result::id), cfg::item<2>(&Result::value), cfg::item<3>(&Result::children));
constexpr auto kListItems = cfg::items(cfg::item<1>(&ConfigurationModifyResult::nodes));

} // namespace

ConfigurationModifyResult::Result::~Result() = default;

void ConfigurationModifyResult::Result::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kResultItems);
}

void ConfigurationModifyResult::Result::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kResultItems);
}

ConfigurationModifyResult::~ConfigurationModifyResult() = default;

void ConfigurationModifyResult::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kListItems);
}

void ConfigurationModifyResult::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kListItems);
}

} // namespace Tavo
