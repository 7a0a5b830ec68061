// kestrom-test: threaded
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelCoreDumper.h"
#include "ZelFoundation/ZelCrashReporter.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelProtectedCall.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTime.h"
#include "support/ThreadWaits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The fault tests need the faults themselves: a sanitizer must leave these signals to the
// program's own handler in this executable.
#ifdef __SANITIZE_ADDRESS__
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
}
#endif
#ifdef __SANITIZE_THREAD__
extern "C" const char* __tsan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
}
#endif

using namespace Tavo;
namespace fs = std::filesystem;

namespace {

// Reads the link the kernel keeps for the running executable. readlink writes no terminating NUL,
// so the string is built from the returned length. On failure (-1) the path is empty.
std::string executablePath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The bare file name starts every report name, as in "<executable>.Named.<14
// digits>_<counter>.dmz".
std::string executableName()
{
    return fs::path(executablePath()).filename().string();
}

// What the first line of every report must read, worked out from uname here.
std::string systemLine()
{
    // Fills sysname and release for this machine. A failing call is recorded as a test failure,
    // not as a stop.
    struct utsname system;
    EXPECT_EQ(uname(&system), 0);
    // Takes up to three dotted numbers from the release. Release "6.8.0-45-generic" reads 6, then
    // 8, then 0, and stops at '-'. That gives "Linux:  6.8.0, SP 0.0, Product Type 0". A two-part
    // release such as "5.15" leaves the third number 0.
    int numbers[3] = {0, 0, 0};
    const char* p = system.release;
    for (int i = 0; i < 3; ++i) {
        // strtol moves p past the digits it read, so the next check sees the character that
        // follows the number.
        numbers[i] = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
        if (*p != '.')
            break;
        ++p;
    }
    return std::string(system.sysname) + ":  " + std::to_string(numbers[0]) + "." + std::to_string(numbers[1])
        + "." + std::to_string(numbers[2]) + ", SP 0.0, Product Type 0";
}

// One file found in the report folder. lines is filled only for ".dmz" files; a ".dmp" core keeps
// just its raw bytes.
struct Report {
    std::string name; // file name
    std::vector<u8> bytes;
    std::vector<std::string> lines; // the text split at CR LF, as UTF-8
};

// Gathers every file with the given extension. ".dmz" text is decoded from UTF-16 little-endian:
// byte pairs are joined low byte first, one trailing NUL is dropped, and the text is split at CR
// LF. For example the bytes 'A',0,'\r',0,'\n',0,'B',0,0,0 give the lines {"A", "B"}. A missing
// folder yields an empty list rather than an error.
std::vector<Report> reports(const std::string& extension = ".dmz")
{
    std::vector<Report> found;
    if (!fs::exists(crashReportFolder()))
        return found; // made by the first report
    for (const auto& entry : fs::directory_iterator(crashReportFolder())) {
        if (entry.path().extension() != extension)
            continue;
        Report r;
        r.name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        r.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (extension == ".dmz" && r.bytes.size() >= 2) {
            std::u16string text;
            // An odd final byte has no partner and is skipped.
            for (std::size_t i = 0; i + 1 < r.bytes.size(); i += 2)
                text += static_cast<char16_t>(r.bytes[i] | r.bytes[i + 1] << 8);
            if (!text.empty() && text.back() == u'\0')
                text.pop_back();
            const std::string utf8 = ZelString(text).toUtf8();
            std::size_t start = 0;
            for (;;) {
                const std::size_t end = utf8.find("\r\n", start);
                // On the last piece end is npos, so end - start wraps around; substr clamps it to
                // the rest of the text.
                r.lines.push_back(utf8.substr(start, end - start));
                if (end == std::string::npos)
                    break;
                start = end + 2;
            }
        }
        found.push_back(std::move(r));
    }
    // Sorting by file name gives a repeatable order. This is text order, so counter _10 sorts
    // before _2.
    std::sort(found.begin(), found.end(), [](const Report& a, const Report& b) { return a.name < b.name; });
    return found;
}

// Removes every entry in the folder, report or not, including subfolders. Errors go into ignored,
// so a file that vanishes meanwhile does not throw.
void clearReports()
{
    std::error_code ignored;
    if (!fs::exists(crashReportFolder()))
        return;
    for (const auto& entry : fs::directory_iterator(crashReportFolder()))
        fs::remove_all(entry.path(), ignored);
}

// The number after the last '_' of a report name.
int counterOf(const std::string& name)
{
    // With "x.Burst.<digits>_17.dmz" the text after the last '_' is "17.dmz", and stoi stops at
    // the '.' to give 17. Without any '_', npos + 1 wraps to 0 and the whole name is parsed, which
    // makes stoi throw.
    const std::size_t underscore = name.rfind('_');
    return std::stoi(name.substr(underscore + 1));
}

class ZelCrashReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Death-test children re-run this executable, so each child starts with its own report
        // counter.
        GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: its first report is _0
        // What a program does at start-up (a death-test child runs this too).
        prepareFaultReporting();
        // Each test starts with the full per-minute allowance of exception reports.
        detail::resetExceptionReportLimit();
        // Every count in the tests below assumes an empty folder at the start.
        clearReports();
    }
    void TearDown() override
    {
        // Dumping is switched back off so it does not carry into the next test in this process.
        setCrashDumpEnabled(false);
        clearReports();
    }
};

