// The per-session repository: the buffer that keeps its largest payload, the multi-part
// assemblies with their two flag conventions, growth and cap, the log-format kinds and the header
// rule, the record readers, and the manager that finds a repository by session handle.
#include "support/ByteVectors.h"

#include "DeviceClient/LogFormat.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/Marlix_AdminClientRepository.h"
#include "DeviceClient/Marlix_AdminClientRepositoryManager.h"
#include "DeviceClient/Marlix_Buffer.h"
#include "DeviceClient/PartAssembly.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tavo;
using namespace KestromTest;

namespace {

using Kind = PartAssembly::Kind;

// Tests the per-session repository pieces through hand-built byte images. part builds one
// multi-part piece as a flag byte followed by dataBytes bytes of fill; the stored data shows only
// the fill. nameOf labels kinds in failure traces, and textField pads a text to a 32-byte record
// field. PartAssembly is checked for which flag ends an assembly per kind, running totals, restart
// after completion, area growth and the size cap. The repository tests store log replies laid out
// by hand as header words and fixed-size records, then read them back by index.
Bytes part(u8 flag, std::size_t dataBytes, u8 fill = 0x5A)
{
    Bytes b(dataBytes + 1, fill);
    b[0] = flag;
    return b;
}

const char* nameOf(Kind kind)
{
    switch (kind) {
    case Kind::SystemLog:
        return "system log";
    case Kind::EventLog:
        return "event log";
    case Kind::Registry:
        return "registry";
    case Kind::DebugLog:
        return "debug log";
    case Kind::Part141:
        return "141";
    }
    // Fallback for a value outside the five named kinds the switch covers.
    return "?";
}

// Bytes of a 32-byte text field: the text, then NUL padding.
Bytes textField(const std::string& text)
{
    // A text over 32 bytes would be cut by the resize; every caller here passes a shorter one.
    Bytes b(text.begin(), text.end());
    b.resize(32, 0);
    return b;
}

} // namespace

TEST(PartAssembly, FlagConventions)
{
    // The system log ends on any flag but 0x00, 0x30 included. The other kinds go on only on 0x30
    // ('0') and end on every other flag tried.
    const struct {
        Kind kind;
        u8 flag;
        bool complete;
    } cases[] = {
        {Kind::SystemLog, 0x00, false},
        {Kind::SystemLog, 0x01, true},
        {Kind::SystemLog, 0x30, true},
        {Kind::EventLog, 0x00, true},
        {Kind::EventLog, 0x01, true},
        {Kind::EventLog, 0x30, false},
        {Kind::Registry, 0x00, true},
        {Kind::Registry, 0x30, false},
        {Kind::Registry, 0x31, true},
        {Kind::DebugLog, 0x00, true},
        {Kind::DebugLog, 0x30, false},
        {Kind::Part141, 0x00, true},
        {Kind::Part141, 0x30, false},
        {Kind::Part141, 0x01, true},
    };
    for (const auto& c : cases) {
        PartAssembly assembly(c.kind);
        // reset comes before the first part, as the log requests do; the flag alone decides
        // completion.
        assembly.reset();
        const PartAssembly::Result r = assembly.append(part(c.flag, 4));
        EXPECT_EQ(r.complete, c.complete) << nameOf(c.kind) << " flag " << int(c.flag);
        EXPECT_EQ(assembly.complete(), c.complete);
    }
}

