/*
 * Checks the product identity record: its value constructor, its byte-stream form, its archive
 * form and dump, its text form, copies, and the OEM compatibility rules. ChainedProduct builds a
 * record with several model codes by giving the first code to the base constructor and appending
 * the rest. vectorC holds the expected stream bytes for one such record; the tests compare writes
 * against it and also read it back. The archive tests write items through the test kit helpers and
 * read them into a record. They check that absent items leave fields alone, that a stored version
 * is kept on read while writes and copies use version 1, and that a missing or mistyped model list
 * throws with the archive's error code.
 */
#include "DeviceModel/ZelProductInfo.h"

#include "ProductTestKit.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelRangeException.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// A product whose chain is given whole, as a family and model constructor would build it.
class ChainedProduct : public ZelProductInfo {
public:
    // The list must hold at least one code, because its first element is read unconditionally.
    // Vendor is fixed at 1 and OEM at 0 for every chained product.
    ChainedProduct(u32 type, std::initializer_list<u32> codes, const ZelString& name)
        : ZelProductInfo(type, 1, *codes.begin(), 0, name)
    {
        // The loop starts at the second element so the first code is not added twice. With {90000,
        // 90001} the chain becomes [90000, 90001], and modelCode() then reports the last code,
        // 90001.
        for (auto it = codes.begin() + 1; it != codes.end(); ++it)
            appendModelCode(*it);
    }
};

// Type 2, vendor 1, [90000, 90001], OEM 0, name "A", hw "", sw "1.0", build "b".
const Bytes vectorC = hex("02 00 00 00  01 00 00 00  02 00 00 00  90 5F 01 00  91 5F 01 00  00 00 00 00"
                          "  01 00 41  00 00  03 00 31 2E 30  01 00 62");

// Writes type 7, vendor 1, model list [5, 6], OEM 150 and name "N" under keys 1 to 5 of the open
// container. The version key 128 is left out so each caller decides whether to add it.
void identityItems(ZelArchive& a)
{
    a.writeUInt32(1, 7);
    a.writeUInt32(2, 1);
    const u32 codes[] = {5, 6};
    a.writeUInt32Array(3, codes, 2);
    a.writeUInt32(4, 150);
    a.writeObject(5, ZelString(u"N"));
}

} // namespace

// Right after construction the version is 1, the chain holds only the given code, and the hw, sw
// and build texts are empty.
TEST(ZelProductInfo, ValueConstructorStartsWithOneModelCodeAndEmptyVersionTexts)
{
    const ZelProductInfo p(2, 1, 90001, 0, ZelString(u"A"));
    EXPECT_EQ(p.version(), 1);
    EXPECT_EQ(p.type(), 2u);
    EXPECT_EQ(p.vendor(), 1u);
    EXPECT_EQ(p.modelCodes(), std::vector<u32>({90001}));
    EXPECT_EQ(p.modelCode(), 90001u);
    EXPECT_EQ(p.oem(), 0u);
    EXPECT_EQ(p.name(), ZelString(u"A"));
    EXPECT_TRUE(p.hw().isEmpty());
    EXPECT_TRUE(p.sw().isEmpty());
    EXPECT_TRUE(p.build().isEmpty());
}

// Writing must give exactly vectorC, and reading vectorC must restore every field, including both
// model codes in order.
TEST(ZelProductInfo, StreamFormIsTheIdentityFieldsInOrder)
{
    ChainedProduct p(2, {90000, 90001}, ZelString(u"A"));
    p.setSw(ZelString(u"1.0"));
    p.setBuild(ZelString(u"b"));
    EXPECT_EQ(streamForm(p), vectorC);

    // Every field starts at zero or empty, so each checked value must come from the stream.
    ZelProductInfo read(0, 0, 0, 0, ZelString());
    ByteStream in(vectorC);
    read.readFrom(in.stream());
    // A position equal to the size shows the reader takes exactly the bytes the writer produced,
    // with nothing left over.
    EXPECT_EQ(in.position(), vectorC.size());
    EXPECT_EQ(read.type(), 2u);
    EXPECT_EQ(read.vendor(), 1u);
    EXPECT_EQ(read.modelCodes(), std::vector<u32>({90000, 90001}));
    EXPECT_EQ(read.modelCode(), 90001u);
    EXPECT_EQ(read.oem(), 0u);
    EXPECT_EQ(read.name(), ZelString(u"A"));
    EXPECT_TRUE(read.hw().isEmpty());
    EXPECT_EQ(read.sw(), ZelString(u"1.0"));
    EXPECT_EQ(read.build(), ZelString(u"b"));
}

