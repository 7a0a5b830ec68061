/*
 * Builds and reads little-endian byte sequences for hand-made wire packets. The append helpers
 * write each value low byte first, and the value builders wrap them so a packet can be composed by
 * concatenation. The two header builders put a type and the payload's length before the payload,
 * and u32At reads such fields back. hex and fromHex convert between bytes and spaced hex text for
 * comparisons and messages.
 */
#pragma once
// Hand-made wire bytes for the session wire-value tests (their dispatcher and channel stand-ins
// are in WendleTestSession.h).
#include "ZelFoundation/ZelTypes.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace Tavo::wirekit {

using Bytes = std::vector<u8>;

// Keeps only the low 16 bits, low byte first: 0x12345 gives 45 23.
inline void putU16(Bytes& out, u32 value)
{
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

inline void putU32(Bytes& out, u32 value)
{
    // Low half first, so 0x11223344 becomes 44 33 22 11.
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

inline void putText(Bytes& out, const char* text)
{
    // Stops at the terminating zero, which is not written.
    for (const char* p = text; *p != 0; ++p)
        out.push_back(static_cast<u8>(*p));
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes u32s(std::initializer_list<u32> values)
{
    Bytes out;
    for (u32 value : values)
        putU32(out, value);
    return out;
}

inline Bytes text(const char* value)
{
    Bytes out;
    putText(out, value);
    return out;
}

// Header: u16 0x3628, u16 type, u32 payload length.
inline Bytes kind2(u16 type, const Bytes& payload)
{
    Bytes out;
    putU16(out, 0x3628);
    putU16(out, type);
    // The length counts only the payload, not the 8 header bytes; an empty payload gives 28 36,
    // the type, then 00 00 00 00.
    putU32(out, static_cast<u32>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Header: u8 type, u32 payload length.
inline Bytes kind1(u8 type, const Bytes& payload)
{
    Bytes out;
    out.push_back(type);
    putU32(out, static_cast<u32>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline u32 u32At(const Bytes& bytes, std::size_t offset)
{
    // Uses at(), so an offset less than four bytes from the end throws std::out_of_range.
    return static_cast<u32>(bytes.at(offset)) | static_cast<u32>(bytes.at(offset + 1)) << 8
        | static_cast<u32>(bytes.at(offset + 2)) << 16 | static_cast<u32>(bytes.at(offset + 3)) << 24;
}

inline std::string hex(const Bytes& bytes)
{
    std::string out;
    char cell[4];
    for (u8 b : bytes) {
        // cell fits two digits, a space and the terminator, so each byte takes three characters,
        // with a trailing space after the last.
        std::snprintf(cell, sizeof cell, "%02X ", b);
        out += cell;
    }
    return out;
}

// "0A 10 00" → bytes; spaces are ignored.
inline Bytes fromHex(const char* text)
{
    Bytes out;
    int high = -1;
    for (const char* p = text; *p != 0; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else
            continue;
        // Digits pair up as high then low nibble; an odd last digit is dropped, so "ABC" gives the
        // single byte AB.
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<u8>(high * 16 + digit));
            high = -1;
        }
    }
    return out;
}

} // namespace Tavo::wirekit