TEST(PartAssembly, TotalsOfThreeParts)
{
    // Intermediate totals are the data bytes so far, 5 and 10. On the last three-byte part, every
    // kind but Part141 reports 14, one more than the 13 data bytes held, while Part141 reports 13.
    // data() holds only the fills, never the flag bytes.
    const struct {
        Kind kind;
        u8 more;
        u8 last;
        i64 total;
    } cases[] = {
        {Kind::SystemLog, 0x00, 0x01, 14},
        {Kind::EventLog, '0', '1', 14},
        {Kind::Registry, '0', '1', 14},
        {Kind::DebugLog, '0', 0x00, 14},
        {Kind::Part141, '0', '1', 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        PartAssembly assembly(c.kind);
        assembly.reset();
        EXPECT_EQ(assembly.append(part(c.more, 5, 0x01)).total, 5);
        EXPECT_EQ(assembly.append(part(c.more, 5, 0x02)).total, 10);
        const PartAssembly::Result r = assembly.append(part(c.last, 3, 0x03));
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.total, c.total);
        EXPECT_EQ(Bytes(assembly.data().begin(), assembly.data().end()),
            hex("01 01 01 01 01 02 02 02 02 02 03 03 03"));
    }
}

TEST(PartAssembly, StoragesOfRegistryDebugAnd141StartAfreshAfterACompletedOne)
{
    for (const Kind kind : {Kind::Registry, Kind::DebugLog, Kind::Part141}) {
        PartAssembly assembly(kind);
        // No reset here: these kinds take parts without one. After '0' then '1' completes, the
        // next '1' part starts a new assembly holding only its own three bytes. Its total is 4,
        // except Part141, which reports 3.
        assembly.append(part('0', 4));
        assembly.append(part('1', 2));
        const PartAssembly::Result r = assembly.append(part('1', 3, 0x07));
        EXPECT_EQ(r.total, kind == Kind::Part141 ? 3 : 4) << nameOf(kind);
        EXPECT_EQ(Bytes(assembly.data().begin(), assembly.data().end()), hex("07 07 07"));
    }
    // The system and event logs go on until a reset, as their requests reset them.
    PartAssembly log(Kind::EventLog);
    log.reset();
    log.append(part('1', 2));
    // The event log keeps counting after its first completed part, reaching 6 after two and three
    // data bytes.
    EXPECT_EQ(log.append(part('1', 3)).total, 6);
}

TEST(PartAssembly, GrowthInSteps)
{
    // The area starts at 1,048,576 bytes and must keep 1024 bytes free above the data. The rows
    // agree with growth by the larger of 1,048,576 and the part's size. 2,000,000 bytes give
    // 1,048,576 + 2,000,000 = 3,048,576, while 1,047,553 or 1,048,576 bytes add one step to
    // 2,097,152.
    const struct {
        std::vector<std::size_t> parts; // data bytes
        std::size_t area;
    } cases[] = {
        {{1000}, 1048576},
        {{2000000}, 3048576},
        // Headroom of 1024 bytes: exactly enough stays, one byte more grows by a step.
        {{1047552}, 1048576},
        {{1047552, 1}, 2097152},
        {{1048576}, 2097152},
    };
    for (const auto& c : cases) {
        PartAssembly assembly(Kind::SystemLog);
        assembly.reset();
        EXPECT_EQ(assembly.areaSize(), 1048576u);
        std::size_t received = 0;
        for (std::size_t n : c.parts) {
            assembly.append(part(0, n));
            received += n;
        }
        EXPECT_EQ(assembly.areaSize(), c.area) << c.parts.front();
        EXPECT_EQ(assembly.received(), static_cast<i64>(received));
    }
}

TEST(PartAssembly, CapDropsTheAssemblyAndRefusesThePacket)
{
    for (const Kind kind : {Kind::SystemLog, Kind::EventLog, Kind::Registry, Kind::DebugLog, Kind::Part141}) {
        SCOPED_TRACE(nameOf(kind));
        // Cap of 1000 data bytes: 600 + 400 reaches it exactly and is kept. One byte more throws
        // and drops all received data.
        PartAssembly assembly(kind, 1000);
        assembly.reset();
        const u8 more = kind == Kind::SystemLog ? 0 : '0';
        assembly.append(part(more, 600));
        assembly.append(part(more, 400));
        EXPECT_EQ(assembly.received(), 1000);
        EXPECT_THROW(assembly.append(part(more, 1)), MalformedPacketException);
        EXPECT_EQ(assembly.received(), 0);
        EXPECT_FALSE(assembly.complete());
        // After the drop, an empty part, lacking even its flag byte, is refused as well.
        EXPECT_THROW(assembly.append(Bytes {}), MalformedPacketException);
    }
}

