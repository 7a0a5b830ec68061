#pragma once
// A tree of one-byte ids. The root takes its id at construction; every child is a SubTree (id 0
// by default) held through shared ownership, and a read gives every child slot a fresh node. The
// ids are carried, not interpreted.
#include "ZelFoundation/ZelObject.h"

#include <memory>
#include <vector>

namespace Tavo {

class ZelRegistryTree : public ZelObject {
public:
    class SubTree;

    explicit ZelRegistryTree(u8 nodeId)
        : id(nodeId)
    {
    }
    ZelRegistryTree(const ZelRegistryTree&) = default;
    ZelRegistryTree& operator=(const ZelRegistryTree&) = default;
    ~ZelRegistryTree() override;

    // Appends a child with the id and returns it, so that grandchildren can be added to it.
    std::shared_ptr<SubTree> addChild(u8 childId);

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Item 1 UINT8 id; item 2 the children, when there are any.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u8 id;
    std::vector<std::shared_ptr<SubTree>> children;
};

class ZelRegistryTree::SubTree : public ZelRegistryTree {
public:
    SubTree()
        : ZelRegistryTree(0)
    {
    }
    SubTree(const SubTree&) = default;
    SubTree& operator=(const SubTree&) = default;
    ~SubTree() override;
};

} // namespace Tavo
