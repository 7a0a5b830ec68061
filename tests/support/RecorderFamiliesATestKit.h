#pragma once
// Test helpers of the recorder families 90000, 100000, 102000, 110000, 120000, 250000 and 260000.
//
// The expected blocks are typed in the tables' own words ("key tag=value ..."); toCaps turns them
// into capsText's form using only the record layouts (which tags are BOOL items, how an empty set
// or list is left out, how a codec map and the audio mode are written), and overlay lays a
// block's differences over its parent's lines.
#include "DeviceModel/ZelProductInfo_HybridDVR.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "support/CatalogTestKit.h"

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Tavo::Testing::RecorderFamiliesA {

// Record key -> its tags written as BOOL items.
inline const std::map<int, std::set<int>>& boolTags()
{
    static const std::map<int, std::set<int>> tags = {
        {40, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {60, {1, 2}},
        {63, {1}},
        {65, {1, 2, 3, 5, 6}},
        {66, {1, 2, 3}},
        {67, {4, 5, 6}},
        {68, {2, 3, 4, 5, 6, 7, 8, 9}},
        {73, {1, 3, 4, 5, 6, 10}},
        {74, {2, 3}},
        {80, {11}},
    };
    return tags;
}

// "4" or "4f" entries of a codec map in braces.
inline std::string codecs(const std::string& braces, bool video)
{
    std::string inner = braces.substr(1, braces.size() - 2);
    std::string out = "1=[";
    std::istringstream parts(inner);
    bool first = true;
    for (std::string entry; std::getline(parts, entry, ',');) {
        if (entry.empty())
            continue;
        const bool flagged = entry.back() == 'f';
        if (flagged)
            entry.pop_back();
        out += (first ? "(" : " (") + std::string("1=") + entry;
        if (video)
            out += flagged ? " 3=true" : " 3=false";
        out += ")";
        first = false;
    }
    return out + "]";
}

// A code set written ascending, whatever order it was typed in.
inline std::string sortedSet(const std::string& braces)
{
    std::set<unsigned long> values;
    std::istringstream parts(braces.substr(1, braces.size() - 2));
    for (std::string v; std::getline(parts, v, ',');)
        values.insert(std::stoul(v));
    std::string out = "{";
    for (const auto v : values)
        out += (out.size() > 1 ? "," : "") + std::to_string(v);
    return out + "}";
}

inline std::string toCapsLine(int key, const std::string& rest)
{
    if (key == 71 || key == 72)
        return codecs(rest, key == 71);
    if (key == 81)
        return rest == "[]" ? "" : "1={" + rest.substr(1, rest.size() - 2) + "}";
    const auto bools = boolTags().count(key) ? boolTags().at(key) : std::set<int> {};
    std::string out;
    std::istringstream fields(rest);
    for (std::string field; fields >> field;) {
        const auto eq = field.find('=');
        const int tag = std::stoi(field.substr(0, eq));
        std::string value = field.substr(eq + 1);
        if (key == 64) {
            // The audio record writes whether the mode is 4 under tag 1, the mode under tag 2.
            out += std::string("1=") + (value == "4" ? "true" : "false") + " 2=" + value;
            continue;
        }
        if (value == "{}" || value == "[]")
            continue;
        if (value.front() == '{')
            value = sortedSet(value);
        else if (bools.count(tag))
            value = value == "0" ? "false" : "true";
        out += (out.empty() ? "" : " ") + std::to_string(tag) + "=" + value;
    }
    return out;
}

inline std::map<int, std::string> parseLines(const std::string& text)
{
    std::map<int, std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        const auto space = line.find(' ');
        lines[std::stoi(line.substr(0, space))] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return lines;
}

// The base lines with each difference's lines replacing those of the same key.
inline std::string overlay(const std::string& base, std::initializer_list<const char*> differences)
{
    auto lines = parseLines(base);
    for (const char* d : differences)
        for (const auto& [key, rest] : parseLines(d))
            lines[key] = rest;
    std::string text;
    for (const auto& [key, rest] : lines)
        text += std::to_string(key) + " " + rest + "\n";
    return text;
}

// capsText's form of typed lines.
inline std::string toCaps(const std::string& typed)
{
    std::string text;
    for (const auto& [key, rest] : parseLines(typed))
        text += std::to_string(key) + ": " + toCapsLine(key, rest) + "\n";
    return text;
}

inline std::string setText(const std::set<u32>& codes)
{
    std::string out = "{";
    for (const u32 c : codes)
        out += (out.size() > 1 ? "," : "") + std::to_string(c);
    return out + "}";
}

// The value of one key of a model row (see kModelRows) read from the object's fields.
inline std::string rowValue(const ZelProductInfo_VideoServer& p, const std::string& key)
{
    const auto number = [&](std::size_t from) { return std::stoi(key.substr(from)); };
    const auto& d = p._deviceCaps;
    if (key == "list") {
        std::string out;
        for (const u32 c : p.modelCodes())
            out += (out.empty() ? "" : ",") + std::to_string(c);
        return out;
    }
    if (key == "cnt")
        return std::to_string(d._cameras) + "/" + std::to_string(d._audioIns) + "/"
            + std::to_string(d._audioOuts) + "/" + std::to_string(d._alarmIns) + "/"
            + std::to_string(d._alarmOuts) + "/" + std::to_string(d._textIns);
    if (key == "ti")
        return std::to_string(p._textInSearchCaps._tag1) + "/" + std::to_string(p._textInSearchCaps._tag2)
            + "/" + std::to_string(p._textInSearchCaps._tag3);
    if (key == "au") {
        std::set<u32> codes;
        for (const auto& [code, entry] : p._audioCodecInfo._codecs)
            codes.insert(code);
        return setText(codes);
    }
    if (key == "m")
        return std::to_string(p._remoteAudioCaps._mode);
    if (key == "ptz")
        return std::to_string(p._remotePtzCaps._tag1);
    if (key == "arc")
        return std::to_string(p._remoteArchiveCaps._tag1);
    if (key == "ev")
        return setText(p._eventCaps._eventCodes);
    if (key == "se")
        return setText(p._remoteSearchCaps._searchCodes);
    if (key == "ns")
        return std::to_string(p._remoteSearchCaps._searchCodes.size());
    if (key == "ne")
        return std::to_string(p._eventCaps._eventCodes.size());
    if (key == "hy") {
        const auto* h = dynamic_cast<const ZelProductInfo_HybridDVR*>(&p);
        if (h == nullptr)
            return "not hybrid";
        std::string out;
        for (u8 t = 1; t <= 11; ++t)
            out += (t > 1 ? "," : "") + std::to_string(CatalogEdit::tag(h->_hybridDeviceCaps, t));
        return out;
    }
    if (key.rfind("ac", 0) == 0)
        return std::to_string(CatalogEdit::tag(p._remoteAccessableCaps, static_cast<u8>(number(2))));
    if (key.rfind("ad", 0) == 0)
        return std::to_string(CatalogEdit::tag(p._remoteAdminCaps, static_cast<u8>(number(2))));
    if (key[0] == 'a')
        return std::to_string(CatalogEdit::tag(p._remoteAccessCaps, static_cast<u8>(number(1))));
    if (key[0] == 'w')
        return std::to_string(CatalogEdit::tag(p._remoteWatchCaps, static_cast<u8>(number(1))));
    if (key[0] == 's')
        return std::to_string(CatalogEdit::tag(p._remoteSearchCaps, static_cast<u8>(number(1))));
    if (key[0] == 'c')
        return std::to_string(CatalogEdit::tag(p._remoteClipCopyCaps, static_cast<u8>(number(1))));
    return "unknown key " + key;
}

// Every "key=value" of expected checked against the object; the mismatches, or empty.
inline std::string rowMismatches(const ZelProductInfo_VideoServer& p, const std::string& expected)
{
    std::string out;
    std::istringstream fields(expected);
    for (std::string field; fields >> field;) {
        const auto eq = field.find('=');
        const std::string key = field.substr(0, eq);
        std::string want = field.substr(eq + 1);
        if (want.size() > 2 && want.front() == '{')
            want = sortedSet(want);
        const std::string got = rowValue(p, key);
        if (got != want)
            out += " " + key + "=" + got + " (expected " + want + ")";
    }
    return out;
}

} // namespace Tavo::Testing::RecorderFamiliesA
