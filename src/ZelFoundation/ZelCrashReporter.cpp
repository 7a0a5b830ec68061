/*
 * Builds crash reports: a UTF-16 text report with the system, the process, the fault's module,
 * registers and instruction bytes, and a frame-pointer call stack, optionally followed by a core
 * from writeCoreDump. Every public entry point goes through CrashReporter::writeReport. It builds
 * a unique base path from the folder, the executable's name, the caller's name, local time and a
 * counter, formats the text into one fixed ReportText, writes "<base>.dmz", and for real faults
 * asks for "<base>.dmp". Shared settings live in one ReporterState, filled at static
 * initialization. The UTC offset is cached outside signals so that a handler can convert times by
 * arithmetic alone.
 */
#include "ZelFoundation/ZelCrashReporter.h"

#include "ZelFoundation/ZelCoreDumper.h"
#include "ZelFoundation/ZelString.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <unistd.h>

// A report made from a fault signal must not take a lock or allocate: everything below the
// public functions uses system calls, fixed buffers and hand-made number formatting only.

namespace Tavo {

namespace {

// put always keeps the last unit free, so at most 7999 units of text fit and formatReport's
// closing NUL always has a slot.
constexpr std::size_t textUnits = 8000; // the report text: 16,000 bytes
// Bounds both the frame-pointer walk from a fault and the frames printed for a thrown exception.
constexpr int maxFrames = 20;
constexpr unsigned accessViolation = 0xC0000005u;
// The byte budget of the report's file-name component; buildBaseName cuts the caller's name so
// that the name and its suffixes stay below it.
constexpr std::size_t nameMax = 255; // bytes of one file-name component

// The folder is empty when computeFolder finds no absolute home. makeFolder then fails on the
// empty length, so no report is written at all.
struct ReporterState {
    char folder[PATH_MAX];
    char executable[PATH_MAX];
    // Each report takes the next value for its "_<n>" suffix, so two reports dated the same second
    // get different names.
    std::atomic<int> counter {0};
    std::atomic<bool> dumpEnabled {true};
    // Seconds east of UTC, for the times a signal handler needs (localtime_r takes a lock).
    std::atomic<long> utcOffset {0};
    // Null means std::time; buildBaseName loads it once per report.
    std::atomic<std::time_t (*)()> clock {nullptr};
};

// Filled by startReporter through reporterStarted's initializer, before any public function uses
// it.
ReporterState state;

// ---- local time -------------------------------------------------------------------------

struct LocalFields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// localtime_r may take a lock, so this runs only at start-up and from buildBaseName outside
// signals. If localtime_r fails, the previous offset is kept.
void refreshUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    if (localtime_r(&now, &tm) != nullptr)
        state.utcOffset.store(tm.tm_gmtoff, std::memory_order_relaxed);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(long long z, int& year, int& month, int& day)
{
    // Worked case: z = 0 becomes 719468, era 4, doe 135080, yoe 369, doy 306, mp 10. That gives
    // day 1, month 1 and year 369 + 1600 + 1 = 1970.
    z += 719468;
    // For negative z, subtracting before the division makes it round down rather than toward zero,
    // so doe below stays non-negative.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 become January and February, and the next line
    // moves those months into the following year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

// Outside a signal, localtime_r applies the zone rules that hold at t. In a signal, or if
// localtime_r fails, the offset cached at the last refresh is added to every t.
LocalFields localFields(std::time_t t, bool inSignal)
{
    LocalFields f;
    if (!inSignal) {
        std::tm tm {};
        if (localtime_r(&t, &tm) != nullptr) {
            f = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
            return f;
        }
    }
    const long long local = static_cast<long long>(t) + state.utcOffset.load(std::memory_order_relaxed);
    // Division truncates toward zero. For local = -1 this gives days 0 and rest -1, which the
    // fix-up turns into days -1 and rest 86399, that is 23:59:59 of the day before.
    long long days = local / 86400;
    long long rest = local % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    civilFromDays(days, f.year, f.month, f.day);
    f.hour = static_cast<int>(rest / 3600);
    f.minute = static_cast<int>(rest / 60 % 60);
    f.second = static_cast<int>(rest % 60);
    return f;
}

// ---- text -------------------------------------------------------------------------------

// The report text in one fixed buffer; what does not fit is cut, the NUL always fits.
struct ReportText {
    char16_t units[textUnits];
    std::size_t length = 0;

    void put(char16_t unit)
    {
        // length stays at most 7999, so units[length] always has room for the terminating NUL.
        if (length + 1 < textUnits)
            units[length++] = unit;
    }
    void ascii(const char* text)
    {
        while (*text)
            put(static_cast<unsigned char>(*text++));
    }
    // UTF-8 (paths, the system name); a byte that starts no valid sequence becomes U+FFFD.
    void utf8(const char* text)
    {
        // The lead byte selects how many continuation bytes follow. Bytes 0x80 to 0xC1 and 0xF5
        // and above are invalid leads. Example: C3 A9 gives extra 1 and code (0x03 << 6) | 0x29 =
        // 0xE9.
        const auto* s = reinterpret_cast<const unsigned char*>(text);
        while (*s) {
            unsigned code = *s;
            int extra = code < 0x80           ? 0
                : code >= 0xF0 && code < 0xF5 ? 3
                : code >= 0xE0                ? 2
                : code >= 0xC2                ? 1
                                              : -1;
            // The chain above would give bytes from 0xF5 upward two continuation bytes; this marks
            // them invalid instead.
            if (code >= 0xF5)
                extra = -1;
            if (extra < 0) {
                put(0xFFFD);
                ++s;
                continue;
            }
            code &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
            int i = 1;
            for (; i <= extra; ++i) {
                if ((s[i] & 0xC0) != 0x80)
                    break;
                code = code << 6 | (s[i] & 0x3F);
            }
            // A continuation byte was missing. Only the lead byte is skipped, so the byte that
            // broke the sequence is read again as a new lead.
            if (i <= extra) {
                put(0xFFFD);
                ++s;
                continue;
            }
            s += extra + 1;
            if (code >= 0x10000) {
                // Example: U+1F600 less 0x10000 is 0xF600, giving the pair D83D and DE00.
                code -= 0x10000;
                put(static_cast<char16_t>(0xD800 + (code >> 10)));
                put(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            } else {
                put(static_cast<char16_t>(code));
            }
        }
    }
    // Digits are gathered least significant first, then zero-padded to width. width is a minimum
    // and never cuts: hex(0xAB, 8) writes "000000AB".
    void hex(unsigned long long value, int width)
    {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        for (int i = n; i < width; ++i)
            put(u'0');
        while (n > 0)
            put(static_cast<char16_t>(digits[--n]));
    }
    void decimal(long long value, int width = 0)
    {
        // Negating in unsigned arithmetic keeps the most negative value from overflowing.
        unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        if (value < 0)
            put(u'-');
        char digits[20];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        // The padding counts digits only; the sign comes before it.
        for (int i = n; i < width; ++i)
            put(u'0');
        while (n > 0)
            put(static_cast<char16_t>(digits[--n]));
    }
};

// Appends to a fixed narrow buffer; false once it would overflow.
struct PathText {
    // After the first failed add, ok stays false and every later add does nothing. After any
    // successful add the buffer ends in a NUL.
    char* out;
    std::size_t capacity;
    std::size_t length = 0;
    bool ok = true;

    bool add(const char* text, std::size_t count)
    {
        // There must be room for count bytes plus the NUL.
        if (!ok || length + count + 1 > capacity)
            return ok = false;
        std::memcpy(out + length, text, count);
        length += count;
        out[length] = '\0';
        return true;
    }
    bool add(const char* text) { return add(text, std::strlen(text)); }
    // Formats into a local buffer first, so the number is added whole or not at all.
    bool decimal(unsigned long long value, int width = 0)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        char text[24];
        int k = 0;
        for (int i = n; i < width; ++i)
            text[k++] = '0';
        while (n > 0)
            text[k++] = digits[--n];
        return add(text, static_cast<std::size_t>(k));
    }
};

// ---- memory and modules -----------------------------------------------------------------

// Reads another part of our own memory without faulting: the kernel answers EFAULT instead.
bool readMemory(unsigned long long address, void* out, std::size_t size)
{
    // The read targets our own pid. A short or failed read, such as one from an unmapped page,
    // returns false instead of faulting.
    struct iovec local = {out, size};
    struct iovec remote = {reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

struct Mapping {
    bool executable = false;
    // The start of the first line of the run of consecutive lines with this path, not necessarily
    // the start of the mapping that holds the address.
    unsigned long long base = 0; // start of the file's first mapping
    char path[PATH_MAX] = {}; // empty for anonymous memory
};

// Looks address up in /proc/self/maps.
bool findMapping(unsigned long long address, Mapping& result)
{
    // The maps file is read in 4096-byte chunks, and lines are assembled across chunk ends. Each
    // call opens the file again, once for every frame looked up.
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char chunk[4096];
    char line[PATH_MAX + 128];
    std::size_t lineLength = 0;
    char runPath[PATH_MAX] = {};
    unsigned long long runStart = 0;
    bool found = false;
    bool more = true;
    while (more && !found) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        more = got > 0;
        const std::size_t count = got > 0 ? static_cast<std::size_t>(got) : 0;
        for (std::size_t i = 0; i <= count && !found; ++i) {
            // The extra pass at i == count ends a last line that has no newline, once read reports
            // the end of the file.
            const bool endOfLine = i == count ? !more && lineLength > 0 : chunk[i] == '\n';
            if (!endOfLine) {
                // Characters beyond the line buffer are dropped; the truncated line is still
                // parsed.
                if (i < count && lineLength + 1 < sizeof line)
                    line[lineLength++] = chunk[i];
                continue;
            }
            line[lineLength] = '\0';
            lineLength = 0;
            // start-end perms offset dev inode   path
            const char* p = line;
            const unsigned long long start = detail::parseHex(p);
            if (*p++ != '-')
                continue;
            const unsigned long long end = detail::parseHex(p);
            if (*p++ != ' ')
                continue;
            // The perms field reads like "r-xp"; its third character tells whether the mapping is
            // executable.
            const bool exec = p[0] && p[1] && p[2] == 'x';
            int field = 0; // perms, offset, device, inode, then the path
            // Skips perms, offset, device and inode, leaving p at the path or at the end of the
            // line.
            while (*p && field < 4) {
                while (*p && *p != ' ')
                    ++p;
                while (*p == ' ')
                    ++p;
                ++field;
            }
            // Only absolute paths count. Names such as "[stack]" become empty, like anonymous
            // memory.
            const char* path = *p == '/' ? p : "";
            // Every anonymous line starts its own run. Example: one file mapped at 1000-2000 and
            // 2000-5000 gives base 1000 for address 3000.
            if (std::strcmp(path, runPath) != 0 || path[0] == '\0') {
                // runPath starts zeroed and strncpy writes at most its size minus one, so its last
                // byte stays NUL.
                std::strncpy(runPath, path, sizeof runPath - 1);
                runStart = start;
            }
            // The first mapping containing the address wins, and found ends both loops.
            if (start <= address && address < end) {
                result.executable = exec;
                result.base = runStart;
                std::strncpy(result.path, path, sizeof result.path - 1);
                result.path[sizeof result.path - 1] = '\0';
                found = true;
            }
        }
    }
    close(fd);
    return found;
}

// ---- the reporter -----------------------------------------------------------------------

// Where a thrown exception was made.
struct ThrowSite {
    // The caller's return addresses, innermost first; they are only read during the call.
    void* const* frames = nullptr;
    int count = 0;
};

// Groups the report steps as static members; no instance is ever made.
class CrashReporter {
public:
    static bool writeReport(
        const ZelFaultContext* context, const ThrowSite* thrown, const ZelString& name, bool coreDump);

private:
    static void formatReport(const ZelFaultContext* context, const ThrowSite* thrown, ReportText& text);
    static void formatFrame(
        unsigned long long address, bool first, unsigned long long& previousBase, ReportText& text);
    static void formatSystemVersion(ReportText& text);
    static void formatException(const ZelFaultContext& context, ReportText& text);
    static void formatRegisters(const ucontext_t& uc, ReportText& text);
    static void formatCallStack(const ZelFaultContext& context, ReportText& text);
    static bool buildBaseName(const ZelString& name, bool inSignal, PathText& base);
};

// Example: release "6.1.12-foo" yields 6, 1 and 12; "5.15" yields 5, 15 and 0. If uname fails, the
// line reads "Unknown:  0.0.0".
void CrashReporter::formatSystemVersion(ReportText& text)
{
    struct utsname system;
    int numbers[3] = {0, 0, 0};
    if (uname(&system) == 0) {
        text.utf8(system.sysname);
        const char* p = system.release;
        for (int i = 0; i < 3; ++i) {
            while (*p >= '0' && *p <= '9')
                numbers[i] = numbers[i] * 10 + (*p++ - '0');
            // Parsing stops once the digits are not followed by a dot.
            if (*p != '.')
                break;
            ++p;
        }
    } else {
        text.ascii("Unknown");
    }
    text.ascii(":  ");
    text.decimal(numbers[0]);
    text.put(u'.');
    text.decimal(numbers[1]);
    text.put(u'.');
    text.decimal(numbers[2]);
    text.ascii(", SP 0.0, Product Type 0");
}

void CrashReporter::formatException(const ZelFaultContext& context, ReportText& text)
{
    // Called only when the fault context carries a ucontext; formatReport checks this.
    const mcontext_t& registers = context.context->uc_mcontext;
    const auto address = static_cast<unsigned long long>(registers.gregs[REG_RIP]);

    Mapping module;
    // The module and its file date are shown when the faulting instruction lies in a file mapping;
    // otherwise only the raw address is shown.
    if (findMapping(address, module) && module.path[0] != '\0') {
        text.ascii("\r\nModule:  ");
        text.utf8(module.path);
        struct stat info;
        if (stat(module.path, &info) == 0) {
            // Passes inSignal true even outside a handler, so only the cached offset is used and
            // no lock is taken. The date is printed as MM/DD/YYYY.
            const LocalFields modified = localFields(info.st_mtime, true);
            text.ascii("\r\nDate Modified:  ");
            text.decimal(modified.month, 2);
            text.put(u'/');
            text.decimal(modified.day, 2);
            text.put(u'/');
            text.decimal(modified.year);
        }
    } else {
        text.ascii("\r\nException Addr:  ");
        text.hex(address, 16);
    }

    // A bad memory access is reported as the access violation it is; other faults by number.
    const bool badAccess = context.signal == SIGSEGV || context.signal == SIGBUS;
    // Other signals print their number as the code, for example SIGFPE as 00000008.
    const unsigned code = badAccess ? accessViolation : static_cast<unsigned>(context.signal);
    text.ascii("\r\nException Code:  ");
    text.hex(code, 8);
    if (code == accessViolation) {
        // Bit 1 of the page-fault error code: the access was a write.
        const bool write = (registers.gregs[REG_ERR] & 2) != 0;
        text.ascii(write ? "\r\nWrite Address:  " : "\r\nRead Address:  ");
        // si_addr is the data address the access touched; zero is printed when no siginfo was
        // passed.
        text.hex(reinterpret_cast<std::uintptr_t>(context.info ? context.info->si_addr : nullptr), 16);
    }

    // The readable ones of the 16 bytes at the fault.
    text.ascii("\r\nInstruction: ");
    // Reading one byte at a time stops at the first unreadable byte, such as at the end of a
    // mapping, and keeps the bytes before it.
    for (unsigned i = 0; i < 16; ++i) {
        unsigned char byte = 0;
        if (!readMemory(address + i, &byte, 1))
            break;
        text.put(u' ');
        text.hex(byte, 2);
    }

    formatRegisters(*context.context, text);
}

void CrashReporter::formatRegisters(const ucontext_t& uc, ReportText& text)
{
    // Prints four lines of four general registers in a fixed order, then RIP and the flags.
    const greg_t* r = uc.uc_mcontext.gregs;
    struct Line {
        const char* names[4];
        int registers[4];
    };
    static const Line lines[] = {
        {{"RAX", "RBX", "RCX", "RDX"}, {REG_RAX, REG_RBX, REG_RCX, REG_RDX}},
        {{"RSI", "RDI", "RSP", "RBP"}, {REG_RSI, REG_RDI, REG_RSP, REG_RBP}},
        {{"R8", "R9", "R10", "R11"}, {REG_R8, REG_R9, REG_R10, REG_R11}},
        {{"R12", "R13", "R14", "R15"}, {REG_R12, REG_R13, REG_R14, REG_R15}},
    };
    text.ascii("\r\nRegisters:");
    for (const Line& line : lines) {
        text.ascii("\r\n");
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                text.ascii("  ");
            text.ascii(line.names[i]);
            text.ascii(": ");
            text.hex(static_cast<unsigned long long>(r[line.registers[i]]), 16);
        }
    }
    text.ascii("\r\nRIP: ");
    text.hex(static_cast<unsigned long long>(r[REG_RIP]), 16);
    text.ascii("  EFlags: ");
    // Only the low 32 bits of the flags are printed.
    text.hex(static_cast<unsigned long long>(r[REG_EFL]) & 0xFFFFFFFFu, 8);
}

// A frame-pointer walk from the fault. Stack words are left out: on x86-64 arguments travel
// in registers, and raw stack words may hold secrets.
void CrashReporter::formatCallStack(const ZelFaultContext& context, ReportText& text)
{
    // Frame 0 is the faulting instruction itself. Each record at the frame pointer holds the saved
    // frame pointer, then the return address.
    const greg_t* r = context.context->uc_mcontext.gregs;
    auto returnAddress = static_cast<unsigned long long>(r[REG_RIP]);
    auto framePointer = static_cast<unsigned long long>(r[REG_RBP]);
    unsigned long long previousBase = ~0ULL;
    for (int frame = 0; frame < maxFrames; ++frame) {
        Mapping module;
        // A return address outside any executable mapping ends the walk before it is printed.
        if (!findMapping(returnAddress, module) || !module.executable)
            break;
        formatFrame(returnAddress, frame == 0, previousBase, text);
        unsigned long long record[2];
        // A zero frame pointer or an unreadable record ends the walk after the current frame has
        // been printed.
        if (framePointer == 0 || !readMemory(framePointer, record, sizeof record))
            break;
        returnAddress = record[1];
        // A frame chain runs towards higher addresses; anything else ends it.
        framePointer = record[0] > framePointer ? record[0] : 0;
    }
}

// One frame: its module's base and path when the module changes, then the offset in it.
void CrashReporter::formatFrame(
    unsigned long long address, bool first, unsigned long long& previousBase, ReportText& text)
{
    // previousBase starts at all ones, so the first frame always prints its module line. Later
    // frames in the same run print only their offset.
    Mapping module;
    if (findMapping(address, module) && module.path[0] != '\0') {
        if (module.base != previousBase) {
            text.ascii("\r\n");
            text.hex(module.base, 16);
            text.ascii("  ");
            text.utf8(module.path);
            previousBase = module.base;
        }
        text.ascii("\r\n  +");
        // The offset is taken from the run base that findMapping reports.
        text.hex(address - module.base, 8);
        if (first)
            text.ascii("  Exception Offset");
    } else {
        text.ascii("\r\n");
        text.hex(address, 16);
    }
}

// The report has the system line, then the process, then exception details when there is a fault
// context, then the call stack. Reports for a watchdog or an assertion carry no context or thrown
// frames, so their call stack is empty.
void CrashReporter::formatReport(const ZelFaultContext* context, const ThrowSite* thrown, ReportText& text)
{
    formatSystemVersion(text);
    text.ascii("\r\nProcess:  ");
    text.utf8(state.executable);
    if (context != nullptr && context->context != nullptr)
        formatException(*context, text);
    text.ascii("\r\nCall Stack:");
    if (context != nullptr && context->context != nullptr)
        formatCallStack(*context, text);
    if (thrown != nullptr) {
        // The stack where the exception was made, its first frame the throw site.
        unsigned long long previousBase = ~0ULL;
        for (int i = 0; i < thrown->count && i < maxFrames; ++i)
            formatFrame(reinterpret_cast<std::uintptr_t>(thrown->frames[i]), i == 0, previousBase, text);
    }
    // put keeps length at 7999 or less, so this index is always inside the buffer.
    text.units[text.length] = u'\0';
}

// "<executable>.<name>.<YYYYMMDDhhmmss>_<n>" inside the report folder, the name cut so that
// the file name (with ".<pid>" of the core dumper's work file) stays a valid component.
bool CrashReporter::buildBaseName(const ZelString& name, bool inSignal, PathText& base)
{
    // The local time's own fields: a packed time ends with 2033.
    if (!inSignal)
        refreshUtcOffset();
    // Both the clock and the counter are taken before any path is built. A report that fails later
    // still uses up its counter value.
    std::time_t (*const clock)() = state.clock.load();
    const LocalFields now = localFields(clock != nullptr ? clock() : std::time(nullptr), inSignal);
    const int counter = state.counter.fetch_add(1);

    // The executable's last path component. It is empty when readlink failed at start-up.
    const char* slash = std::strrchr(state.executable, '/');
    const char* executable = slash ? slash + 1 : state.executable;
    if (!base.add(state.folder) || !base.add("/"))
        return false;
    // Marks where the file-name component begins, so the nameMax budget counts only that
    // component.
    const std::size_t componentStart = base.length;
    // Failures here are not checked; they stick in base.ok, which is returned at the end.
    base.add(executable);
    base.add(".");

    // The suffix is a dot, fourteen digits of local time, an underscore and the counter: 17 bytes
    // for counter 0.
    char suffix[48];
    PathText tail {suffix, sizeof suffix};
    tail.add(".");
    tail.decimal(static_cast<unsigned>(now.year), 4);
    tail.decimal(static_cast<unsigned>(now.month), 2);
    tail.decimal(static_cast<unsigned>(now.day), 2);
    tail.decimal(static_cast<unsigned>(now.hour), 2);
    tail.decimal(static_cast<unsigned>(now.minute), 2);
    tail.decimal(static_cast<unsigned>(now.second), 2);
    tail.add("_");
    tail.decimal(static_cast<unsigned>(counter));

    // With a 17-byte tail, 25 bytes are reserved.
    const std::size_t reserved = tail.length + 8; // ".dmz", or ".<pid>" of the dumper's work file
    const std::size_t used = base.length - componentStart;
    // Example: executable "app" makes used 4 ("app."). With 25 reserved, the name may take 255 - 4
    // - 25 = 226 bytes. When used plus reserved reaches nameMax, the name is dropped entirely.
    const std::size_t budget = used + reserved < nameMax ? nameMax - used - reserved : 0;
    std::size_t written = 0;
    const std::u16string& units = name.text();
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Standard UTF-8, as every file name: a surrogate pair is one four-byte sequence, a
        // lone surrogate U+FFFD.
        unsigned code = units[i];
        if (code >= 0xD800 && code <= 0xDFFF) {
            // Example: D83D followed by DE00 combines to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
                ++i;
            } else {
                code = 0xFFFD;
            }
        }
        // Characters barred from file names on common systems, and NUL, which would end the C
        // string early, become '_'.
        switch (code) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
        case u'\0':
            code = u'_';
            break;
        default:
            break;
        }
        char bytes[4];
        std::size_t count;
        // Encodes the code point into one to four UTF-8 bytes.
        if (code < 0x80) {
            bytes[0] = static_cast<char>(code);
            count = 1;
        } else if (code < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | code >> 6);
            bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
            count = 2;
        } else if (code < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | code >> 12);
            bytes[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | code >> 18);
            bytes[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
            count = 4;
        }
        // A character that would overrun the budget ends the copy, so a multi-byte sequence is
        // never split.
        if (written + count > budget)
            break;
        base.add(bytes, count);
        written += count;
    }
    // The time and counter suffix is added even after a cut name, so names stay unique.
    base.add(suffix, tail.length);
    return base.ok && tail.ok;
}