TEST_F(ZelCrashReportTest, FolderFollowsTheStateHomeWithOwnerOnlyFiles)
{
    // The test runner must set XDG_STATE_HOME; the folder is derived from it.
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(stateHome, nullptr);
    EXPECT_EQ(std::string(crashReportFolder()), std::string(stateHome) + "/kestrom");

    // The folder is created by the first report, so its mode can be checked only afterwards.
    ASSERT_TRUE(writeCrashReport(nullptr, ZelString(u"Perms")));
    struct stat folder;
    ASSERT_EQ(stat(crashReportFolder(), &folder), 0);
    // Only the owner may read, write or enter the folder (0700); the file itself is 0600.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    struct stat file;
    ASSERT_EQ(stat((fs::path(crashReportFolder()) / found[0].name).c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

// Checks the exact bytes of a report with no context: three lines and no frames.
TEST_F(ZelCrashReportTest, ReportWithoutContextHasThreeLinesInUtf16WithNul)
{
    ASSERT_TRUE(writeCrashReport(nullptr, ZelString(u"Watchdog")));
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(reports(".dmp").empty()); // the dumper is off in tests

    // There is no CR LF after "Call Stack:". The last line ends with the NUL that follows instead.
    const std::string expected
        = systemLine() + "\r\nProcess:  " + executablePath() + "\r\nCall Stack:"; // all ASCII here
    std::vector<u8> bytes;
    // Every ASCII character becomes two bytes in UTF-16 little-endian: the character, then 0.
    for (char c : expected) {
        bytes.push_back(static_cast<u8>(c));
        bytes.push_back(0);
    }
    // The two zero bytes are the UTF-16 NUL terminator, which reports() strips before splitting.
    bytes.push_back(0);
    bytes.push_back(0);
    EXPECT_EQ(found[0].bytes, bytes);
}

TEST_F(ZelCrashReportTest, FileNameCarriesExecutableNameTimeAndCounter)
{
    // The report's time is bracketed between two clock reads. A second that ticks during the write
    // still matches one of the allowed stamps.
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(writeCrashReport(nullptr, ZelString(u"Named")));
    const std::time_t after = std::time(nullptr);
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);

    const std::string prefix = executableName() + ".Named.";
    ASSERT_EQ(found[0].name.substr(0, prefix.size()), prefix);
    std::smatch match;
    const std::string rest = found[0].name.substr(prefix.size());
    // The 14 digits are the local time as year, month, day, hour, minute and second; the counter
    // follows '_'.
    ASSERT_TRUE(std::regex_match(rest, match, std::regex("([0-9]{14})_([0-9]+)\\.dmz")));
    std::set<std::string> allowed;
    // Builds every stamp the report could carry, one per second from before to after, in the same
    // strftime format.
    for (std::time_t t = before; t <= after; ++t) {
        std::tm tm {};
        localtime_r(&t, &tm);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
        allowed.insert(text);
    }
    EXPECT_TRUE(allowed.count(match[1].str())) << match[1].str();
}

// Characters that cannot appear in a file name each become '_'. Other Unicode text is kept as
// UTF-8, an unpaired surrogate becomes U+FFFD, and an empty name leaves two dots side by side.
TEST_F(ZelCrashReportTest, NamesLoseCharactersThatCannotStandInFileNames)
{
    struct Case {
        const char16_t* name;
        const char* part;
    };
    // The surrogate cannot be written in a u"" literal. The static string keeps the c_str()
    // pointer valid for the cases array.
    static const std::u16string loneSurrogate {u'a', 0xD83D, u'b'};
    // The "b" is split into its own literal so it is not read as a further hex digit of the \xBD
    // escape.
    const Case cases[] = {
        {u"a/b:c", "a_b_c"},
        {u"\\/:*?\"<>|", "_________"},
        {u"Zeit\u00e4 (1)", "Zeit\xC3\xA4 (1)"},
        {u"smile\U0001F600", "smile\xF0\x9F\x98\x80"},
        {loneSurrogate.c_str(),
            "a\xEF\xBF\xBD"
            "b"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        // Cleared on each pass, so the single report found belongs to this case.
        clearReports();
        ASSERT_TRUE(writeCrashReport(nullptr, ZelString(c.name)));
        const auto found = reports();
        ASSERT_EQ(found.size(), 1u);
        const std::string prefix = executableName() + "." + c.part + ".";
        EXPECT_EQ(found[0].name.substr(0, prefix.size()), prefix);
        EXPECT_TRUE(
            std::regex_match(found[0].name.substr(prefix.size()), std::regex("[0-9]{14}_[0-9]+\\.dmz")))
            << found[0].name;
    }
}

TEST_F(ZelCrashReportTest, OverlongNameIsCutToAValidFileName)
{
    // 400 characters would push the name past the usual 255-byte limit for one file name.
    ASSERT_TRUE(writeCrashReport(nullptr, ZelString(std::u16string(400, u'x'))));
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LE(found[0].name.size(), 255u);
    // The cut falls in the name part: at least one 'x' remains, and the timestamp, counter and
    // extension survive whole.
    EXPECT_TRUE(std::regex_search(found[0].name, std::regex("\\.x+\\.[0-9]{14}_[0-9]+\\.dmz$")))
        << found[0].name;
}

// 8 threads write 10 reports each, so 80 files appear. 80 distinct counters whose largest minus
// smallest is 79 can only be a run with no gaps and no repeats.
TEST_F(ZelCrashReportTest, EveryReportTakesTheNextCounterAcrossThreads)
{
    constexpr int threads = 8;
    constexpr int each = 10;
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        // Each worker ignores the return value; the files are counted after every thread has
        // joined.
        workers.emplace_back([] {
            const ZelString name(u"Burst");
            for (int k = 0; k < each; ++k)
                writeCrashReport(nullptr, name);
        });
    }
    for (auto& worker : workers)
        worker.join();
    const auto found = reports();
    ASSERT_EQ(found.size(), static_cast<std::size_t>(threads * each));
    std::set<int> counters;
    for (const Report& r : found)
        counters.insert(counterOf(r.name));
    ASSERT_EQ(counters.size(), found.size());
    EXPECT_EQ(*counters.rbegin() - *counters.begin(), threads * each - 1); // consecutive
}

// ---- protected calls -----------------------------------------------------------------------

namespace sites {

// noinline keeps the throw inside a function of its own, so its address can bound the throw site
// in the report's frames.
[[gnu::noinline]] void throwRange()
{
    throw ZelRangeException(u"ZelString::substring()", {0, 9, 12});
}

} // namespace sites

// Test object for protected calls. invoke returns false when the member threw, as the assertions
// below expect.
class Thrower : public ZelObject {
public:
    // 99 means the handler never ran. When it does run, it stores the number of reports on disk at
    // that moment.
    std::size_t reportsSeenByHandler = 99;
    int handled = 0;
    void onException(ZelException&) override
    {
        // Counting the reports here shows whether the report was already written before the
        // handler ran.
        reportsSeenByHandler = reports().size();
        ++handled;
    }
    void onStdException(std::exception&) override { ++handled; }
    void throwsRange() { sites::throwRange(); }
    void throwsStd() { throw std::runtime_error("not ours"); }
    void returns() { }
};

// The addresses of the frames a report lists: each "  +offset" line after its module's
// "base  path" line.
std::vector<std::uintptr_t> frameAddresses(const Report& r)
{
    std::vector<std::uintptr_t> addresses;
    std::uintptr_t base = 0;
    std::smatch match;
    for (const std::string& line : r.lines) {
        if (std::regex_match(line, match, std::regex("([0-9A-F]{16})  /.+")))
            base = std::stoull(match[1].str(), nullptr, 16);
        else if (std::regex_match(line, match, std::regex("  \\+([0-9A-F]{8,})(  Exception Offset)?")))
            addresses.push_back(base + std::stoull(match[1].str(), nullptr, 16));
    }
    return addresses;
}

// The report of an exception thrown through a protected call shows where it was thrown: its
// first frame lies in the function that threw.
TEST_F(ZelCrashReportTest, ExceptionInProtectedCallIsReportedOnceBeforeItsHandler)
{
    Thrower thrower;
    // A thrown ZelRangeException makes invoke return false and calls onException.
    EXPECT_FALSE(thrower.invoke(&Thrower::throwsRange));
    // Exactly one report existed while the handler ran, so the report is written before the
    // handler runs.
    EXPECT_EQ(thrower.reportsSeenByHandler, 1u);
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    // A report from a protected call is named for the thread kind, not for the exception.
    EXPECT_NE(found[0].name.find(".ZelThread."), std::string::npos) << found[0].name;
    ASSERT_GT(found[0].lines.size(), 4u);
    EXPECT_EQ(found[0].lines[0], systemLine());
    EXPECT_EQ(found[0].lines[1], "Process:  " + executablePath());
    EXPECT_EQ(found[0].lines[2], "Call Stack:");
    // The fourth line is the first module line of the frame list.
    EXPECT_TRUE(std::regex_match(found[0].lines[3], std::regex("[0-9A-F]{16}  /.+"))) << found[0].lines[3];
    const std::vector<std::uintptr_t> frames = frameAddresses(found[0]);
    ASSERT_FALSE(frames.empty());
    // Function address compared with absolute frame addresses; both lie in the same loaded image.
    const auto throwSite = reinterpret_cast<std::uintptr_t>(&sites::throwRange);
    // The throw site, a little way into throwRange (a return address after the call that made
    // the exception), within the first frames.
    bool atThrowSite = false;
    // Only the first three frames are searched, allowing a few frames from the throw machinery
    // itself. The window is 0x400 bytes after the function's start.
    for (std::size_t i = 0; i < frames.size() && i < 3; ++i)
        atThrowSite |= frames[i] > throwSite && frames[i] < throwSite + 0x400;
    EXPECT_TRUE(atThrowSite);

    clearReports();
    // A call that returns normally writes nothing.
    EXPECT_TRUE(thrower.invoke(&Thrower::returns));
    EXPECT_TRUE(reports().empty());

    // An exception that kept no stack: the report without frames.
    EXPECT_FALSE(thrower.invoke(&Thrower::throwsStd));
    const auto plain = reports();
    ASSERT_EQ(plain.size(), 1u);
    // A std::exception gives only the system, process and "Call Stack:" lines.
    ASSERT_EQ(plain[0].lines.size(), 3u);
    EXPECT_EQ(plain[0].lines[2], "Call Stack:");
}

// Exceptions a peer can provoke must not fill the disk: a burst gives at most the minute's
// reports, while every exception still reaches its handler. None of them writes a core, nor
// does a report without exception context (a watchdog's).
TEST_F(ZelCrashReportTest, ExceptionReportsAreLimitedAndNeverDumpTheCore)
{
    // Dumping is on, so the absence of ".dmp" files below shows that these paths never dump.
    setCrashDumpEnabled(true);
    Thrower thrower;
    // Three times the allowance: every call still fails and reaches its handler.
    for (int i = 0; i < 3 * detail::kExceptionReportsPerMinute; ++i)
        EXPECT_FALSE(thrower.invoke(&Thrower::throwsRange));
    EXPECT_EQ(thrower.handled, 3 * detail::kExceptionReportsPerMinute);
    // Only the first kExceptionReportsPerMinute exceptions leave a file.
    EXPECT_EQ(reports().size(), static_cast<std::size_t>(detail::kExceptionReportsPerMinute));
    // A named report without exception context is written, and it too adds no core.
    ASSERT_TRUE(writeCrashReport(nullptr, ZelString(u"ZelMutex(1)")));
    setCrashDumpEnabled(false);
    EXPECT_TRUE(reports(".dmp").empty());

    // The next minute has its reports again.
    detail::resetExceptionReportLimit();
    clearReports();
    EXPECT_FALSE(thrower.invoke(&Thrower::throwsRange));
    EXPECT_EQ(reports().size(), 1u);
}

// Report names carry the local time's own fields, beyond the packed time's last year.
TEST_F(ZelCrashReportTest, NamesAfter2033KeepTheirDate)
{
    // TZ is saved so it can be restored once the report is written.
    const char* zone = std::getenv("TZ");
    const std::string savedZone = zone != nullptr ? zone : "";
    // UTC makes the local time's fields predictable whatever zone the machine uses.
    setenv("TZ", "UTC", 1);
    tzset();
    setCrashReportClock([]() -> std::time_t { return 2222164800; }); // 2040-06-01 12:00:00 UTC
    const bool written = writeCrashReport(nullptr, ZelString(u"Later"));
    // The clock and TZ are put back before any ASSERT. A failing ASSERT returns at once and would
    // otherwise leave them changed for later tests.
    setCrashReportClock(nullptr);
    if (zone != nullptr)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_TRUE(written);
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        found[0].name, std::regex(executableName() + "\\.Later\\.20400601120000_[0-9]+\\.dmz")))
        << found[0].name;
}

