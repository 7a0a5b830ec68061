#pragma once
// Small readers for checking stored files from the outside: the attributes of config.xml elements
// read with a plain pattern (not the application's own parser), a fixed time zone, and local
// times built field by field.
#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace Tavo::Kestrom::Testing {

// Local times in the tests are those of a zone without daylight saving.
inline void useFixedZone()
{
    setenv("TZ", "UTC0", 1);
    tzset();
}

inline std::time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

using XmlAttributes = std::map<std::string, std::string>;

// Every element of that exact name in document order, each as its attributes (entities of the
// values left as written).
inline std::vector<XmlAttributes> xmlElements(const std::string& xml, const std::string& name)
{
    std::vector<XmlAttributes> out;
    const std::regex element("<" + name + "(\\s[^>]*?)?/?>");
    const std::regex attribute("([A-Za-z_][A-Za-z0-9_]*)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator();
         ++it) {
        XmlAttributes attributes;
        const std::string body = (*it)[1].str();
        for (auto a = std::sregex_iterator(body.begin(), body.end(), attribute); a != std::sregex_iterator();
             ++a)
            attributes[(*a)[1].str()] = (*a)[2].str();
        out.push_back(std::move(attributes));
    }
    return out;
}

// The names of the root's children in document order (elements only).
inline std::vector<std::string> xmlElementNames(const std::string& xml)
{
    std::vector<std::string> out;
    const std::regex tag("<([A-Za-z_][A-Za-z0-9_]*)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

} // namespace Tavo::Kestrom::Testing
