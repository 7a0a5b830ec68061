#pragma once
// Goldens for the recorder and video-server families of group B, typed in the tables' own short
// notation: line("F T 0 {1,100} - 4") is "1=false 2=true 3=0 4={1,100} 6=4" (T/F a flag, a number,
// a sorted code set, "-" a tag that is not written). A golden maps each capability key to its
// line, so a mismatch names the record.
#include "support/CatalogTestKit.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Tavo::Testing::GroupB {

using Golden = std::map<int, std::string>;

inline std::string line(std::string_view tokens)
{
    std::istringstream in {std::string(tokens)};
    std::string out;
    int tagNumber = 0;
    for (std::string token; in >> token;) {
        ++tagNumber;
        if (token == "-")
            continue;
        std::string value = token;
        if (token == "T")
            value = "true";
        else if (token == "F")
            value = "false";
        else if (token.front() == '{') {
            std::vector<unsigned long> codes;
            std::string inner = token.substr(1, token.size() - 2);
            std::replace(inner.begin(), inner.end(), ',', ' ');
            std::istringstream list(inner);
            for (unsigned long code; list >> code;)
                codes.push_back(code);
            std::sort(codes.begin(), codes.end());
            value = "{";
            for (std::size_t i = 0; i < codes.size(); ++i)
                value += (i ? "," : "") + std::to_string(codes[i]);
            value += "}";
        }
        out += (out.empty() ? "" : " ") + std::to_string(tagNumber) + "=" + value;
    }
    return out;
}

// Video codecs as "3f 4" (f: flagged), in code order.
inline std::string video(std::string_view entries)
{
    std::istringstream in {std::string(entries)};
    std::map<unsigned long, bool> codecs;
    for (std::string e; in >> e;)
        codecs[std::stoul(e)] = e.back() == 'f';
    std::string out = "1=[";
    bool first = true;
    for (const auto& [code, flagged] : codecs) {
        out += (first ? "" : " ") + std::string("(1=") + std::to_string(code)
            + " 3=" + (flagged ? "true" : "false") + ")";
        first = false;
    }
    return out + "]";
}

inline std::string audio(std::string_view entries)
{
    std::istringstream in {std::string(entries)};
    std::vector<unsigned long> codes;
    for (unsigned long code; in >> code;)
        codes.push_back(code);
    std::sort(codes.begin(), codes.end());
    std::string out = "1=[";
    for (std::size_t i = 0; i < codes.size(); ++i)
        out += (i ? " " : "") + std::string("(1=") + std::to_string(codes[i]) + ")";
    return out + "]";
}

// The audio record: its older flag (mode 4) and the mode.
inline std::string audioMode(unsigned mode)
{
    return std::string("1=") + (mode == 4 ? "true" : "false") + " 2=" + std::to_string(mode);
}

inline Golden capsMap(const ZelProductInfo& product)
{
    Golden golden;
    std::istringstream lines(capsText(product));
    for (std::string text; std::getline(lines, text);) {
        const auto colon = text.find(": ");
        golden[std::stoi(text.substr(0, colon))] = text.substr(colon + 2);
    }
    return golden;
}

// The golden with some keys replaced.
inline Golden with(Golden golden, const Golden& changes)
{
    for (const auto& [key, text] : changes)
        golden[key] = text;
    return golden;
}

inline void expectCaps(const ZelProductInfo& product, const Golden& expected)
{
    const Golden actual = capsMap(product);
    for (const auto& [key, text] : expected) {
        const auto found = actual.find(key);
        EXPECT_TRUE(found != actual.end() && found->second == text)
            << className(&product) << " key " << key << "\n  expected: " << text
            << "\n  actual:   " << (found == actual.end() ? "(absent)" : found->second);
    }
    for (const auto& [key, text] : actual)
        EXPECT_TRUE(expected.count(key) != 0)
            << className(&product) << " unexpected key " << key << ": " << text;
}

} // namespace Tavo::Testing::GroupB