// ---- faults ------------------------------------------------------------------------------

namespace faults {

// volatile stops the compiler from seeing the null or low address and reshaping the access, so the
// real load or store runs.
int* volatile nullTarget = nullptr;
int* volatile lowTarget = reinterpret_cast<int*>(0x10);
// Never cleared. It is read on every call so the recursion cannot be folded away, which means
// overflowStack ends only by running out of stack.
volatile bool keepGoing = true;

// no_sanitize("null") keeps a null-checking sanitizer from stopping the write before the signal.
__attribute__((noinline, no_sanitize("null"))) void writeNull()
{
    *nullTarget = 1;
}
__attribute__((noinline)) void readLow()
{
    // Printing the value keeps the read from being dropped.
    std::printf("%d", *lowTarget);
}
__attribute__((noinline)) void raiseFpe()
{
    // A raised SIGFPE has no faulting memory access, so its case expects no address line.
    raise(SIGFPE);
}
__attribute__((noinline)) int overflowStack(int depth)
{
    // 4096 bytes per call use up the stack quickly. Adding frame[0] after the recursive call keeps
    // it from becoming a tail call that would reuse the frame.
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return keepGoing ? overflowStack(depth + 1) + frame[0] : 0;
}

} // namespace faults

// Wraps each fault as a member so invoke can run it inside a protected call.
class Faulter : public ZelObject {
public:
    void writeNull() { faults::writeNull(); }
    void readLow() { faults::readLow(); }
    void raiseFpe() { faults::raiseFpe(); }
    void overflowStack() { faults::overflowStack(0); }
};

