/*
 * Builds the capability tree a peer is taken to support from its product's model codes, and
 * carries a peer's own tree through one item table of id and children. Children made by addChild
 * carry this node's product, so every node of a built tree holds the same product.
 */
#include "DeviceConfig/ZelSetupCapability.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using Cap = ZelSetupCapability;

constexpr auto kItems = cfg::items(cfg::item<1>(&Cap::id), cfg::item<2>(&Cap::children));

constexpr u32 kExtendedModel = 50000;
constexpr u32 kNameServiceModel = 180000;
constexpr u32 kExtendedFamily = 210000;

} // namespace

ZelSetupCapability::ZelSetupCapability(std::shared_ptr<const ZelProductInfo> product, u8 nodeId)
    : id(nodeId)
    , _product(std::move(product))
{
}

ZelSetupCapability::ZelSetupCapability(std::shared_ptr<const ZelProductInfo> product)
    : _product(std::move(product))
{
    // Runs only after _product is set, since the scan reads the model codes and every addChild
    // copies the product.
    selectByModelCodes();
}

ZelSetupCapability::~ZelSetupCapability() = default;

std::shared_ptr<ZelSetupCapability> ZelSetupCapability::addChild(u8 childId)
{
    auto child = std::make_shared<ZelSetupCapability>(_product, childId);
    children.push_back(child);
    return child;
}

void ZelSetupCapability::selectByModelCodes()
{
    // Without a product the root keeps id 0 and no children.
    if (_product == nullptr)
        return;
    const std::vector<u32>& codes = _product->modelCodes();
    // Example: codes {180000, 210000} give 210000 first, which adds the extended tree and goes on,
    // then 180000 adds the name-service tree and stops, so the root has two children with id 5.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        if (*code == kExtendedModel) {
            buildExtendedTree();
            return;
        }
        if (*code == kNameServiceModel) {
            buildNameServiceTree();
            return;
        }
        // The family code adds its tree and lets the scan go on: a product of both gets the
        // extended tree twice, as peers expect.
        if (*code == kExtendedFamily)
            buildExtendedTree();
    }
}

void ZelSetupCapability::buildExtendedTree()
{
    auto network = addChild(5);
    // addChild returns the new node, so the chain gives 2 a child 1 while network keeps the id-5
    // node for its other children.
    network->addChild(2)->addChild(1);
    network->addChild(6);
    network->addChild(10)->addChild(1);
    network->addChild(11);
    addChild(13)->addChild(2);
    addChild(14)->addChild(2);
}

void ZelSetupCapability::buildNameServiceTree()
{
    auto network = addChild(5);
    network->addChild(2)->addChild(1);
    network->addChild(4);
}

void ZelSetupCapability::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}

void ZelSetupCapability::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
