// Writing and reading back a few thousand archive items (an object array of records), against
// the same values written and read through the memory stream alone. The "ratio" counter of
// BM_ArchiveVersusStream is archive time / stream time, both measured in the same iterations.
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace Tavo;

namespace {

// Each record carries six fields, so the items-processed counters multiply by 6; the stream side
// writes 4+2+1+4+1+4 = 16 bytes per record, so 600 x 16 + 4 = 9,604 bytes, well inside the 64 KiB
// buffers below.
constexpr u32 recordCount = 600; // 600 records x 6 fields = 3,600 value items in 600 containers

// Both serialisation paths are overridden; the using declarations keep the base class's other
// readFrom and writeTo overloads visible beside these overrides.
class Record : public ZelObject {
public:
    using ZelObject::readFrom;
    using ZelObject::writeTo;

    u32 id = 0;
    i16 offset = 0;
    bool enabled = false;
    float gain = 0;
    u8 channel = 0;
    i32 delta = 0;

    // Each field goes under its own key, 1 to 6, and readFrom reads back the same keys with the
    // same types.
    void writeTo(ZelArchive& ar) const override
    {
        ar.writeUInt32(1, id);
        ar.writeInt16(2, offset);
        ar.writeBool(3, enabled);
        ar.writeFloat32(4, gain);
        ar.writeUInt8(5, channel);
        ar.writeInt32(6, delta);
    }
    void readFrom(ZelArchive& ar) override
    {
        ar.readUInt32(1, id);
        ar.readInt16(2, offset);
        ar.readBool(3, enabled);
        ar.readFloat32(4, gain);
        ar.readUInt8(5, channel);
        ar.readInt32(6, delta);
    }
    // Signed fields travel as unsigned values of the same width and are cast back on read, so
    // delta -5 goes out as 4294967291 and returns as -5; the field order here matches readFrom.
    void writeTo(ZelStream& s) const override
    {
        s.writeUInt32(id);
        s.writeUInt16(static_cast<u16>(offset));
        s.writeUInt8(enabled ? 1 : 0);
        s.writeFloat32(gain);
        s.writeUInt8(channel);
        s.writeUInt32(static_cast<u32>(delta));
    }
    void readFrom(ZelStream& s) override
    {
        id = s.readUInt32();
        offset = static_cast<i16>(s.readUInt16());
        enabled = s.readUInt8() != 0;
        gain = s.readFloat32();
        channel = s.readUInt8();
        delta = static_cast<i32>(s.readUInt32());
    }
};

// Values derive from the index: for i = 5 the record has offset 15, enabled true, gain 1.25,
// channel 5 and delta -5; channel wraps past 255, so i = 300 gives 44.
std::vector<Record> makeRecords()
{
    std::vector<Record> records(recordCount);
    for (u32 i = 0; i < recordCount; ++i) {
        records[i].id = i;
        records[i].offset = static_cast<i16>(i * 3);
        records[i].enabled = i % 2 != 0;
        records[i].gain = static_cast<float>(i) / 4;
        records[i].channel = static_cast<u8>(i);
        records[i].delta = -static_cast<i32>(i);
    }
    return records;
}

// Writes every record as one object array under key 1, rewinds, then reads them through a second
// archive on the same stream; out is sized from the stored count before readObjects fills it.
void archiveRoundTrip(const std::vector<Record>& records, std::vector<Record>& out)
{
    ZelMemoryStream stream(64 * 1024, true);
    ZelArchive writer;
    writer.attach(stream, true);
    writer.writeObjects(1, records.begin(), records.end());
    stream.seek(0);
    ZelArchive reader;
    reader.attach(stream, false);
    out.resize(reader.readArrayCount(1));
    reader.readObjects(1, out.data(), 0, 0);
    benchmark::DoNotOptimize(out.data());
}

// The baseline writes a u32 count, then each record's raw fields, and reads them back in the same
// order.
void streamRoundTrip(const std::vector<Record>& records, std::vector<Record>& out)
{
    ZelMemoryStream stream(64 * 1024, true);
    stream.writeUInt32(static_cast<u32>(records.size()));
    for (const Record& r : records)
        r.writeTo(static_cast<ZelStream&>(stream));
    stream.seek(0);
    out.resize(stream.readUInt32());
    for (Record& r : out)
        r.readFrom(static_cast<ZelStream&>(stream));
    benchmark::DoNotOptimize(out.data());
}

void BM_StreamRoundTrip(benchmark::State& state)
{
    const auto records = makeRecords();
    std::vector<Record> out;
    for (auto _ : state)
        streamRoundTrip(records, out);
    // For example, 1,000 iterations report 3,600,000 items.
    state.SetItemsProcessed(state.iterations() * recordCount * 6);
}
BENCHMARK(BM_StreamRoundTrip);

void BM_ArchiveRoundTrip(benchmark::State& state)
{
    const auto records = makeRecords();
    std::vector<Record> out;
    for (auto _ : state)
        archiveRoundTrip(records, out);
    state.SetItemsProcessed(state.iterations() * recordCount * 6);
}
BENCHMARK(BM_ArchiveRoundTrip);

// Both round trips are timed inside each iteration, stream first, so both meet the same machine
// load; the framework's own time covers the two together.
void BM_ArchiveVersusStream(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto records = makeRecords();
    std::vector<Record> out;
    Clock::duration archive {};
    Clock::duration stream {};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        streamRoundTrip(records, out);
        const auto t1 = Clock::now();
        archiveRoundTrip(records, out);
        const auto t2 = Clock::now();
        stream += t1 - t0;
        archive += t2 - t1;
    }
    // A zero stream total gives a ratio of 0 instead of a division by zero.
    state.counters["ratio"] = stream.count() > 0 ? static_cast<double>(archive.count()) / stream.count() : 0;
}
BENCHMARK(BM_ArchiveVersusStream);

} // namespace