// The base address and path of the module holding function, as the dynamic loader sees it.
std::pair<std::uintptr_t, std::string> moduleOf(const void* function)
{
    Dl_info info {};
    dladdr(function, &info);
    return {reinterpret_cast<std::uintptr_t>(info.dli_fbase), info.dli_fname ? info.dli_fname : ""};
}

// Month/day/year of the file's last change, in local time, as the "Date Modified" line gives it.
// The 10 characters and NUL fit in 16 bytes.
std::string modifiedDate(const std::string& path)
{
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    std::tm tm {};
    localtime_r(&info.st_mtime, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%Y", &tm);
    return text;
}

// rfind at position 0 is a prefix test. Returns the index of the first line that starts with
// start, or npos when none does.
std::size_t lineIndex(const Report& r, const std::string& start)
{
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        if (r.lines[i].rfind(start, 0) == 0)
            return i;
    }
    return std::string::npos;
}

// After "Registers:" come five register lines and "Call Stack:" at registers + 6. Then the module
// line sits at registers + 7 and its offset marked "Exception Offset" at registers + 8. For
// example, "Registers:" at index 7 puts RIP at 12, "Call Stack:" at 13 and the offset at 15. The
// ASSERT macros leave only this helper, not the calling test.
void expectRegistersAndStack(const Report& r)
{
    const std::size_t registers = lineIndex(r, "Registers:");
    ASSERT_NE(registers, std::string::npos);
    ASSERT_LT(registers + 6, r.lines.size());
    const char* formats[] = {
        "RAX: [0-9A-F]{16}  RBX: [0-9A-F]{16}  RCX: [0-9A-F]{16}  RDX: [0-9A-F]{16}",
        "RSI: [0-9A-F]{16}  RDI: [0-9A-F]{16}  RSP: [0-9A-F]{16}  RBP: [0-9A-F]{16}",
        "R8: [0-9A-F]{16}  R9: [0-9A-F]{16}  R10: [0-9A-F]{16}  R11: [0-9A-F]{16}",
        "R12: [0-9A-F]{16}  R13: [0-9A-F]{16}  R14: [0-9A-F]{16}  R15: [0-9A-F]{16}",
        "RIP: [0-9A-F]{16}  EFlags: [0-9A-F]{8}",
        "Call Stack:",
    };
    for (std::size_t i = 0; i < std::size(formats); ++i)
        EXPECT_TRUE(std::regex_match(r.lines[registers + 1 + i], std::regex(formats[i])))
            << r.lines[registers + 1 + i];
    // The first frame: a module line, then the fault's offset in it.
    ASSERT_LT(registers + 8, r.lines.size());
    EXPECT_TRUE(std::regex_match(r.lines[registers + 7], std::regex("[0-9A-F]{16}  /.+")))
        << r.lines[registers + 7];
    EXPECT_TRUE(std::regex_match(r.lines[registers + 8], std::regex("  \\+[0-9A-F]{8,}  Exception Offset")))
        << r.lines[registers + 8];
}