// mkdir -p with owner-only folders: a core holds the threads' stacks, where secrets may be.
bool makeFolder(const char* folder)
{
    // Each prefix ending at a slash, and the whole path, is made with mode 0700. EEXIST counts as
    // success, so existing folders keep their mode. Starting at index 1 skips the root slash.
    char path[PATH_MAX];
    const std::size_t length = std::strlen(folder);
    if (length == 0 || length >= sizeof path)
        return false;
    std::memcpy(path, folder, length + 1);
    for (std::size_t i = 1; i <= length; ++i) {
        if (path[i] != '/' && path[i] != '\0')
            continue;
        const char kept = path[i];
        path[i] = '\0';
        if (mkdir(path, S_IRWXU) != 0 && errno != EEXIST)
            return false;
        path[i] = kept;
    }
    return true;
}

bool CrashReporter::writeReport(
    const ZelFaultContext* context, const ThrowSite* thrown, const ZelString& name, bool coreDump)
{
    // errno is restored on return, so a report made from a signal handler leaves the interrupted
    // code's errno as it was.
    const int savedErrno = errno;
    // A fault context is taken to mean the call comes from a signal handler; assertion and
    // exception reports have none.
    const bool inSignal = context != nullptr;
    char baseBuffer[PATH_MAX];
    PathText base {baseBuffer, sizeof baseBuffer};
    bool written = false;
    // The folder is made only after the name is built. If either fails, no file is written and
    // false is returned.
    if (buildBaseName(name, inSignal, base) && makeFolder(state.folder)) {
        ReportText text;
        formatReport(context, thrown, text);

        char path[PATH_MAX];
        PathText dmz {path, sizeof path};
        if (dmz.add(baseBuffer) && dmz.add(".dmz")) {
            const int fd
                = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
            if (fd >= 0) {
                // UTF-16LE (the host's order) with the terminating NUL.
                written = detail::writeAll(fd, text.units, (text.length + 1) * sizeof(char16_t));
                close(fd);
            }
        }
        // A core holds the threads' stacks, secrets maybe among them: real faults only.
        if (coreDump && state.dumpEnabled.load()) {
            // The path buffer is reused for ".dmp". baseBuffer is passed as the dumper's work
            // prefix, which is why buildBaseName reserves room for ".<pid>".
            PathText dmp {path, sizeof path};
            if (dmp.add(baseBuffer) && dmp.add(".dmp"))
                detail::writeCoreDump(baseBuffer, path, context);
        }
    }
    errno = savedErrno;
    return written;
}

