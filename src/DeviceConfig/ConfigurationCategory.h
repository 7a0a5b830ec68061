#pragma once
// The categories selected for one configuration exchange: top-level nodes name configurations
// by category id, their children name sub-records by sub-category id.
#include "ZelFoundation/ZelObject.h"

#include <memory>
#include <vector>

namespace Tavo {

class ConfigurationCategory : public ZelObject {
public:
    // One node. Children are shared: a copy shares them, and a read gives every child slot a
    // fresh node, so nodes are never changed once read and copies keep what they saw.
    class Category : public ZelObject {
    public:
        Category() = default;
        explicit Category(u8 nodeId)
            : id(nodeId)
        {
        }
        Category(const Category&) = default;
        Category& operator=(const Category&) = default;
        ~Category() override;

        void appendChild(std::shared_ptr<Category> child) { children.push_back(std::move(child)); }

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // Item 1 UINT8 id; item 2 the children, when there are any.
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u8 id = 0;
        std::vector<std::shared_ptr<Category>> children;
    };

    ConfigurationCategory() = default;
    ConfigurationCategory(const ConfigurationCategory&) = default;
    ConfigurationCategory& operator=(const ConfigurationCategory&) = default;
    ~ConfigurationCategory() override;

    void append(const Category& node) { nodes.push_back(node); }
    void clear() { nodes.clear(); }

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Item 1 the nodes, when there are any. Reading resizes the list and reads the nodes over in
    // place.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    std::vector<Category> nodes;
};

} // namespace Tavo