// One fault to provoke. signal is what must kill the child, code is the text of the "Exception
// Code" line, and accessLine is the optional address line after it.
struct FaultCase {
    const char* label;
    void (Faulter::*member)();
    int signal;
    const char* code;
    const char* accessLine; // null: none
};

// Lets googletest print a failing parameter by its label.
std::ostream& operator<<(std::ostream& out, const FaultCase& c)
{
    return out << c.label;
}

// One test per case: a death-test child runs its test from the start, so nothing may come
// before the death statement.
class ZelCrashFaultTest : public ZelCrashReportTest, public ::testing::WithParamInterface<FaultCase> { };

TEST_P(ZelCrashFaultTest, FaultInsideProtectedCallIsReportedAndEndsTheProcess)
{
    const FaultCase& c = GetParam();
    // The child dies by the signal; the parent then reads the report the child left in the shared
    // folder.
    EXPECT_EXIT(Faulter().invoke(c.member), ::testing::KilledBySignal(c.signal), "");
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    const Report& r = found[0];
    // Counter _0: the child is a fresh process, so this is its first report.
    EXPECT_TRUE(std::regex_match(r.name, std::regex(executableName() + "\\.ZelThread\\.[0-9]{14}_0\\.dmz")))
        << r.name;
    ASSERT_GE(r.lines.size(), 12u);
    EXPECT_EQ(r.lines[0], systemLine());
    EXPECT_EQ(r.lines[1], "Process:  " + executablePath());
    EXPECT_EQ(r.lines[2].rfind("Module:  /", 0), 0u) << r.lines[2];
    // Skips "Module:  " (9 characters) to get the module path.
    const std::string module = r.lines[2].substr(9);
    EXPECT_EQ(r.lines[3], "Date Modified:  " + modifiedDate(module));
    EXPECT_EQ(r.lines[4], std::string("Exception Code:  ") + c.code);
    // The access line, when present, pushes the "Instruction" line down by one.
    std::size_t next = 5;
    if (c.accessLine != nullptr) {
        EXPECT_EQ(r.lines[next], c.accessLine);
        ++next;
    }
    EXPECT_TRUE(std::regex_match(r.lines[next], std::regex("Instruction: ( [0-9A-F]{2}){16}")))
        << r.lines[next];
    expectRegistersAndStack(r);
}

// The read address 0x10 is the value of lowTarget.
INSTANTIATE_TEST_SUITE_P(Faults, ZelCrashFaultTest,
    ::testing::Values(
        FaultCase {"WriteTo0", &Faulter::writeNull, SIGSEGV, "C0000005", "Write Address:  0000000000000000"},
        FaultCase {"ReadOf0x10", &Faulter::readLow, SIGSEGV, "C0000005", "Read Address:  0000000000000010"},
        FaultCase {"RaisedSigfpe", &Faulter::raiseFpe, SIGFPE, "00000008", nullptr}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.label); });

TEST_F(ZelCrashReportTest, FaultReportPointsAtTheFaultingCode)
{
    EXPECT_EXIT(Faulter().invoke(&Faulter::writeNull), ::testing::KilledBySignal(SIGSEGV), "");
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    const Report& r = found[0];

    // The fault lies in this executable, a little way into writeNull.
    const auto [base, path] = moduleOf(reinterpret_cast<const void*>(&faults::writeNull));
    // The function's offset within the executable, to compare with the offset the report lists.
    const std::uintptr_t functionOffset = reinterpret_cast<std::uintptr_t>(&faults::writeNull) - base;
    ASSERT_EQ(r.lines[2], "Module:  " + executablePath());
    const std::size_t stack = lineIndex(r, "Call Stack:");
    ASSERT_NE(stack, std::string::npos);
    ASSERT_LT(stack + 2, r.lines.size());
    // substr(16) skips the 16-digit base and leaves "  <path>".
    EXPECT_EQ(r.lines[stack + 1].substr(16), "  " + executablePath());
    // substr(3) skips "  +". stoull stops at the "  Exception Offset" that follows the digits.
    const std::uintptr_t faultOffset = std::stoull(r.lines[stack + 2].substr(3), nullptr, 16);
    EXPECT_GE(faultOffset, functionOffset);
    // The fault must lie within 256 bytes of writeNull's start.
    EXPECT_LT(faultOffset, functionOffset + 256);

    // RIP is the module base plus that offset.
    const std::size_t rip = lineIndex(r, "RIP: ");
    ASSERT_NE(rip, std::string::npos);
    const std::uintptr_t moduleBase = std::stoull(r.lines[stack + 1].substr(0, 16), nullptr, 16);
    // substr(5, 16) takes the 16 digits after "RIP: ".
    EXPECT_EQ(std::stoull(r.lines[rip].substr(5, 16), nullptr, 16), moduleBase + faultOffset);

    // The instruction bytes are the code at the fault.
    std::vector<u8> instruction;
    // "Instruction:" takes 12 characters and a space, and every byte is " XX". So the first byte's
    // digits start at 14 and the next at 17. Sixteen bytes make a 61-character line.
    const std::string& bytes = r.lines[lineIndex(r, "Instruction:")];
    for (std::size_t i = 14; i + 1 < bytes.size(); i += 3)
        instruction.push_back(static_cast<u8>(std::stoul(bytes.substr(i, 2), nullptr, 16)));
    ASSERT_EQ(instruction.size(), 16u);
    // Reads the bytes straight from this process's copy of writeNull at the reported offset.
    const auto* code = reinterpret_cast<const u8*>(&faults::writeNull);
    EXPECT_EQ(
        std::vector<u8>(code + (faultOffset - functionOffset), code + (faultOffset - functionOffset) + 16),
        instruction);

    // Frames go on past the faulting function (frame pointers are kept in this build).
    std::size_t frames = 0;
    // Counts every "  +offset" line from the call stack on: one per frame.
    for (std::size_t i = stack + 1; i < r.lines.size(); ++i)
        frames += r.lines[i].rfind("  +", 0) == 0 ? 1 : 0;
    EXPECT_GE(frames, 3u);
    EXPECT_LE(frames, 20u);
}

