#pragma once
// Reads single capability values of a product from its archive form, by record key and tag, and
// checks a row of expected values written as "key.tag=value" tokens.
//
// Values render as in CatalogTestKit: BOOL true/false, numbers in decimal, code sets sorted as
// {1,100}, byte lists in stored order, codec maps as [(1=3 3=true) (1=4 3=false)]. An item that is
// not written reads "-"; an expected "{}" (an empty set, which is never written) matches it.
// "n=a/b/c/d/e/f" stands for the six device counts (key 61, tags 1 to 6); "vendor=V" for the
// identity's vendor.
#include "support/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Tavo::Testing {

class CapsView {
public:
    explicit CapsView(const ZelProductInfo& product)
        : _reader(std::make_unique<ArchiveReader>(archiveWith(1, product)))
    {
        _reader->archive().pathInto(1);
    }

    // The value of tag inside the record under key; "-" when the item is not written, "no record"
    // when the record is absent.
    std::string value(u8 key, u8 tag)
    {
        ZelArchive& a = _reader->archive();
        u8 type = 0;
        if (!a.hasItem(key, &type) || type != ZelArchive::PATH)
            return "no record";
        a.pathInto(key);
        std::string text = "-";
        if (a.hasItem(tag, &type))
            text = type == ZelArchive::PATH ? CatalogText::child(a, tag) : CatalogText::scalar(a, tag, type);
        a.pathOut();
        return text;
    }

    std::set<u32> codes(u8 key, u8 tag)
    {
        std::set<u32> set;
        std::string text = value(key, tag);
        if (text.size() < 2 || text.front() != '{')
            return set;
        std::istringstream in(text.substr(1, text.size() - 2));
        for (std::string part; std::getline(in, part, ',');)
            set.insert(static_cast<u32>(std::stoul(part)));
        return set;
    }

private:
    std::unique_ptr<ArchiveReader> _reader;
};

// Splits at blanks that lie outside brackets.
inline std::vector<std::string> valueTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string current;
    int depth = 0;
    for (char c : text) {
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        if (c == ')' || c == ']' || c == '}')
            --depth;
        if (c == ' ' && depth == 0) {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

inline ::testing::AssertionResult hasValues(const ZelProductInfo* product, const std::string& expected)
{
    if (product == nullptr)
        return ::testing::AssertionFailure() << "no product";
    CapsView view(*product);
    std::string wrong;
    auto check = [&](const std::string& what, const std::string& want, const std::string& got) {
        if (want == got || (want == "{}" && got == "-"))
            return;
        wrong += "\n  " + what + ": expected " + want + ", got " + got;
    };
    for (const std::string& token : valueTokens(expected)) {
        const auto eq = token.find('=');
        const std::string name = token.substr(0, eq);
        const std::string want = token.substr(eq + 1);
        if (name == "n") {
            std::istringstream in(want);
            std::string count;
            for (u8 tag = 1; tag <= 6 && std::getline(in, count, '/'); ++tag)
                check("61." + std::to_string(tag), count, view.value(61, tag));
        } else if (name == "vendor") {
            check(name, want, std::to_string(product->vendor()));
        } else {
            const auto dot = name.find('.');
            const u8 key = static_cast<u8>(std::stoul(name.substr(0, dot)));
            const u8 tag = static_cast<u8>(std::stoul(name.substr(dot + 1)));
            check(name, want, view.value(key, tag));
        }
    }
    if (!wrong.empty())
        return ::testing::AssertionFailure() << className(product) << " " << codesText(product->modelCodes())
                                             << " oem " << product->oem() << wrong;
    return ::testing::AssertionSuccess();
}

} // namespace Tavo::Testing
