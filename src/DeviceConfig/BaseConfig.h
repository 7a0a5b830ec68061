#pragma once
// Second base of the top-level configurations: the category id and sub-categories a
// configuration set bound it to, and its format version. Never archived.
#include "DeviceConfig/ConfigurationCategory.h"
#include "ZelFoundation/ZelTypes.h"

#include <vector>

namespace Tavo {

class BaseConfig {
public:
    static constexpr u8 kNotBound = 255;

    explicit BaseConfig(u32 version = 1)
        : _version(version)
    {
    }
    BaseConfig(const BaseConfig&) = default;
    BaseConfig& operator=(const BaseConfig&) = default;
    virtual ~BaseConfig();

    u8 categoryId() const { return _categoryId; }
    void setCategoryId(u8 id) { _categoryId = id; }
    u32 version() const { return _version; }
    void setVersion(u32 version) { _version = version; }

    // Takes the node's id and its children's ids. The ids are copied, not referred to, so a
    // binding stays valid whatever later happens to the category list.
    void bind(const ConfigurationCategory::Category& node);
    // Back to the unbound state: id 255, no sub-categories.
    void unbind();
    bool isBound() const { return _bound; }
    // The bound sub-category ids in list order; empty when unbound.
    const std::vector<u8>& subCategoryIds() const { return _subCategoryIds; }

private:
    u8 _categoryId = kNotBound;
    u32 _version;
    bool _bound = false;
    std::vector<u8> _subCategoryIds;
};

} // namespace Tavo