TEST_F(ZelCrashReportTest, StackOverflowInsideProtectedCallIsStillReported)
{
    // The report is still written when the fault comes from running out of stack.
    EXPECT_EXIT(Faulter().invoke(&Faulter::overflowStack), ::testing::KilledBySignal(SIGSEGV), "");
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].name.find(".ZelThread."), std::string::npos);
    EXPECT_EQ(found[0].lines[4], "Exception Code:  C0000005");
    expectRegistersAndStack(found[0]);
}

TEST_F(ZelCrashReportTest, FaultOutsideProtectedCallsIsReportedUnderTheSignalsName)
{
    // Outside a protected call the report is named for the signal instead of the thread.
    EXPECT_EXIT(faults::writeNull(), ::testing::KilledBySignal(SIGSEGV), "");
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(found[0].name, std::regex(executableName() + "\\.SIGSEGV\\.[0-9]{14}_0\\.dmz")))
        << found[0].name;
    EXPECT_EQ(found[0].lines[5], "Write Address:  0000000000000000");
}

// ---- assertions --------------------------------------------------------------------------

struct Seen {
    // Global, so a plain function used as the handler can record into it. Holds the last call, and
    // calls counts them all.
    std::string expression, message, function, file;
    int line = 0;
    int calls = 0;
};
Seen seen;

void recordingHandler(const ZelString& expression, const ZelString& message, const ZelString& function,
    const ZelString& file, int line)
{
    // Overwrites every field but carries the call count forward by one.
    seen = {expression.toUtf8(), message.toUtf8(), function.toUtf8(), file.toUtf8(), line, seen.calls + 1};
}

namespace sites {

// A template, so the reported function name would otherwise include its argument types. The test
// expects only scope and name.
template <class A, class B> std::pair<A, B> pairOf(A a, B b)
{
    ZelASSERT(a == 0, u"pair");
    return {a, b};
}

} // namespace sites

TEST_F(ZelCrashReportTest, AssertionHookGetsExpressionMessageAndOurSourcePosition)
{
    // The hook is a writable slot holding the current handler; it starts with the default one.
    ZelAssertionHandler* hook = assertionHook();
    ASSERT_EQ(*hook, &defaultAssertionHandler);
    *hook = recordingHandler;
    seen = {};

    // month 13 fails the check inside daysInMonth. The recording handler returns, so the call goes
    // on and yields 0.
    EXPECT_EQ(ZelTime::daysInMonth(2011, 13), 0); // the recording handler returns
    // A true condition never reaches the handler.
    ZelASSERT(1 + 1 == 2, "never");
    // a is 1, so this is the second failure. Its details are the ones left in seen.
    sites::pairOf(1, 2L);
    *hook = defaultAssertionHandler;

    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.expression, "a == 0");
    EXPECT_EQ(seen.message, "pair");
    EXPECT_EQ(seen.function, "{anonymous}::sites::pairOf"); // return type and parameters cut
    EXPECT_NE(seen.file.find("ZelCrashReportTest.cpp"), std::string::npos);
    EXPECT_GT(seen.line, 0);
    // The replaced handler writes no report.
    EXPECT_TRUE(reports().empty());
}

TEST_F(ZelCrashReportTest, FailedAssertionPrintsItsLineWritesAReportAndExitsWith3)
{
    // The default handler prints the line to stderr and exits with status 3. The expected message
    // is empty, which leaves ", " before the closing parenthesis.
    EXPECT_EXIT(ZelTime::daysInMonth(2011, 13), ::testing::ExitedWithCode(3),
        "(^|\n)ZelASSERT\\(1 <= month && month <= 12, \\) - Tavo::ZelTime::daysInMonth "
        "\\(ZelTime\\.cpp,[0-9]+\\)\n");
    const auto found = reports();
    ASSERT_EQ(found.size(), 1u);
    // In the file name, '<' and ':' each become '_', as in the character rules above.
    EXPECT_TRUE(std::regex_match(found[0].name,
        std::regex(executableName()
            + "\\.ZelASSERT\\(1 _= month && month _= 12, \\) - Tavo__ZelTime__daysInMonth "
              "\\(ZelTime\\.cpp,[0-9]+\\)"
              "\\.[0-9]{14}_0\\.dmz")))
        << found[0].name;
    // An assertion report has no frames: just the three header lines.
    ASSERT_EQ(found[0].lines.size(), 3u);
    EXPECT_EQ(found[0].lines[0], systemLine());
    EXPECT_EQ(found[0].lines[1], "Process:  " + executablePath());
    EXPECT_EQ(found[0].lines[2], "Call Stack:");
}