// ---- start-up -----------------------------------------------------------------------------

void computeFolder()
{
    // XDG_STATE_HOME is used when absolute, else HOME when absolute, else the home folder from the
    // password database, with "/.local/state" added. Relative values are ignored.
    std::string folder;
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (stateHome != nullptr && stateHome[0] == '/') {
        folder = stateHome;
    } else {
        std::string homeFolder = home != nullptr && home[0] == '/' ? home : "";
        if (homeFolder.empty()) {
            struct passwd entry;
            struct passwd* found = nullptr;
            char buffer[4096];
            // The entry must fit the 4096-byte buffer; if it does not, the lookup fails and the
            // folder stays empty.
            if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr
                && found->pw_dir != nullptr && found->pw_dir[0] == '/')
                homeFolder = found->pw_dir;
        }
        if (!homeFolder.empty())
            folder = homeFolder + "/.local/state";
    }
    // Trailing slashes are trimmed, but a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty())
        folder += "/kestrom";
    // Too long a folder: no reports rather than reports somewhere else.
    if (folder.size() >= sizeof state.folder)
        folder.clear();
    // Copies the terminating NUL as well; the size check above leaves room for it.
    std::memcpy(state.folder, folder.c_str(), folder.size() + 1);
}

void startReporter()
{
    computeFolder();
    // readlink adds no NUL, and on failure returns -1, which leaves the name empty.
    const ssize_t length = readlink("/proc/self/exe", state.executable, sizeof state.executable - 1);
    state.executable[length > 0 ? length : 0] = '\0';
    refreshUtcOffset();
}

