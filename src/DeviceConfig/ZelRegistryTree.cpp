/*
 * Builds the id tree and serialises it; writeTo and readFrom share one item table.
 */
#include "DeviceConfig/ZelRegistryTree.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

constexpr auto kItems
    = cfg::items(cfg::item<1>(&ZelRegistryTree::id), cfg::item<2>(&ZelRegistryTree::children));

} // namespace

ZelRegistryTree::~ZelRegistryTree() = default;
ZelRegistryTree::SubTree::~SubTree() = default;

// The returned pointer and the children entry share one node, so grandchildren added through it
// land in this tree.
std::shared_ptr<ZelRegistryTree::SubTree> ZelRegistryTree::addChild(u8 childId)
{
    auto child = std::make_shared<SubTree>();
    child->id = childId;
    children.push_back(child);
    return child;
}

void ZelRegistryTree::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}

void ZelRegistryTree::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