// Loading the library installs no signal handler, nor does a protected call: the program's
// start-up does, explicitly. Checked in a fresh process.
TEST(ZelFaultHandlers, AreInstalledOnlyByTheProgramsStartUp)
{
    // Runs in its own re-executed process where no fixture has called prepareFaultReporting.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A SIGSEGV action with SA_SIGINFO set is taken as the reporting handler being installed.
    auto ours = [] {
        struct sigaction action { };
        sigaction(SIGSEGV, nullptr, &action);
        return (action.sa_flags & SA_SIGINFO) != 0;
    };
    // _Exit leaves without running exit handlers. Status 0 only if neither loading nor invoke
    // installed the handler and start-up did.
    EXPECT_EXIT(
        {
            const bool atLoad = ours();
            Thrower().invoke(&Thrower::returns);
            const bool afterCall = ours();
            prepareFaultReporting();
            std::_Exit(!atLoad && !afterCall && ours() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- the core dump -----------------------------------------------------------------------

namespace sites {

// Where the dump test parks its threads: blocked in a read that never returns.
[[gnu::noinline]] void parkedInKnownFunction(int fd, std::atomic<int>& parked)
{
    // Counted before blocking, so the waiter knows every thread has reached this function.
    parked.fetch_add(1);
    char byte = 0;
    // The pipe's write end is never written, so read blocks for good. A signal that interrupts it
    // just restarts the wait.
    while (read(fd, &byte, 1) < 0 && errno == EINTR) { }
    asm volatile("" ::: "memory"); // keeps this frame on the stack
}

[[gnu::noinline]] void assertsInKnownFunction()
{
    // A false condition with the message "Dump".
    ZelASSERT(false, "Dump");
    asm volatile("" ::: "memory");
}

} // namespace sites

// Both the soft and the hard limit are set, so the child cannot raise them again. Writes past this
// size fail in that process.
void limitFileSize(rlim_t bytes)
{
    struct rlimit limit = {};
    limit.rlim_cur = bytes;
    limit.rlim_max = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// 16 MiB: the largest core the tests accept.
constexpr std::uintmax_t dumpBound = 16 * 1024 * 1024;

// The one ".dmp" beside its ".dmz", checked as far as the file alone tells: same name, an x86-64
// ELF core (bytes from the ELF header's own layout), owner-only, within the bound, nothing else
// left behind. Its path, or empty.
std::string checkedDump()
{
    const auto dumps = reports(".dmp");
    const auto texts = reports();
    EXPECT_EQ(dumps.size(), 1u);
    EXPECT_EQ(texts.size(), 1u);
    if (dumps.size() != 1 || texts.size() != 1)
        return {};
    const Report& dump = dumps[0];
    // The core shares the text report's name apart from the extension.
    EXPECT_EQ(fs::path(dump.name).stem(), fs::path(texts[0].name).stem());
    EXPECT_LE(dump.bytes.size(), dumpBound);
    // 64 bytes is the size of an ELF64 header. Anything shorter cannot be checked further.
    EXPECT_GE(dump.bytes.size(), 64u);
    if (dump.bytes.size() < 64)
        return {};
    // e_ident: magic, 64-bit, little-endian, version 1; e_type ET_CORE; e_machine x86-64.
    EXPECT_EQ(std::vector<u8>(dump.bytes.begin(), dump.bytes.begin() + 7),
        (std::vector<u8> {0x7F, 'E', 'L', 'F', 2, 1, 1}));
    EXPECT_EQ(std::vector<u8>(dump.bytes.begin() + 16, dump.bytes.begin() + 20),
        (std::vector<u8> {0x04, 0x00, 0x3E, 0x00}));
    const std::string path = (fs::path(crashReportFolder()) / dump.name).string();
    struct stat file;
    EXPECT_EQ(stat(path.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    // Exactly two entries, the ".dmz" and the ".dmp", so no temporary file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(crashReportFolder()), fs::directory_iterator()), 2);
    return path;
}

// One thread of gdb's "thread apply all bt": its number and frame lines.
struct DebuggerThread {
    int number = 0;
    std::vector<std::string> frames;

    // A plain substring search over the frame lines.
    bool mentions(const std::string& function) const
    {
        return std::any_of(frames.begin(), frames.end(),
            [&](const std::string& frame) { return frame.find(function) != std::string::npos; });
    }
    // A frame the debugger named by its function, not "?? ()".
    bool hasNamedFrame() const
    {
        return std::any_of(frames.begin(), frames.end(),
            [](const std::string& frame) { return frame.find("?? (") == std::string::npos; });
    }
};

struct DebuggerView {
    // Kept apart from ran so a missing debugger leads to a skip, not a failure.
    bool present = false; // gdb is installed
    bool ran = false; // and ended well
    std::string output;
    std::vector<DebuggerThread> threads; // as gdb lists them
    const DebuggerThread* thread(int number) const
    {
        for (const DebuggerThread& t : threads) {
            if (t.number == number)
                return &t;
        }
        return nullptr;
    }
};

// Runs gdb in batch mode on the core beside this executable, where gdb is installed.
DebuggerView readWithDebugger(const std::string& core)
{
    DebuggerView view;
    // The shell's "command -v" returns 0 only when gdb is on the PATH.
    view.present = std::system("command -v gdb >/dev/null 2>&1") == 0;
    if (!view.present)
        return view;
    // timeout bounds a hung gdb to 120 seconds. -nx skips init files, so their output cannot mix
    // in, and 2>&1 keeps gdb's errors for the failure message.
    const std::string command = "timeout 120 gdb -batch -nx -ex 'thread apply all bt' '" + executablePath()
        + "' '" + core + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return view;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        view.output.append(chunk, got);
    // pclose is non-zero when gdb fails or timeout stops it.
    view.ran = pclose(pipe) == 0;
    std::smatch match;
    std::size_t start = 0;
    while (start < view.output.size()) {
        std::size_t end = view.output.find('\n', start);
        if (end == std::string::npos)
            end = view.output.size();
        const std::string line = view.output.substr(start, end - start);
        start = end + 1;
        // A header like "Thread 2 (...):" opens a thread. Lines starting with '#' are its frames,
        // and any line before the first header is ignored.
        if (std::regex_match(line, match, std::regex("Thread ([0-9]+) \\(.*\\):")))
            view.threads.push_back({std::stoi(match[1].str()), {}});
        else if (!view.threads.empty() && line.rfind("#", 0) == 0)
            view.threads.back().frames.push_back(line);
    }
    return view;
}

// A fault in one thread of a process with a few more: the dump is a small core from which gdb
// reads every thread's stack, the faulting thread first, at the faulting function.
TEST_F(ZelCrashReportTest, FaultDumpIsACompactCoreOfEveryThreadsStack)
{
    // Sanitizer builds report that cores are unsupported.
    if (!detail::coreDumpSupported())
        GTEST_SKIP() << "no core dumps in a sanitizer build";
    constexpr int parkedThreads = 3;
    // The child parks three threads, then faults on a fourth. The main thread waits in join, so
    // five threads exist at the fault.
    EXPECT_EXIT(
        {
            setCrashDumpEnabled(true);
            int gate[2];
            if (pipe(gate) != 0)
                std::_Exit(1);
            std::atomic<int> parked {0};
            for (int i = 0; i < parkedThreads; ++i)
                std::thread([&] { sites::parkedInKnownFunction(gate[0], parked); }).detach();
            if (!test::waitUntil([&] { return parked.load() == parkedThreads; }, std::chrono::seconds(60)))
                std::_Exit(1);
            std::thread([] { faults::writeNull(); }).join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    const std::string core = checkedDump();
    ASSERT_FALSE(core.empty());
    const DebuggerView view = readWithDebugger(core);
    if (!view.present)
        GTEST_SKIP() << "gdb is not installed: the size and form were checked, not the threads";
    ASSERT_TRUE(view.ran) << view.output;
    EXPECT_NE(view.output.find("Program terminated with signal SIGSEGV"), std::string::npos) << view.output;
    // The main thread, the parked ones and the faulting one, each with a named frame.
    ASSERT_EQ(view.threads.size(), static_cast<std::size_t>(parkedThreads + 2)) << view.output;
    for (const DebuggerThread& t : view.threads)
        EXPECT_TRUE(t.hasNamedFrame()) << "thread " << t.number << "\n" << view.output;
    // The core lists the faulting thread first, which gdb numbers 1.
    const DebuggerThread* faulting = view.thread(1);
    ASSERT_NE(faulting, nullptr);
    ASSERT_FALSE(faulting->frames.empty());
    EXPECT_NE(faulting->frames[0].find("writeNull"), std::string::npos) << view.output;
    // Exactly the three parked threads show their blocking function.
    EXPECT_EQ(std::count_if(view.threads.begin(), view.threads.end(),
                  [](const DebuggerThread& t) { return t.mentions("parkedInKnownFunction"); }),
        parkedThreads)
        << view.output;
}

// An overflow stops with the stack pointer below the stack: the dump still holds the stack
// above it, and gdb finds the overflowing function.
TEST_F(ZelCrashReportTest, StackOverflowDumpHoldsTheOverflowingFrames)
{
    if (!detail::coreDumpSupported())
        GTEST_SKIP() << "no core dumps in a sanitizer build";
    // The dump comes from a protected call whose stack has overflowed.
    EXPECT_EXIT(
        {
            setCrashDumpEnabled(true);
            Faulter().invoke(&Faulter::overflowStack);
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    const std::string core = checkedDump();
    ASSERT_FALSE(core.empty());
    const DebuggerView view = readWithDebugger(core);
    if (!view.present)
        GTEST_SKIP() << "gdb is not installed: the size and form were checked, not the threads";
    ASSERT_TRUE(view.ran) << view.output;
    const DebuggerThread* faulting = view.thread(1);
    ASSERT_NE(faulting, nullptr);
    ASSERT_FALSE(faulting->frames.empty());
    EXPECT_NE(faulting->frames[0].find("overflowStack"), std::string::npos) << view.output;
}

// A failed assertion is a real fault: its report comes with the core, the asserting thread
// first, where it called.
TEST_F(ZelCrashReportTest, AssertionDumpShowsTheAssertingThread)
{
    if (!detail::coreDumpSupported())
        GTEST_SKIP() << "no core dumps in a sanitizer build";
    // An assertion exits with status 3 yet still writes its core.
    EXPECT_EXIT(
        {
            setCrashDumpEnabled(true);
            sites::assertsInKnownFunction();
        },
        ::testing::ExitedWithCode(3), "");

    const std::string core = checkedDump();
    ASSERT_FALSE(core.empty());
    const DebuggerView view = readWithDebugger(core);
    if (!view.present)
        GTEST_SKIP() << "gdb is not installed: the size and form were checked, not the threads";
    ASSERT_TRUE(view.ran) << view.output;
    const DebuggerThread* asserting = view.thread(1);
    ASSERT_NE(asserting, nullptr);
    EXPECT_TRUE(asserting->mentions("assertsInKnownFunction")) << view.output;
}

// A core that cannot be written whole leaves no ".dmp" and no work file behind.
TEST_F(ZelCrashReportTest, DumpCutShortLeavesNoFile)
{
    if (!detail::coreDumpSupported())
        GTEST_SKIP() << "no core dumps in a sanitizer build";
    // 32 KiB leaves room for the text report but not for a core.
    EXPECT_EXIT(
        {
            setCrashDumpEnabled(true);
            limitFileSize(32 * 1024); // room for the text report only
            faults::writeNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    EXPECT_TRUE(reports(".dmp").empty());
    EXPECT_EQ(reports().size(), 1u);
    // Only the text report remains in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(crashReportFolder()), fs::directory_iterator()), 1);
}

} // namespace
