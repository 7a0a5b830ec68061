/*
 * Archives the category tree through the shared item lists: a node writes its id as item 1 and its
 * children as item 2, and the whole list writes its nodes as item 1. Child lists use the tree-list
 * form, so a read gives every child slot a fresh node and nests at most kMaxTreeDepth levels.
 */
#include "DeviceConfig/ConfigurationCategory.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using Category = ConfigurationCategory::Category;

// Items are written in tuple order; children is skipped when empty.
constexpr auto kCategoryItems = cfg::items(cfg::item<1>(&Category::id), cfg::item<2>(&Category::children));
constexpr auto kListItems = cfg::items(cfg::item<1>(&ConfigurationCategory::nodes));

} // namespace

ConfigurationCategory::Category::~Category() = default;

void ConfigurationCategory::Category::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kCategoryItems);
}

void ConfigurationCategory::Category::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kCategoryItems);
}

ConfigurationCategory::~ConfigurationCategory() = default;

void ConfigurationCategory::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kListItems);
}

void ConfigurationCategory::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kListItems);
}

} // namespace Tavo
