#pragma once
// The answer to a configuration change, shaped like the category list, with a result value per
// node. The values are carried, not interpreted.
#include "ZelFoundation/ZelObject.h"

#include <memory>
#include <vector>

namespace Tavo {

class ConfigurationModifyResult : public ZelObject {
public:
    // One node; children are shared and fresh on every read, as for categories.
    class Result : public ZelObject {
    public:
        Result() = default;
        Result(u8 nodeId, u8 resultValue)
            : id(nodeId)
            , value(resultValue)
        {
        }
        Result(const Result&) = default;
        Result& operator=(const Result&) = default;
        ~Result() override;

        void appendChild(std::shared_ptr<Result> child) { children.push_back(std::move(child)); }

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // Item 1 UINT8 id, item 2 UINT8 value, item 3 the children when there are any.
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u8 id = 0;
        u8 value = 0;
        std::vector<std::shared_ptr<Result>> children;
    };

    ConfigurationModifyResult() = default;
    ConfigurationModifyResult(const ConfigurationModifyResult&) = default;
    ConfigurationModifyResult& operator=(const ConfigurationModifyResult&) = default;
    ~ConfigurationModifyResult() override;

    void append(const Result& node) { nodes.push_back(node); }
    void clear() { nodes.clear(); }

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Item 1 the nodes, when there are any; read over in place.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    std::vector<Result> nodes;
};

} // namespace Tavo
