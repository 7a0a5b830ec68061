#pragma once
// Helpers for the configuration tests: configurations bound to a category node.
#include "DeviceConfig/BaseConfig.h"
#include "DeviceConfig/ConfigurationCategory.h"
#include "ZelFoundation/ZelObject.h"

#include <initializer_list>
#include <memory>

namespace KestromTest {

inline Tavo::ConfigurationCategory::Category categoryNode(
    Tavo::u8 id, std::initializer_list<Tavo::u8> children)
{
    Tavo::ConfigurationCategory::Category node(id);
    for (Tavo::u8 child : children)
        node.appendChild(std::make_shared<Tavo::ConfigurationCategory::Category>(child));
    return node;
}

// A default configuration bound to its category with the given sub-category ids.
template <class T> T boundConfig(std::initializer_list<Tavo::u8> subCategories)
{
    T config;
    config.bind(categoryNode(T::kCategoryId, subCategories));
    return config;
}

// For table cases: make<...> of a bound configuration.
template <class T, Tavo::u8... Ids> std::unique_ptr<Tavo::ZelObject> makeBound()
{
    return std::make_unique<T>(boundConfig<T>({Ids...}));
}

} // namespace KestromTest
