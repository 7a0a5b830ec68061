#pragma once
// Which further setup categories, sub-categories and items a peer supports, as a tree of small
// ids: first level category ids, second level sub-category ids, third level one further id. A
// root built from the peer's product info looks for a few model codes; a peer's own tree read
// from an archive replaces it.
#include "DeviceModel/ZelProductInfo.h"
#include "ZelFoundation/ZelObject.h"

#include <memory>
#include <vector>

namespace Tavo {

class ZelSetupCapability : public ZelObject {
public:
    // A node with no product and id 0 (what a read puts in every child slot).
    ZelSetupCapability() = default;
    ZelSetupCapability(std::shared_ptr<const ZelProductInfo> product, u8 id);
    // A root (id 0) with the tree its product's model codes call for.
    explicit ZelSetupCapability(std::shared_ptr<const ZelProductInfo> product);
    // Both copies share the child nodes.
    ZelSetupCapability(const ZelSetupCapability&) = default;
    ZelSetupCapability& operator=(const ZelSetupCapability&) = default;
    ~ZelSetupCapability() override;

    // Appends a node with this node's product and the id, and returns it.
    std::shared_ptr<ZelSetupCapability> addChild(u8 id);

    // Scans the model codes from the product's own towards the family's: 50000 builds the
    // extended tree and stops, 180000 the name-service tree and stops, 210000 the extended tree
    // and goes on. Nothing merges with children already there, so a tree can come twice.
    void selectByModelCodes();
    // 5 {2 {1}, 6, 10 {1}, 11}, 13 {2}, 14 {2}.
    void buildExtendedTree();
    // 5 {2 {1}, 4}.
    void buildNameServiceTree();

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Item 1 UINT8 id; item 2 the children, when there are any.
    void writeTo(ZelArchive& archive) const override;
    // A present item 2 replaces every child by a fresh node; absent, the children stay.
    void readFrom(ZelArchive& archive) override;

    const std::shared_ptr<const ZelProductInfo>& product() const { return _product; }

    u8 id = 0;
    std::vector<std::shared_ptr<ZelSetupCapability>> children;

private:
    // Held, not owned alone: a set may outlive the session that supplied it.
    std::shared_ptr<const ZelProductInfo> _product;
};

} // namespace Tavo
