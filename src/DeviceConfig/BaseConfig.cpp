/*
 * Records or clears the category binding kept by BaseConfig.
 */
#include "DeviceConfig/BaseConfig.h"

namespace Tavo {

BaseConfig::~BaseConfig() = default;

void BaseConfig::bind(const ConfigurationCategory::Category& node)
{
    std::vector<u8> ids;
    ids.reserve(node.children.size());
    for (const auto& child : node.children) {
        // Null children are skipped, so the id list can be shorter than the child list.
        if (child != nullptr)
            ids.push_back(child->id);
    }
    _categoryId = node.id;
    _subCategoryIds = std::move(ids);
    _bound = true;
}

void BaseConfig::unbind()
{
    _categoryId = kNotBound;
    _subCategoryIds.clear();
    _bound = false;
}

} // namespace Tavo
