/*
 * Checks ZelUuid's text, hash and nil value, and its archive and stream forms, against fixed bytes
 * built from counting(), whose bytes run 0 to 15. A read that finds no item keeps the current
 * value. A read that finds the wrong amount of data throws ZelException and also leaves the value
 * unchanged.
 */
#include "ZelFoundation/ZelUuid.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavo;

namespace {

// Bytes 0x00 to 0x0F in order, so each byte position shows up distinctly in the expected text and
// encodings.
ZelUuid counting()
{
    ZelUuid::Bytes bytes;
    for (u8 i = 0; i < 16; ++i)
        bytes[i] = i;
    return ZelUuid(bytes);
}

std::vector<u8> contents(const ZelMemoryStream& stream)
{
    return std::vector<u8>(stream.buffer(), stream.buffer() + stream.size());
}

// Appends the value least significant byte first, as the archive writes its u32 fields.
void putU32(std::vector<u8>& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(value >> (8 * i)));
}

// Archive header with the root's first child at rootChild.
std::vector<u8> archiveHeader(u32 rootChild)
{
    std::vector<u8> out = {0x47, 0x91, 0x56, 0x63, 0x01};
    out.resize(20, 0);
    out.insert(out.end(), {0x00, 0x00});
    putU32(out, 0);
    putU32(out, rootChild);
    return out;
}

// Appends an item header as ZelArchive writes it: key, type, next-sibling offset, then size.
void putItem(std::vector<u8>& out, u8 key, u8 type, u32 next, u32 size)
{
    out.push_back(key);
    out.push_back(type);
    putU32(out, next);
    putU32(out, size);
}

TEST(ZelUuidTest, TextAndHashFollowTheIdentifierRules)
{
    ZelUuid::Bytes high;
    high.fill(0xFF);
    high[0] = 0xAB;
    struct Case {
        ZelUuid uuid;
        const char* text;
        u32 hash;
    };
    // The text is lowercase hex in 8-4-4-4-12 groups, in byte order; the hashes are fixed values
    // that hash() must reproduce.
    const Case cases[] = {
        {ZelUuid::nil(), "00000000-0000-0000-0000-000000000000", 0xD48509AFu},
        {counting(), "00010203-0405-0607-0809-0a0b0c0d0e0f", 0x6103E037u},
        {ZelUuid(high), "abffffff-ffff-ffff-ffff-ffffffffffff", 0x46A18849u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.uuid.toString().toUtf8(), c.text);
        EXPECT_EQ(c.uuid.hash(), c.hash) << c.text;
    }
    // Default construction gives the nil UUID.
    EXPECT_TRUE(ZelUuid().isNil());
    EXPECT_EQ(ZelUuid(), ZelUuid::nil());
}

TEST(ZelUuidTest, ArchiveFormIsOneSixteenByteBinaryItem)
{
    ZelMemoryStream stream(64, true);
    ZelArchive archive;
    archive.attach(stream, true);
    archive.writeObject(5, counting());

    // Container 5 at 30, its item 1 BINARY (type 12) of 16 bytes at 40.
    std::vector<u8> expected = archiveHeader(30);
    putItem(expected, 5, 0, 0, 40);
    putItem(expected, 1, 12, 0, 16);
    for (u8 i = 0; i < 16; ++i)
        expected.push_back(i);
    EXPECT_EQ(contents(stream), expected);

    // Reads back from a separate stream over the expected bytes, so the check does not depend on
    // the write stream's position.
    ZelMemoryStream input(
        expected.data(), static_cast<u32>(expected.size()), static_cast<u32>(expected.size()));
    ZelArchive reader;
    reader.attach(input, false);
    ZelUuid back;
    ASSERT_TRUE(reader.readObject(5, back));
    EXPECT_EQ(back, counting());
}

TEST(ZelUuidTest, ArchiveReadKeepsTheValueWhenAbsentAndRefusesAnotherSize)
{
    ZelMemoryStream stream(64, true);
    ZelArchive archive;
    archive.attach(stream, true);

    // No item 1 exists yet, so readFrom leaves the value unchanged.
    ZelUuid uuid = counting();
    uuid.readFrom(archive);
    EXPECT_EQ(uuid, counting());

    const u8 eight[8] = {};
    // Item 1 now holds 8 bytes, so readFrom must throw with code 7 rather than fill the UUID
    // partly.
    archive.writeBinary(1, eight, sizeof eight);
    try {
        uuid.readFrom(archive);
        FAIL() << "an 8-byte item was read";
    } catch (const ZelException& e) {
        EXPECT_EQ(e.code(), 7);
    }
    EXPECT_EQ(uuid, counting());
}

TEST(ZelUuidTest, StreamFormIsTheRawBytes)
{
    ZelMemoryStream stream(32, true);
    counting().writeTo(stream);
    std::vector<u8> expected;
    for (u8 i = 0; i < 16; ++i)
        expected.push_back(i);
    EXPECT_EQ(contents(stream), expected);

    stream.seek(0);
    ZelUuid back;
    back.readFrom(stream);
    EXPECT_EQ(back, counting());

    // Too few bytes: the read fails and the value stays whole.
    u8 shortBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Only 8 of the 16 bytes are available.
    ZelMemoryStream shortStream(shortBytes, sizeof shortBytes, sizeof shortBytes);
    EXPECT_THROW(back.readFrom(shortStream), ZelException);
    EXPECT_EQ(back, counting());
}

} // namespace