TEST(Repository, SystemLogProgressAgainstTheSizeAnnouncedBy137)
{
    Marlix_AdminClientRepository repository;
    repository.resetSystemLog();
    repository.appendSystemLogPart(part(0, 250));
    EXPECT_EQ(repository.systemLogProgress(), 0) << "nothing announced";

    // A sixteen-byte reply whose last word, E8 03 00 00, is the expected size 1000. 250 of 1000
    // bytes gives 25 percent.
    const Bytes reply137 = hex("10 00 00 00 10 00 00 00 00 00 00 00 E8 03 00 00");
    repository.setReply137(reply137);
    EXPECT_EQ(repository.systemLogExpected(), 1000);
    EXPECT_EQ(repository.reply137Length(), 16);
    // Reset discards the 250 bytes appended before the announcement, so only the next part counts.
    repository.resetSystemLog();
    repository.appendSystemLogPart(part(0, 250));
    EXPECT_EQ(repository.systemLogProgress(), 25);
    // A fifteen-byte reply is refused, and the announced size stays 1000.
    EXPECT_THROW(repository.setReply137(hex("10 00 00 00 0F 00 00 00 00 00 00 00 E8 03 00")),
        MalformedPacketException);
    EXPECT_EQ(repository.systemLogExpected(), 1000);

    // Expected 60,000,000: received 30,000,000 × 100 does not fit 32 bits.
    repository.setReply137(hex("10 00 00 00 10 00 00 00 00 00 00 00 00 87 93 03"));
    repository.resetSystemLog();
    repository.appendSystemLogPart(part(0, 30000000));
    // 30,000,000 of 60,000,000 bytes shows as 50.
    EXPECT_EQ(repository.systemLogProgress(), 50);
}

