// Product information comes from peers: forged counts must fail in an orderly way before any
// storage is sized from them. The largest single allocation made during each read is recorded.
#include "DeviceModel/ZelProductInfoCaps.h"
#include "DeviceModel/ZelProductInfo_HybridDVR.h"

#include "ProductTestKit.h"
#include "ZelFoundation/ZelException.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

using KestromTest::largestAllocation;
using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// Ceiling for the largest single allocation during a refused read: reaching 64 KiB means storage
// was sized from a forged count rather than from the bytes actually present.
constexpr std::size_t smallAllocation = 64 * 1024;

// Writes the identity items that come before the records: values under keys 1 and 2 and two model
// codes under key 3. A read therefore gets past the identity before it meets a forged record.
void identity(ZelArchive& a)
{
    a.writeUInt32(1, 2);
    a.writeUInt32(2, 1);
    const u32 codes[] = {102000, 102001};
    a.writeUInt32Array(3, codes, 2);
}

// Places the forged items in the record under key, after a valid identity, so the failure being
// tested comes from that record and not from the identity.
void inRecord(ZelArchive& a, u8 key, const std::function<void(ZelArchive&)>& items)
{
    identity(a);
    a.writeObject(key, Items(items));
}

} // namespace

TEST(HostileProductInfo, ForgedArchiveCountsAreRefusedBeforeAllocation)
{
    struct Case {
        const char* what;
        std::function<void(ZelArchive&)> items;
    };
    // Four zero bytes are the only data behind each forged count, so a reader that trusted the
    // count would size storage far past what it can fill.
    const Bytes four(4, 0);
    const Case cases[] = {
        {"model codes", [&](ZelArchive& a) { writeForgedArray(a, 3, 0x40000001, four); }},
        {"empty model codes", [&](ZelArchive& a) { writeForgedArray(a, 3, 0, {}); }},
        {"model codes without data",
            [&](ZelArchive& a) {
                // Key 3 holds a container with a count item and no data item at all.
                a.writeObject(3, Items([](ZelArchive& w) { w.writeUInt32(1, 1000000); }));
            }},
        {"ptz list",
            [&](ZelArchive& a) {
                inRecord(a, 63, [&](ZelArchive& r) { writeForgedArray(r, 2, 0x7FFFFFFF, four); });
            }},
        {"search codes",
            [&](ZelArchive& a) {
                inRecord(a, 67, [&](ZelArchive& r) { writeForgedArray(r, 7, 0x40000001, four); });
            }},
        {"event codes",
            [&](ZelArchive& a) {
                inRecord(a, 70, [&](ZelArchive& r) { writeForgedArray(r, 1, 0xFFFFFFFF, four); });
            }},
        {"admin bytes",
            [&](ZelArchive& a) {
                inRecord(a, 73, [&](ZelArchive& r) { writeForgedArray(r, 9, 0xFFFFFFF0, four); });
            }},
        {"video codecs",
            [&](ZelArchive& a) {
                inRecord(a, 71, [](ZelArchive& r) {
                    // A codec container with only a count item; the read must refuse it before it
                    // reserves that many entries.
                    r.writeObject(1, Items([](ZelArchive& w) { w.writeUInt32(1, 60000); }));
                });
            }},
        {"audio codecs",
            [&](ZelArchive& a) {
                inRecord(a, 72, [](ZelArchive& r) {
                    r.writeObject(1, Items([](ZelArchive& w) { w.writeUInt32(1, 0xFFFFFFFF); }));
                });
            }},
        {"relay list over 255",
            [&](ZelArchive& a) {
                // Here all 300 data bytes are really present, so the refusal can only come from
                // the relay list's limit of 255 values, the same limit setValues enforces.
                inRecord(a, 81, [](ZelArchive& r) { writeForgedArray(r, 1, 300, Bytes(300, 1)); });
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveReader reader(archiveWith(1, Items(c.items)));
        // Built with one model code, so the check below shows that a refused read leaves a
        // non-empty list, whether the failure came at key 3 or in a later record.
        ZelProductInfo_HybridDVR hybrid(1, 102001, 0, ZelString(u"H"));
        // Reset just before the read so that only this read's allocations are measured.
        largestAllocation = 0;
        EXPECT_THROW(reader.archive().readObject(1, hybrid), ZelException);
        EXPECT_LT(largestAllocation.load(), smallAllocation);
        EXPECT_FALSE(hybrid.modelCodes().empty());
    }
}

TEST(HostileProductInfo, ForgedStreamCountsAreRefusedBeforeAllocation)
{
    using namespace Tavo::ZelProductInfoCaps;
    struct Case {
        const char* what;
        std::function<std::unique_ptr<ZelObject>()> make;
        Bytes bytes;
    };
    // Each case pairs a fresh record with stream bytes it must refuse; these are the same records
    // the archive cases reach.
    const Case cases[] = {
        {"model codes", [] { return std::make_unique<ZelProductInfo>(2, 1, 1, 0, ZelString()); },
            hex("02 00 00 00  01 00 00 00  01 00 00 40  01 00 00 00")},
        {"empty model codes", [] { return std::make_unique<ZelProductInfo>(2, 1, 1, 0, ZelString()); },
            hex("02 00 00 00  01 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00")},
        {"event codes", [] { return std::make_unique<EventCaps>(); }, hex("FF FF FF 7F  01 00 00 00")},
        {"search codes", [] { return std::make_unique<RemoteSearchCaps>(); },
            hex("00 00 00 00 00 00  01 00 00 40  01 00 00 00")},
        {"admin bytes", [] { return std::make_unique<RemoteAdminCaps>(); },
            hex("00 00 00 00 00 00 00 00  F0 FF FF FF  01 02 03")},
        {"video codecs", [] { return std::make_unique<VideoCodecInfo>(); }, hex("FF FF FF FF  01 01")},
        {"audio codecs", [] { return std::make_unique<AudioCodecInfo>(); }, hex("00 00 01 00  01")},
        {"relay list", [] { return std::make_unique<ZelProductInfo_HybridDVR::HybridRelayCaps>(); },
            hex("05 01 02")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record = c.make();
        // The stream ends at the last given byte, so a reader that trusts a count runs out of data
        // instead of finding more.
        ByteStream in(c.bytes);
        largestAllocation = 0;
        EXPECT_THROW(record->readFrom(in.stream()), ZelException);
        EXPECT_LT(largestAllocation.load(), smallAllocation);
    }

    // The list record's own guard takes the refusal: its list stays as it was.
    RemotePtzCaps ptz;
    // A known value in the list lets the last check show that the refused read left it untouched.
    ptz._tag2 = {4};
    ByteStream in(hex("01  FF FF FF 7F  01 00"));
    largestAllocation = 0;
    // No throw is expected here: unlike the cases above, this record refuses the count itself and
    // returns normally.
    ptz.readFrom(in.stream());
    EXPECT_LT(largestAllocation.load(), smallAllocation);
    EXPECT_EQ(ptz._tag2, (std::vector<u16> {4}));
}

TEST(HostileProductInfo, MistypedCapabilityKeysFailInAnOrderlyWay)
{
    // A record key holding a value instead of a container, and a record item of a foreign type.
    const std::function<void(ZelArchive&)> cases[] = {
        [](ZelArchive& a) {
            identity(a);
            a.writeUInt32(73, 5);
        },
        [](ZelArchive& a) { inRecord(a, 61, [](ZelArchive& r) { r.writeUInt32(1, 16); }); },
        [](ZelArchive& a) { inRecord(a, 81, [](ZelArchive& r) { r.writeUInt32(1, 3); }); },
        [](ZelArchive& a) { inRecord(a, 67, [](ZelArchive& r) { r.writeUInt8(7, 1); }); },
    };
    for (const auto& items : cases) {
        ArchiveReader reader(archiveWith(1, Items(items)));
        ZelProductInfo_HybridDVR hybrid(1, 102001, 0, ZelString(u"H"));
        // Each case must end in ZelException rather than in an unchecked read of the wrong item
        // type.
        EXPECT_THROW(reader.archive().readObject(1, hybrid), ZelException);
    }
}
