/*
 * Turns a device's narrow text into a ZelString one sequence at a time: sequenceLength checks a
 * lead byte and its continuation bytes, and narrowDeviceText decodes each valid sequence or puts
 * U+FFFD for one bad byte and moves on by a single byte.
 */
#include "DeviceClient/NarrowDeviceText.h"

#include "ZelFoundation/ZelUtf8.h"

namespace Tavo {

namespace {

// The length of the valid sequence at bytes, 0 when none starts there.
std::size_t sequenceLength(const u8* bytes, std::size_t size)
{
    const u8 lead = bytes[0];
    std::size_t length = 0;
    if (lead < 0x80)
        return 1;
    // A continuation byte (0x80 to 0xBF) as lead, 0xC0, 0xC1 and leads from 0xF5 up start nothing
    // and return 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    if (length > size)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

ZelString narrowDeviceText(const u8* bytes, std::size_t size)
{
    std::u16string text;
    if (bytes == nullptr)
        return ZelString();
    std::size_t i = 0;
    while (i < size && bytes[i] != 0) {
        const std::size_t length = sequenceLength(bytes + i, size - i);
        // For the bytes C3 41, C3 needs a continuation byte and 41 is not one, so C3 becomes
        // U+FFFD and 41 is read next as 'A'.
        if (length == 0) {
            text.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        text += decodeUtf8(reinterpret_cast<const char*>(bytes + i), length);
        i += length;
    }
    return ZelString(text.c_str());
}

} // namespace Tavo
