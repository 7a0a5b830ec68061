/*
 * Expands a pattern by copying its literal text and turning "%%" into "%". Each other directive,
 * from '%' to the first directive letter, goes to strftime_l in the "C" locale, with the fields
 * that ZelTime::toTm fills. %p takes the formatter's own am or pm text when that text is set, and
 * %@ expands to nothing. The pattern and both marks travel together in the archive and stream
 * forms, in the same order on write and read.
 */
#include "ZelFoundation/ZelTimeFormatter.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"
#include "ZelFoundation/ZelTime.h"
#include "ZelFoundation/ZelUtf8.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale.h>
#include <string>

namespace Tavo {

namespace {

// The characters that end a directive.
constexpr std::u16string_view directiveSet = u"@AaBbCcDdEeFGgHhIjklMmnOpRrSsTtUuVvWwXxYyZz";

// An expansion longer than this is cut.
constexpr std::size_t maxExpansion = 255;

// Time texts never follow the user's locale.
locale_t cLocale()
{
    // Created once and never freed; every expansion uses it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

[[noreturn]] void malformedPattern(const std::u16string& pattern, std::size_t percent)
{
    std::string line = "Tavo::ZelTimeFormatter::formatTime(): Unknown type \"%";
    if (percent + 1 < pattern.size())
        line += encodeUtf8(pattern.data() + percent + 1, 1);
    line += "\"\n";
    // std::_Exit runs no exit handlers and flushes no streams, so stderr is flushed by hand first.
    // The printed unit is the one right after '%'.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(3);
}

} // namespace

ZelTimeFormatter::ZelTimeFormatter(const ZelString& pattern)
    : _pattern(pattern)
{
}

ZelTimeFormatter::~ZelTimeFormatter() = default;

ZelString ZelTimeFormatter::formatTime(const ZelTime& time) const
{
    std::tm tm {};
    time.toTm(tm);
    // Noon and later count as afternoon: hour 12 picks _pm, hour 11 picks _am.
    const ZelString& mark = time.hour() > 11 ? _pm : _am;

    const std::u16string& pattern = _pattern.text();
    std::u16string out;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const std::size_t percent = pattern.find(u'%', pos);
        if (percent == std::u16string::npos) {
            out.append(pattern, pos, std::u16string::npos);
            break;
        }
        out.append(pattern, pos, percent - pos);
        if (percent + 1 < pattern.size() && pattern[percent + 1] == u'%') {
            out += u'%';
            pos = percent + 2;
            continue;
        }
        std::size_t end = percent + 1;
        // Characters outside directiveSet stay in the directive, so flags and widths reach
        // strftime: in "%-d" the scan stops on 'd' and "%-d" is passed whole.
        while (end < pattern.size() && directiveSet.find(pattern[end]) == std::u16string_view::npos)
            ++end;
        if (end == pattern.size())
            malformedPattern(pattern, percent);
        const char16_t letter = pattern[end];
        pos = end + 1;

        if (letter == u'p' && !mark.isEmpty()) {
            out += mark.text();
            continue;
        }
        if (letter == u'@')
            continue; // not a strftime directive: no text
        const std::string directive = encodeUtf8(pattern.data() + percent, end + 1 - percent);
        char buffer[1024];
        // strftime returns 0 when the text does not fit the buffer, which leaves the expansion
        // empty.
        const std::size_t length = strftime_l(buffer, sizeof buffer, directive.c_str(), &tm, cLocale());
        std::u16string expansion = decodeUtf8(buffer, length);
        // Counted in UTF-16 units after decoding.
        if (expansion.size() > maxExpansion)
            expansion.resize(maxExpansion);
        out += expansion;
    }
    return ZelString(std::move(out));
}

ZelTimeFormatter* ZelTimeFormatter::copy() const
{
    return new ZelTimeFormatter(*this);
}

void ZelTimeFormatter::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _pattern);
    archive.writeObject(2, _am);
    archive.writeObject(3, _pm);
}

void ZelTimeFormatter::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _pattern);
    archive.readObject(2, _am);
    archive.readObject(3, _pm);
}

void ZelTimeFormatter::writeTo(ZelStream& stream) const
{
    _pattern.writeTo(stream);
    _am.writeTo(stream);
    _pm.writeTo(stream);
}

void ZelTimeFormatter::readFrom(ZelStream& stream)
{
    _pattern.readFrom(stream);
    _am.readFrom(stream);
    _pm.readFrom(stream);
}

ZelString ZelTimeFormatter::toString() const
{
    return ZelString::formatted(u"format=\"%@\", am=\"%@\", pm=\"%@\"", _pattern, _am, _pm);
}

} // namespace Tavo