TEST(ZelProductInfo, TextFormQuotesTheTextsAndPutsTheBuildInsideTheSoftwareQuotes)
{
    ChainedProduct p(2, {90000, 90001}, ZelString(u"A"));
    p.setSw(ZelString(u"1.0"));
    p.setBuild(ZelString(u"b"));
    // Model codes print as a bracketed list, and the build goes in parentheses after the software
    // text, inside the same pair of quotes.
    EXPECT_EQ(p.toString().toUtf8(),
        R"x(type=2, vendor=1, model=[90000, 90001], oem=0, name="A", hw="", sw="1.0 (b)")x");

    // With sw and build both empty, the separator and parentheses are still printed, giving sw="
    // ()".
    const ZelProductInfo bare(7, 0, 5, 140, ZelString());
    EXPECT_EQ(
        bare.toString().toUtf8(), R"x(type=7, vendor=0, model=[5], oem=140, name="", hw="", sw=" ()")x");
}

TEST(ZelProductInfo, ArchiveFormDump)
{
    const ZelProductInfo p(7, 1, 5, 0, ZelString(u"A"));
    // The record is a container under key 2. Key 128 holds the version as UINT8, keys 1, 2 and 4
    // hold type, vendor and OEM as UINT32, and key 3 holds a count and a binary model list. Keys
    // 5, 10, 11 and 12 are texts with a UINT16 length; a data item follows only when that length
    // is not zero.
    EXPECT_EQ(dumpOf(2, p),
        "{\n"
        "  [2:PATH]\n"
        "    [128:UINT8]=1\n"
        "    [1:UINT32]=7\n"
        "    [2:UINT32]=1\n"
        "    [3:PATH]\n"
        "      [1:UINT32]=1\n"
        "      [2:BINARY]=...\n"
        "    [4:UINT32]=0\n"
        "    [5:PATH]\n"
        "      [1:UINT16]=1\n"
        "      [2:BINARY]=...\n"
        "    [10:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [11:PATH]\n"
        "      [1:UINT16]=0\n"
        "    [12:PATH]\n"
        "      [1:UINT16]=0\n"
        "}");
}

TEST(ZelProductInfo, ArchiveRoundTripKeepsEveryIdentityField)
{
    ChainedProduct p(2, {90000, 91000, 91002}, ZelString(u"Recorder"));
    p.setOem(170);
    p.setHw(ZelString(u"rev B"));
    p.setSw(ZelString(u"2.1.0"));
    p.setBuild(ZelString(u"b77"));
    ArchiveReader reader(archiveWith(9, p));
    ZelProductInfo read(0, 0, 0, 0, ZelString());
    ASSERT_TRUE(reader.archive().readObject(9, read));
    // The text form covers type, vendor, every model code, OEM, name, hw, and sw with its build,
    // so any field lost in the round trip shows up as a difference.
    EXPECT_EQ(read.toString(), p.toString());
}

// A read keeps the version stored under key 128 (7 here). Writing again puts 1 at key 128, and
// both the copy constructor and copy() reset the version to 1.
TEST(ZelProductInfo, ArchiveReadKeepsTheStoredVersionButWritesAndCopiesVersionOne)
{
    ZelProductInfo p(0, 0, 0, 0, ZelString());
    readArchive(2, p, [](ZelArchive& a) {
        a.writeUInt8(128, 7);
        identityItems(a);
    });
    EXPECT_EQ(p.version(), 7);
    EXPECT_EQ(p.modelCodes(), std::vector<u32>({5, 6}));
    EXPECT_EQ(p.oem(), 150u);

    ArchiveReader rewritten(archiveWith(2, p));
    // pathInto(2) enters the record's container, so key 128 is looked up inside it rather than at
    // the top level.
    rewritten.archive().pathInto(2);
    u8 written = 0;
    ASSERT_TRUE(rewritten.archive().readUInt8(128, written));
    EXPECT_EQ(written, 1);

    EXPECT_EQ(ZelProductInfo(p).version(), 1);
    EXPECT_EQ(std::unique_ptr<ZelProductInfo>(p.copy())->version(), 1);
}

// Only the model list is supplied. The list replaces the chain, while type, vendor, name and the
// three texts keep their earlier values and the version stays 1.
TEST(ZelProductInfo, AbsentItemsKeepTheirFields)
{
    ZelProductInfo p(2, 3, 4, 0, ZelString(u"old"));
    p.setHw(ZelString(u"h"));
    p.setSw(ZelString(u"s"));
    p.setBuild(ZelString(u"b"));
    readArchive(2, p, [](ZelArchive& a) {
        const u32 codes[] = {8};
        a.writeUInt32Array(3, codes, 1);
    });
    EXPECT_EQ(p.version(), 1);
    EXPECT_EQ(p.type(), 2u);
    EXPECT_EQ(p.vendor(), 3u);
    EXPECT_EQ(p.modelCodes(), std::vector<u32>({8}));
    EXPECT_EQ(p.name(), ZelString(u"old"));
    EXPECT_EQ(p.hw(), ZelString(u"h"));
    EXPECT_EQ(p.sw(), ZelString(u"s"));
    EXPECT_EQ(p.build(), ZelString(u"b"));
}