// Runs startReporter while this file's statics are initialized.
const bool reporterStarted = (startReporter(), true);

} // namespace

bool writeCrashReport(const void* context, const ZelString& name)
{
    (void)reporterStarted;
    // Only a fault context asks for a core, so a null context, as from a watchdog, writes text
    // alone.
    return CrashReporter::writeReport(
        static_cast<const ZelFaultContext*>(context), nullptr, name, context != nullptr);
}

bool writeAssertionReport(const ZelString& name)
{
    (void)reporterStarted;
    // Without a fault context, the dumper puts the calling thread first, at the point where it
    // called.
    return CrashReporter::writeReport(nullptr, nullptr, name, true);
}

bool writeExceptionReport(void* const* frames, int count, const ZelString& name)
{
    (void)reporterStarted;
    const ThrowSite site {frames, count};
    // site refers to the caller's frames only for the length of the call.
    return CrashReporter::writeReport(nullptr, &site, name, false);
}

void setCrashReportClock(std::time_t (*clock)())
{
    state.clock.store(clock);
}

void setCrashDumpEnabled(bool enabled)
{
    state.dumpEnabled.store(enabled);
}

bool crashDumpEnabled()
{
    return state.dumpEnabled.load();
}

void reloadCrashReportFolder()
{
    computeFolder();
}

const char* crashReportFolder()
{
    return state.folder;
}

namespace detail {

// Only lowercase digits are accepted. Example: "7f3a-..." returns 0x7f3a and leaves p at '-'. An
// empty run returns 0 without moving p.
unsigned long long parseHex(const char*& p)
{
    unsigned long long value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value << 4 | static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value << 4 | static_cast<unsigned>(c - 'a' + 10);
        else
            return value;
    }
}

// Partial writes continue where they stopped, and EINTR retries. Any other error returns false,
// possibly after part of the data was written.
bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = write(fd, bytes, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace detail

} // namespace Tavo