TEST(LogFormat, KindsByTypeAndModel)
{
    // Only types 4, 7, 8 and 9 have kinds. Type 4 maps models 1 to 4 to kinds 3, 12, 11 and 10.
    // Type 7 pairs models 3-4 through 16-17 onto kinds 0, 1, 2, 5, 6, 7 and 8, with model 1 on
    // kind 4. Models 2, 9 and any past a type's last known one give -1.
    const struct {
        i32 type;
        i32 model;
        i32 kind;
    } cases[] = {
        {4, 1, 3},
        {4, 2, 12},
        {4, 3, 11},
        {4, 4, 10},
        {4, 5, -1},
        {4, 0, -1},
        {7, 1, 4},
        {7, 2, -1},
        {7, 3, 0},
        {7, 4, 0},
        {7, 5, 1},
        {7, 6, 1},
        {7, 7, 2},
        {7, 8, 2},
        {7, 9, -1},
        {7, 10, 5},
        {7, 11, 5},
        {7, 12, 6},
        {7, 13, 6},
        {7, 14, 7},
        {7, 15, 7},
        {7, 16, 8},
        {7, 17, 8},
        {7, 18, -1},
        {8, 1, 9},
        {8, 2, -1},
        {9, 1, 18},
        {9, 2, 19},
        {9, 3, 20},
        {9, 4, 23},
        {9, 5, -1},
        {1, 1, -1},
        {20, 1, -1},
        {-2, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logFormatKind(c.type, c.model), c.kind) << c.type << " " << c.model;
}

TEST(LogFormat, HeaderRuleByDevice)
{
    // Kinds 0 (7, 3), 18 (9, 1) and -1 (20, 1) read first from word0 and count from word1. Kind 4
    // reads only a count from word0 for the system log, but both words for the event log. Kinds 12
    // and 3 leave first at 0, and their counts here equal the records present. Every count is cut
    // to the records the payload holds.
    const struct {
        i32 type;
        i32 model;
        LogReply reply;
        u32 word0;
        u32 word1;
        u32 records;
        u32 first;
        u32 count;
    } cases[] = {
        {4, 2, LogReply::System, 100000, 77, 10000, 0, 10000},
        {4, 2, LogReply::System, 99999, 77, 3, 0, 3},
        {7, 3, LogReply::System, 100000, 2, 3, 100000, 2},
        {7, 1, LogReply::System, 2, 7, 3, 0, 2},
        {7, 1, LogReply::Event, 2, 3, 3, 2, 3},
        {4, 1, LogReply::Event, 3, 9, 3, 0, 3},
        {9, 1, LogReply::System, 1, 2, 3, 1, 2},
        {20, 1, LogReply::Event, 5, 1, 3, 5, 1},
        // A count above the records present is cut to them.
        {7, 3, LogReply::System, 0, 5, 3, 0, 3},
        {20, 1, LogReply::Event, 0, 0xFFFFFFFF, 2, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.model << " word0 " << c.word0);
        // System records take 40 bytes and event records 37. The payload is the two header words,
        // then records filled with 0x20, so each count can be checked against the records present.
        const u32 size = c.reply == LogReply::System ? 40 : 37;
        Bytes payload = cat({le32(c.word0), le32(c.word1)});
        payload.resize(8 + std::size_t(size) * c.records, 0x20);
        const LogReplyHeader header = readLogReplyHeader(payload, logFormatKind(c.type, c.model), c.reply);
        EXPECT_EQ(header.first, c.first);
        EXPECT_EQ(header.count, c.count);
    }
}

TEST(LogFormat, PayloadShorterThanItsHeader)
{
    // Kind -1 needs eight header bytes, so seven throw. Three bytes are too few for kind 3's event
    // header.
    EXPECT_THROW(
        readLogReplyHeader(hex("01 00 00 00 02 00 00"), -1, LogReply::System), MalformedPacketException);
    EXPECT_THROW(readLogReplyHeader(hex("01 00 00"), 3, LogReply::Event), MalformedPacketException);
    EXPECT_THROW(readLogReplyHeader(Bytes {}, 4, LogReply::System), MalformedPacketException);
    // Four bytes meet kind 4's one-word system header. With no records after it, the count is cut
    // from 5 to 0.
    const LogReplyHeader oneValue = readLogReplyHeader(hex("05 00 00 00"), 4, LogReply::System);
    EXPECT_EQ(oneValue.count, 0u);
    // Kind 4 reads two values for the event log.
    EXPECT_THROW(readLogReplyHeader(hex("05 00 00 00"), 4, LogReply::Event), MalformedPacketException);
}

TEST(Repository, SystemLogRecordsOfAHandMadeReply)
{
    const Bytes full = textField("");
    const Bytes noNul(32, 'x');
    // Each record is 40 bytes: time and log type as little-endian u32, then a 32-byte text copied
    // as it stands. A text without NUL therefore comes back whole.
    const Bytes three
        = cat({hex("00 00 00 00 03 00 00 00"), hex("D8 3C 45 79 0A 00 00 00"), textField("Power on"),
            hex("D9 3C 45 79 0B 00 00 00"), textField(""), hex("DA 3C 45 79 FF FF FF FF"), noNul});
    ASSERT_EQ(three.size(), 128u);
    Marlix_AdminClientRepository repository;
    // Kind -1 reads first and count from the two header words, as in HeaderRuleByDevice.
    const LogReplyHeader header = repository.storeSystemLog(three, -1);
    EXPECT_EQ(header.count, 3u);

    const struct {
        u32 time;
        u32 type;
        Bytes text;
    } expected[] = {
        {0x79453CD8, 10, textField("Power on")},
        {0x79453CD9, 11, full},
        {0x79453CDA, 0xFFFFFFFF, noNul},
    };
    for (u32 i = 0; i < 3; ++i) {
        SystemLogRecord record;
        ASSERT_TRUE(repository.systemLogRecord(i, record)) << i;
        EXPECT_EQ(record.time, expected[i].time);
        EXPECT_EQ(record.logType, expected[i].type);
        EXPECT_EQ(Bytes(record.text, record.text + 32), expected[i].text);
    }
    SystemLogRecord record;
    // Indexes at or past the stored count, up to the largest u32, return false.
    EXPECT_FALSE(repository.systemLogRecord(3, record));
    EXPECT_FALSE(repository.systemLogRecord(0xFFFFFFFF, record));

    // A longer reply first, then the three records: nothing of the longer one shows.
    Bytes five = three;
    five[4] = 5;
    // Count raised to 5 and two more 40-byte records of 0x77 appended, so record 4 exists in the
    // larger reply.
    five.resize(8 + 5 * 40, 0x77);
    Marlix_AdminClientRepository reused;
    reused.storeSystemLog(five, -1);
    ASSERT_TRUE(reused.systemLogRecord(4, record));
    reused.storeSystemLog(three, -1);
    // Reads are bounded by the latest reply's three records, not by bytes left from the
    // five-record one.
    EXPECT_FALSE(reused.systemLogRecord(3, record));
    EXPECT_FALSE(reused.systemLogRecord(4, record));
    ASSERT_TRUE(reused.systemLogRecord(2, record));
    EXPECT_EQ(record.time, 0x79453CDAu);

    // A reply too short for its header stores nothing.
    EXPECT_THROW(reused.storeSystemLog(hex("01 00 00 00"), -1), MalformedPacketException);
    EXPECT_TRUE(reused.systemLogRecord(2, record));
}

TEST(Repository, EventLogRecordsOfAHandMadeReply)
{
    // Count 4 announced, three records and two stray bytes present.
    const Bytes payload = cat({hex("00 00 00 00 04 00 00 00"), hex("01 00 00 00 65"), textField("Motion 1"),
        hex("02 00 00 00 C9"), textField("Disk"), hex("03 00 00 00 FF"), Bytes(32, 0x41), hex("EE EE")});
    Marlix_AdminClientRepository repository;
    // Event records take 37 bytes: u32 time, one type byte, then a 32-byte text. Only three whole
    // records fit, so the count is cut from 4 to 3 and the two stray bytes are ignored.
    const LogReplyHeader header = repository.storeEventLog(payload, -1);
    EXPECT_EQ(header.first, 0u);
    EXPECT_EQ(header.count, 3u);
    const struct {
        u32 time;
        u8 type;
        Bytes text;
    } expected[] = {
        {1, 0x65, textField("Motion 1")},
        {2, 0xC9, textField("Disk")},
        {3, 0xFF, Bytes(32, 0x41)},
    };
    for (u32 i = 0; i < 3; ++i) {
        EventLogRecord record;
        ASSERT_TRUE(repository.eventLogRecord(i, record)) << i;
        EXPECT_EQ(record.time, expected[i].time);
        EXPECT_EQ(record.eventType, expected[i].type);
        EXPECT_EQ(Bytes(record.text, record.text + 32), expected[i].text);
    }
    EventLogRecord record;
    EXPECT_FALSE(repository.eventLogRecord(3, record));
    // resetSessionData drops the stored event log.
    repository.resetSessionData();
    EXPECT_FALSE(repository.eventLogRecord(0, record));
}

TEST(Repository, LogInfoSetupRecordAndResets)
{
    Marlix_AdminClientRepository repository;
    const Bytes info(3000000, 0x42);
    // A three-million-byte log info is kept whole. A shorter one replaces it, and resetEventLog
    // empties it.
    repository.setLogInfo(info);
    EXPECT_EQ(repository.logInfo().size(), 3000000u);
    repository.setLogInfo(hex("01 02"));
    EXPECT_EQ(repository.logInfo(), hex("01 02"));
    repository.resetEventLog();
    EXPECT_TRUE(repository.logInfo().empty());

    // Limit 3 MiB, flag 1, "2.0.1" at 5, a text at 26 longer than its field.
    Bytes record = cat({hex("03 00 00 00 01"), Bytes {'2', '.', '0', '.', '1'}});
    record.resize(26, 0);
    const std::string longText(40, 'T');
    record.insert(record.end(), longText.begin(), longText.end());
    record.resize(70, 'Z');
    // The version at offset 5 ends at its NUL. The text field at 26 comes back as 33 characters of
    // the 40 written.
    repository.setSetupInfo(record);
    EXPECT_EQ(repository.setupLimitMiB(), 3u);
    EXPECT_EQ(repository.setupFlag(), 1);
    EXPECT_STREQ(repository.setupVersion(), "2.0.1");
    EXPECT_EQ(std::string(repository.setupText()), std::string(33, 'T'));
    // A version text without terminator stops at its field.
    Bytes unterminated = hex("00 00 00 00 00");
    unterminated.resize(60, '9');
    repository.setSetupInfo(unterminated);
    // With no NUL, the version stops after 20 characters, at the end of its field.
    EXPECT_EQ(std::string(repository.setupVersion()), std::string(20, '9'));
    // A two-byte record still sets the limit to 7 and leaves the version empty.
    repository.setSetupInfo(hex("07 00"));
    EXPECT_EQ(repository.setupLimitMiB(), 7u);
    EXPECT_STREQ(repository.setupVersion(), "");

    // value136 needs four bytes: three throw. Of five bytes, the first four are read
    // little-endian.
    EXPECT_THROW(repository.setValue136(hex("01 02 03")), MalformedPacketException);
    repository.setValue136(hex("01 02 03 04 05"));
    EXPECT_EQ(repository.value136(), 0x04030201u);
}

TEST(Repository, NewSessionKeepsOnlyTheConnectInfoWhichIsWipedAfterwards)
{
    Marlix_AdminClientRepository repository;
    repository.setConnectInfo(
        ConnectInfo(u"10.0.0.1", 9000, u"admin", u"secret", VersionInfo(9, 1, u"0100", 0), 0, 0, 0, 0, 0));
    repository.setUserData(7);
    repository.setPeerVersionInfo(VersionInfo(4, 2, u"0312", 0));
    // Version (4, 2) gives log format 12, as logFormatKind does.
    EXPECT_EQ(repository.logFormat(), 12);
    repository.storeSystemLog(cat({hex("00 00 00 00 01 00 00 00"), Bytes(40, 1)}), -1);
    repository.setValues134({1, 2, 3});
    // resetSessionData clears the stored log, values134 and the log format, but keeps connect info
    // and user data.
    repository.resetSessionData();
    SystemLogRecord record;
    EXPECT_FALSE(repository.systemLogRecord(0, record));
    EXPECT_EQ(repository.values134(), (std::array<u32, 3> {0, 0, 0}));
    EXPECT_EQ(repository.logFormat(), -1);
    EXPECT_EQ(repository.connectInfo().password(), ZelString(u"secret"));
    EXPECT_EQ(repository.userData(), 7);
    // wipeConnectInfo empties user and password.
    repository.wipeConnectInfo();
    EXPECT_TRUE(repository.connectInfo().password().text().empty());
    EXPECT_TRUE(repository.connectInfo().user().text().empty());
}

TEST(MarlixBuffer, KeepsItsLargestBlockAndReadsOnlyTheLastPayload)
{
    Marlix_Buffer buffer;
    // Length 0 is refused with nullptr, and no block is made.
    EXPECT_EQ(buffer.assign("x", 0), nullptr);
    EXPECT_EQ(buffer.size(), 0);
    u8 out[8] = {};
    EXPECT_EQ(buffer.read(out, 0, 0), nullptr) << "empty";

    const Bytes longer = hex("01 02 03 04 05 06");
    ASSERT_NE(buffer.assign(longer.data(), 6), nullptr);
    EXPECT_EQ(buffer.size(), 6);
    const Bytes shorter = hex("0A 0B");
    // The block keeps its largest size, 6, while length follows the last payload, 2. A negative
    // length is refused and leaves both unchanged.
    ASSERT_NE(buffer.assign(shorter.data(), 2), nullptr);
    EXPECT_EQ(buffer.size(), 6);
    EXPECT_EQ(buffer.length(), 2);
    EXPECT_EQ(buffer.assign(shorter.data(), -1), nullptr);
    EXPECT_EQ(buffer.length(), 2);

    // read(out, offset, count) returns out on success. It returns nullptr when offset plus count
    // passes length or either is negative, and also for offset 0x7FFFFFFF with count 1.
    EXPECT_EQ(buffer.read(out, 0, 2), out);
    EXPECT_EQ(Bytes(out, out + 2), shorter);
    EXPECT_EQ(buffer.read(out, 2, 2), nullptr) << "bytes of the longer payload stay unread";
    EXPECT_EQ(buffer.read(out, 1, 2), nullptr);
    EXPECT_EQ(buffer.read(out, -1, 1), nullptr);
    EXPECT_EQ(buffer.read(out, 0, -1), nullptr);
    EXPECT_EQ(buffer.read(out, 0x7FFFFFFF, 1), nullptr);
}

TEST(RepositoryManager, KeysAndRepositories)
{
    // Room for three repositories, none created until allocate.
    Marlix_AdminClientRepositoryManager manager(3);
    EXPECT_EQ(manager.find(1000), nullptr);
    EXPECT_FALSE(manager.setKey(1000, 0));
    EXPECT_EQ(manager.at(0), nullptr);

    manager.allocate();
    Marlix_AdminClientRepository* first = manager.at(0);
    ASSERT_NE(first, nullptr);
    manager.allocate();
    EXPECT_EQ(manager.at(0), first) << "a second allocate creates nothing";
    EXPECT_EQ(manager.at(3), nullptr);
    EXPECT_EQ(manager.at(-1), nullptr);

    // setKey accepts indexes 0 to 2 only. One key may sit on two indexes; indexOf and find take
    // the lowest. Each clearKey removes one match, lowest first, and returns false once none is
    // left.
    EXPECT_TRUE(manager.setKey(1000, 2));
    EXPECT_FALSE(manager.setKey(1001, 3));
    EXPECT_FALSE(manager.setKey(1001, -1));
    EXPECT_TRUE(manager.setKey(1000, 1));
    EXPECT_EQ(manager.indexOf(1000), 1) << "the first match";
    EXPECT_EQ(manager.find(1000), manager.at(1));
    EXPECT_EQ(manager.keyAt(2), 1000);
    // keyAt on an index past the end gives 0.
    EXPECT_EQ(manager.keyAt(7), 0);
    EXPECT_TRUE(manager.clearKey(1000));
    EXPECT_EQ(manager.indexOf(1000), 2);
    EXPECT_TRUE(manager.clearKey(1000));
    EXPECT_FALSE(manager.clearKey(1000));
    EXPECT_EQ(manager.indexOf(1000), -1);
    EXPECT_EQ(manager.find(1000), nullptr);

    // A new session on a channel finds an empty repository.
    Marlix_AdminClientRepository* repository = manager.at(0);
    repository->setValues134({4, 5, 6});
    repository->setUserData(3);
    // beginSession keys index 0 with the new handle and resets its session data: values134 is
    // zeroed, while user data 3 is kept. Index 3 is out of range.
    EXPECT_TRUE(manager.beginSession(1002, 0));
    EXPECT_EQ(manager.find(1002), repository);
    EXPECT_EQ(repository->values134(), (std::array<u32, 3> {0, 0, 0}));
    EXPECT_EQ(repository->userData(), 3);
    EXPECT_FALSE(manager.beginSession(1003, 3));

    // release drops the repositories, so lookups then give nullptr.
    manager.release();
    EXPECT_EQ(manager.find(1002), nullptr);
    EXPECT_EQ(manager.at(0), nullptr);
}
