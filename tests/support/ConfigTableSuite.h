#pragma once
// The per-class table test of the configuration model. A test file includes this header once
// and instantiates the suite with its own table:
//
//   const ConfigCase kCases[] = {
//       {"RemoteControlConfig", make<RemoteControlConfig>, "1:U8=0 ...", "1:U8=9 ..."},
//   };
//   INSTANTIATE_TEST_SUITE_P(RemoteControl, ConfigTable, ::testing::ValuesIn(kCases), configCaseName);
//
// defaults: what a default object writes, transcribed from the class's own table.
// sample:   a non-default instance in write order with every list, set and table filled; it is
//           read into a default object from hand-built bytes and must be written back unchanged.
#include "support/ConfigArchiveText.h"

#include "ZelFoundation/ZelObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace KestromTest {

struct ConfigCase {
    const char* name; // letters, digits and underscores
    std::function<std::unique_ptr<Tavo::ZelObject>()> make;
    std::string defaults;
    std::string sample;
};

template <class T> std::unique_ptr<Tavo::ZelObject> make()
{
    return std::make_unique<T>();
}

inline std::string configCaseName(const ::testing::TestParamInfo<ConfigCase>& info)
{
    return info.param.name;
}

inline void PrintTo(const ConfigCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConfigTable : public ::testing::TestWithParam<ConfigCase> { };

TEST_P(ConfigTable, DefaultObjectWritesItsTable)
{
    EXPECT_EQ(objectText(*GetParam().make()), GetParam().defaults);
}

TEST_P(ConfigTable, SampleReadFromBytesIsWrittenBackUnchanged)
{
    const ConfigCase& c = GetParam();
    ASSERT_NE(c.sample, c.defaults) << "a sample must differ from the defaults";
    auto object = c.make();
    readObjectText(*object, c.sample);
    EXPECT_EQ(objectText(*object), c.sample);
}

} // namespace KestromTest
