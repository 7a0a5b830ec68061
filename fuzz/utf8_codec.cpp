// The UTF-8 codec and the stream forms of strings, exceptions and memory streams, fed arbitrary
// bytes: no crash, no read outside the input, and the codec's round trip holds.
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelUtf8.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Tavo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readStreamForms(const std::vector<std::uint8_t>& bytes, u8 order)
{
    // A private copy sized exactly, so any read past the input is an overflow the sanitizer sees.
    std::vector<std::uint8_t> copy(bytes);
    const u32 size = static_cast<u32>(copy.size());
    ZelMemoryStream source(copy.empty() ? nullptr : copy.data(), size, size);
    source.setByteOrder(order);
    try {
        ZelString s;
        s.readFrom(source);
        check(s.text().find(u'\0') == std::u16string::npos);
    } catch (const ZelException&) {
    }
    source.seek(0);
    try {
        ZelMemoryStream target(16, true);
        target.readFrom(source);
        check(target.size() <= size);
    } catch (const ZelException&) {
    }
    source.seek(0);
    try {
        ZelException e;
        e.readFrom(source);
        ZelMemoryStream again(8, true);
        e.writeTo(again);
    } catch (const ZelException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    const char* text = reinterpret_cast<const char*>(bytes.data());

    const std::u16string units = decodeUtf8(text, bytes.size());
    check(units.size() <= bytes.size());
    check(units.find(u'\0') == std::u16string::npos);
    const std::string encoded = encodeUtf8(units.data(), units.size());
    check(encoded.size() <= units.size() * 3);
    check(decodeUtf8(encoded.data(), encoded.size()) == units);

    // The input taken as UTF-16 units encodes to what decodes back up to its first zero.
    std::u16string raw(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    const std::string rawEncoded = encodeUtf8(raw.data(), raw.size());
    check(decodeUtf8(rawEncoded.data(), rawEncoded.size()) == raw.substr(0, raw.find(u'\0')));

    // The operating system's form is standard UTF-8: no surrogate ever appears encoded, and it
    // decodes to the units with every lone surrogate as U+FFFD.
    const std::u16string cut = raw.substr(0, raw.find(u'\0'));
    const std::string system = encodeSystemUtf8(raw.data(), raw.size());
    for (std::size_t i = 0; i + 1 < system.size(); ++i)
        check(!(static_cast<u8>(system[i]) == 0xED && static_cast<u8>(system[i + 1]) >= 0xA0));
    std::u16string expected;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const char16_t u = cut[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < cut.size() && cut[i + 1] >= 0xDC00
            && cut[i + 1] <= 0xDFFF) {
            expected += u;
            expected += cut[++i];
        } else {
            expected += u >= 0xD800 && u <= 0xDFFF ? u'\uFFFD' : u;
        }
    }
    check(decodeUtf8(system.data(), system.size()) == expected);

    readStreamForms(bytes, 0);
    readStreamForms(bytes, 1);
    return 0;
}
