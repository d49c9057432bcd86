#pragma once
// A table row's label as its test's name: letters and digits kept, anything else '_'.

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace fakes {

template <typename Row>
std::string RowName(const testing::TestParamInfo<Row> &info)
{
    std::string name;
    for (const char *c = info.param.label; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

} // namespace fakes