TEST(ZelProductInfo, ArchiveReadRefusesRecordsWithoutModelCodesOrWithMistypedItems)
{
    struct Case {
        const char* what;
        std::function<void(ZelArchive&)> items;
        i32 code;
    };
    // Each case must throw a ZelException carrying the listed code. An empty list counts as a
    // missing item, just like an absent key 3.
    const Case cases[] = {
        {"no item 3", [](ZelArchive& a) { a.writeUInt32(1, 2); }, ZelArchive::MissingItem},
        {"empty list", [](ZelArchive& a) { a.writeUInt32Array(3, nullptr, 0); }, ZelArchive::MissingItem},
        {"type as UINT8",
            [](ZelArchive& a) {
                a.writeUInt8(1, 2);
                identityItems(a);
            },
            ZelArchive::WrongType},
        {"list as a UINT32", [](ZelArchive& a) { a.writeUInt32(3, 90001); }, ZelArchive::WrongType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZelProductInfo p(2, 1, 90001, 0, ZelString());
        try {
            readArchive(2, p, c.items);
            // Reaching this line means the read accepted a record it should have refused.
            ADD_FAILURE() << "read succeeded";
        } catch (ZelRangeException&) {
            // This handler comes before the ZelException one, so a range error fails the case
            // instead of reaching the code comparison.
            ADD_FAILURE() << "range exception";
        } catch (ZelException& e) {
            EXPECT_EQ(e.code(), c.code);
        }
        // Whatever happened during the failed read, the chain must not be left empty.
        EXPECT_FALSE(p.modelCodes().empty());
    }
}

TEST(ZelProductInfo, StreamReadRefusesAnEmptyListAndAShortStream)
{
    ZelProductInfo p(2, 1, 90001, 0, ZelString());
    // Per the test's name, these bytes carry an empty model list. The read must throw and leave
    // the chain exactly as it was.
    ByteStream empty(hex("02 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_THROW(p.readFrom(empty.stream()), ZelException);
    EXPECT_EQ(p.modelCodes(), std::vector<u32>({90001}));

    // Dropping the final byte of vectorC cuts the build text short, so the reader runs out of
    // input and must throw ZelRangeException.
    Bytes cut = vectorC;
    cut.resize(cut.size() - 1);
    ByteStream shortStream(cut);
    EXPECT_THROW(p.readFrom(shortStream.stream()), ZelRangeException);
}

TEST(ZelProductInfo, CopyOfAPlainProductKeepsTheIdentity)
{
    ChainedProduct p(2, {90000, 90001}, ZelString(u"A"));
    p.setSw(ZelString(u"1.0"));
    std::unique_ptr<ZelProductInfo> copy(p.copy());
    // Even when called on a ChainedProduct, copy() yields a plain ZelProductInfo with the same
    // text form.
    EXPECT_EQ(typeid(*copy), typeid(ZelProductInfo));
    EXPECT_EQ(copy->toString(), p.toString());
}

TEST(ZelProductInfo, OemCompatibility)
{
    struct Case {
        u32 a;
        u32 b;
        bool compatible;
    };
    // Equal codes match, 0 matches 490, and 170 and 490 match in either order. Pairs mixing
    // different codes from the exclusive list, or 480 or 170 with 0, do not match. The free
    // function and the member agree on every case.
    const Case cases[] = {
        {0, 0, true},
        {0, 490, true},
        {140, 140, true},
        {170, 490, true},
        {490, 170, true},
        {490, 490, true},
        {0, 140, false},
        {140, 150, false},
        {240, 241, false},
        {490, 140, false},
        {480, 0, false},
        {170, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(oemCodesCompatible(c.a, c.b), c.compatible);
        const ZelProductInfo a(2, 1, 1, c.a, ZelString());
        const ZelProductInfo b(2, 1, 1, c.b, ZelString());
        EXPECT_EQ(a.isOemCompatible(b), c.compatible);
    }
    // Every code listed here counts as exclusive; 0, 200, 242 and 490 do not.
    for (const u32 code : {140u, 150u, 170u, 240u, 241u, 270u, 280u, 480u})
        EXPECT_TRUE(isExclusiveOem(code)) << code;
    for (const u32 code : {0u, 200u, 242u, 490u})
        EXPECT_FALSE(isExclusiveOem(code)) << code;
}
