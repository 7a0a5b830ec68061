/*
 * In a forked child, builds a compact x86-64 ELF core of the parent process and renames it into
 * place when it is complete. ElfCoreWriter::run fixes the order: trace and stop every thread, put
 * the dumping thread first with the fault's registers, parse the maps, copy auxv, and choose
 * memory pieces. Stacks share one budget; the vDSO, the dynamic section, the linker's lists and
 * the first page of each ELF file share another. The pieces are then merged, and the header, notes
 * and memory are written before the threads are detached. All working storage is one Arena that
 * writeElfCore maps, and the writer's counters index into its arrays. Memory comes from the
 * stopped parent once any thread's registers were read by ptrace, else from the child's own copy.
 */
#include "ZelFoundation/ZelElfCoreWriter.h"

#include "ZelFoundation/ZelCrashReporter.h"

#include <algorithm>
#include <asm/prctl.h>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <new>
#include <signal.h>
#include <sys/mman.h>
#include <sys/procfs.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__)

namespace Tavo::detail {

namespace {

using u64 = std::uint64_t;

// The Arena's table sizes. Threads, mappings or pieces beyond them are left out without any error.
constexpr int kMaxThreads = 512;
constexpr int kMaxMappings = 8192;
constexpr std::size_t kPathPool = 512 * 1024; // mapped file names, and their NT_FILE copies
constexpr int kMaxPieces = 16384;
constexpr std::size_t kMaxAuxv = 8192;
constexpr std::size_t kIoChunk = 64 * 1024;
// Stacks run from the stack pointer less the red zone upwards, at most this much per thread and
// for all threads together: the innermost frames are the ones a debugger needs first.
constexpr u64 kStackPerThread = 1024 * 1024;
constexpr u64 kStacksTotal = 8 * 1024 * 1024;
// Everything else taken from memory: ELF headers, the vDSO, the executable's dynamic section
// and the dynamic linker's list of loaded objects.
constexpr u64 kOtherTotal = 4 * 1024 * 1024;
// Caps the vDSO copy and the dynamic section alike.
constexpr u64 kMaxPieceOfObject = 64 * 1024; // a vDSO, a dynamic section
constexpr std::size_t kNameMax = 1024; // a loaded object's name
constexpr int kMaxObjects = 4096; // link_map entries followed, over every namespace
// The x86-64 ABI lets a function use 128 bytes below the stack pointer without moving it, so the
// stack copy starts that far below.
constexpr u64 kRedZone = 128;
constexpr u64 kStackGap = 1024 * 1024; // the kernel's guard gap below the main thread's stack
constexpr u64 kPage = 4096;
// One deadline per waitForStops pass, shared by every thread in that pass.
constexpr long kStopWaitMs = 2000;

// The dynamic linker's structures as a debugger reads them (<link.h>, LP64): the public head of
// a link_map, and r_debug with the namespace link of its extended form.
constexpr u64 kLinkMapSize = 40;
constexpr u64 kLinkMapName = 8;
constexpr u64 kLinkMapNext = 24;
constexpr u64 kRDebugSize = 40;
constexpr u64 kRDebugExtendedSize = 48;
// r_map sits at offset 8. r_next, at 40, is read only when r_version is 2 or more.
constexpr u64 kRDebugMap = 8;
constexpr u64 kRDebugNext = 40;

// A 12-byte note header plus the owner "CORE" and its NUL, padded to 8 bytes.
constexpr std::size_t kNoteHead = sizeof(Elf64_Nhdr) + 8; // the owner "CORE" padded
// The worst case the bounds allow: every piece's program header, the process notes, a full file
// list, and a status and FP note for every thread.
constexpr std::size_t kHeaderMax = sizeof(Elf64_Ehdr) + (kMaxPieces + 1) * sizeof(Elf64_Phdr) + kNoteHead
    + sizeof(elf_prpsinfo) + kNoteHead + sizeof(siginfo_t) + kNoteHead + kMaxAuxv + kNoteHead + 16
    + kMaxMappings * 24 + kPathPool
    + kMaxThreads * (2 * kNoteHead + sizeof(elf_prstatus) + sizeof(user_fpregs_struct))
    + 2 * kPage; // note padding, and the alignment of the memory that follows
// A report's dump stays within this whatever the process holds.
static_assert(kHeaderMax + kStacksTotal + kOtherTotal <= 16 * 1024 * 1024);
// The size sum above relies on these layouts.
static_assert(sizeof(elf_prstatus) == 336 && sizeof(elf_prpsinfo) == 136);
static_assert(sizeof(user_fpregs_struct) == 512 && sizeof(siginfo_t) == 128);

// seized means the thread is traced and must be detached. stopped means waitpid saw it stop. The
// valid flags tell whether regs and fp hold real values.
struct Thread {
    pid_t tid;
    bool seized;
    bool stopped;
    bool regsValid;
    bool fpValid;
    int resumeSignal; // a signal its stop held back, handed back at the detach
    user_regs_struct regs;
    user_fpregs_struct fp;
};

// path is an offset into the pool. pathLength is also 0 for a file whose name no longer fit in the
// pool, so such a mapping counts as anonymous.
struct Mapping {
    u64 start;
    u64 end;
    u64 offset;
    unsigned flags; // PF_R, PF_W, PF_X
    unsigned path; // offset in the pool
    unsigned pathLength; // 0: anonymous memory
    bool mainStack; // "[stack]"
};

// A half-open address range copied into the core, with its PF_ permission bits.
struct Piece {
    u64 start;
    u64 end;
    unsigned flags;
};

// The child's working memory, mapped for it alone.
struct Arena {
    Thread threads[kMaxThreads];
    Mapping maps[kMaxMappings];
    char pool[kPathPool];
    Piece pieces[kMaxPieces];
    unsigned char auxv[kMaxAuxv];
    char line[PATH_MAX + 256];
    char text[kNameMax];
    unsigned char io[kIoChunk];
    unsigned char header[kHeaderMax];
};

// A monotonic clock, so changes to the wall clock cannot stretch or cut a wait.
long nowMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void pause1ms()
{
    struct timespec delay = {0, 1000 * 1000};
    nanosleep(&delay, nullptr);
}

// "/proc/<pid>/<leaf>" without the C library's formatting.
void procPath(char* out, pid_t pid, const char* leaf)
{
    char digits[16];
    int n = 0;
    unsigned long value = static_cast<unsigned long>(pid);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    std::memcpy(out, "/proc/", 6);
    out += 6;
    while (n > 0)
        *out++ = digits[--n];
    *out++ = '/';
    std::strcpy(out, leaf);
}

// Reads a whole small file; its length, or -1.
ssize_t readSmallFile(const char* path, void* out, std::size_t capacity)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::size_t used = 0;
    while (used < capacity) {
        const ssize_t got = read(fd, static_cast<char*>(out) + used, capacity - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    close(fd);
    return static_cast<ssize_t>(used);
}

// Copies the signal context's general registers into ptrace's layout. orig_rax all ones marks that
// no system call is in progress. fs_base and the other segment fields keep whatever the caller
// set.
void registersFromContext(const mcontext_t& context, user_regs_struct& regs)
{
    const greg_t* g = context.gregs;
    auto value = [g](int index) { return static_cast<unsigned long long>(g[index]); };
    regs.r15 = value(REG_R15);
    regs.r14 = value(REG_R14);
    regs.r13 = value(REG_R13);
    regs.r12 = value(REG_R12);
    regs.rbp = value(REG_RBP);
    regs.rbx = value(REG_RBX);
    regs.r11 = value(REG_R11);
    regs.r10 = value(REG_R10);
    regs.r9 = value(REG_R9);
    regs.r8 = value(REG_R8);
    regs.rax = value(REG_RAX);
    regs.rcx = value(REG_RCX);
    regs.rdx = value(REG_RDX);
    regs.rsi = value(REG_RSI);
    regs.rdi = value(REG_RDI);
    regs.orig_rax = ~0ULL;
    regs.rip = value(REG_RIP);
    regs.eflags = value(REG_EFL);
    regs.rsp = value(REG_RSP);
    const unsigned long long segments = value(REG_CSGSFS);
    // cs comes from the low 16 bits of the packed segment word, with a fixed value when those bits
    // are zero.
    regs.cs = (segments & 0xFFFF) != 0 ? segments & 0xFFFF : 0x33; // the user code and stack segments
    // A segment value read earlier by ptrace is kept; only a zero gets the fixed value.
    if (regs.ss == 0)
        regs.ss = 0x2B;
}

class ElfCoreWriter {
public:
    ElfCoreWriter(const CoreRequest& request, Arena& arena)
        : _request(request)
        , _a(arena)
        , _self(getpid())
    {
    }

    // The order matters. Threads must be stopped before the maps and memory are read so that their
    // stacks hold still. The dumping thread must be placed before stacks are chosen, and all
    // pieces must be known before the header is built. Threads are detached only after writing.
    // Returns 0 only after the rename succeeds.
    int run()
    {
        stopThreads();
        placeDumpingThread();
        readMappings();
        readAuxv();
        collectStacks();
        collectObjects();
        collectElfHeaders();
        mergePieces();
        const bool written = writeFile();
        detachThreads();
        if (!written)
            return 1;
        return rename(_request.workPath, _request.finalPath) == 0 ? 0 : 1;
    }

private:
    // ---- threads ----------------------------------------------------------------------------

    bool known(pid_t tid) const
    {
        for (int i = 0; i < _threadCount; ++i) {
            if (_a.threads[i].tid == tid)
                return true;
        }
        return false;
    }

    // Stops every thread of the process (new ones too, until no more appear) and reads its
    // registers: a forked child shares no thread with its parent, so it traces them as a debugger
    // does, and their stacks hold still while it copies them. A thread that cannot be traced is
    // left out; the dumping thread is added in any case.
    void stopThreads()
    {
        char path[64];
        procPath(path, _request.pid, "task");
        // Up to eight passes re-read the task list to catch threads created during the dump. A
        // pass that seizes no new thread ends the loop.
        for (int pass = 0; pass < 8; ++pass) {
            const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                break;
            bool added = false;
            for (;;) {
                // Raw linux_dirent64 records: the record length sits at offset 16 and the name at
                // 19.
                const long got = syscall(SYS_getdents64, fd, _a.io, sizeof _a.io);
                if (got <= 0)
                    break;
                for (long at = 0; at < got;) {
                    const unsigned char* entry = _a.io + at;
                    unsigned short length;
                    std::memcpy(&length, entry + 16, sizeof length);
                    const char* name = reinterpret_cast<const char*>(entry + 19);
                    at += length;
                    // Skips "." and "..", whose names do not start with a digit.
                    if (name[0] < '0' || name[0] > '9')
                        continue;
                    pid_t tid = 0;
                    for (const char* p = name; *p >= '0' && *p <= '9'; ++p)
                        tid = tid * 10 + (*p - '0');
                    // A thread already listed is not seized twice; once the table is full, further
                    // threads are left out.
                    if (known(tid) || _threadCount == kMaxThreads)
                        continue;
                    Thread& t = _a.threads[_threadCount++];
                    t = Thread {};
                    t.tid = tid;
                    t.seized = seize(tid);
                    // Only seized threads count, so threads that cannot be traced do not keep the
                    // passes going.
                    added |= t.seized;
                }
            }
            close(fd);
            waitForStops();
            if (!added)
                break;
        }
        for (int i = 0; i < _threadCount; ++i) {
            Thread& t = _a.threads[i];
            if (!t.stopped)
                continue;
            // Registers are read only from threads that really stopped. One success sets _remote,
            // which switches memory reads to the parent.
            t.regsValid = ptrace(PTRACE_GETREGS, t.tid, nullptr, &t.regs) == 0;
            t.fpValid = ptrace(PTRACE_GETFPREGS, t.tid, nullptr, &t.fp) == 0;
            _remote |= t.regsValid;
        }
    }

    // SEIZE attaches without stopping, and INTERRUPT then asks for a stop. If the interrupt fails,
    // the thread is detached so that it is not left traced.
    static bool seize(pid_t tid)
    {
        if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0)
            return false;
        if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
            ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
            return false;
        }
        return true;
    }

    void waitForStops()
    {
        const long deadline = nowMs() + kStopWaitMs;
        for (int i = 0; i < _threadCount; ++i) {
            Thread& t = _a.threads[i];
            while (t.seized && !t.stopped) {
                int status = 0;
                // WNOHANG polls instead of blocking past the deadline. __WALL is needed because
                // the traced threads are not ordinary children.
                const pid_t done = waitpid(t.tid, &status, __WALL | WNOHANG);
                if (done == t.tid && WIFSTOPPED(status)) {
                    t.stopped = true;
                    // A stop for a signal, not for our interrupt: the signal goes on at the detach.
                    if (status >> 16 == 0)
                        t.resumeSignal = WSTOPSIG(status);
                } else if (done == t.tid || (done < 0 && errno != EINTR)) {
                    t.seized = false; // it ended
                } else if (nowMs() > deadline) {
                    // Threads after this one are not waited for in this pass. They stay seized but
                    // unstopped, get no registers, and are still detached at the end.
                    return; // a thread that does not stop keeps no registers
                } else if (done == 0) {
                    pause1ms();
                }
            }
        }
    }

    void detachThreads()
    {
        for (int i = 0; i < _threadCount; ++i) {
            const Thread& t = _a.threads[i];
            if (t.seized)
                ptrace(PTRACE_DETACH, t.tid, nullptr,
                    reinterpret_cast<void*>(static_cast<long>(t.resumeSignal)));
        }
    }

    // The dumping thread leads the core. At a fault it shows the faulting instruction (the
    // signal's context), not the handler that writes this; without ptrace it still has the
    // registers it took for itself before the fork.
    void placeDumpingThread()
    {
        // Finds the dumping thread's slot. If it was not traced, a slot is appended, or the last
        // one is reused when the table is full.
        int index = 0;
        while (index < _threadCount && _a.threads[index].tid != _request.tid)
            ++index;
        if (index == _threadCount) {
            if (_threadCount == kMaxThreads)
                index = _threadCount - 1;
            else
                ++_threadCount;
            _a.threads[index] = Thread {};
            _a.threads[index].tid = _request.tid;
        }
        Thread& t = _a.threads[index];
        const mcontext_t* context = nullptr;
        // The fault signal's context comes first. The context the request saved before the fork is
        // used only when ptrace gave no registers.
        if (_request.fault != nullptr && _request.fault->context != nullptr)
            context = &_request.fault->context->uc_mcontext;
        else if (!t.regsValid)
            context = &_request.own.uc_mcontext;
        if (context != nullptr) {
            if (!t.regsValid) {
                unsigned long base = 0;
                // The fork copies the calling thread's FS base into this child, so the child's own
                // value stands for the dumping thread.
                syscall(SYS_arch_prctl, ARCH_GET_FS, &base); // this child's is the dumping thread's
                t.regs.fs_base = base;
            }
            registersFromContext(*context, t.regs);
            t.regsValid = true;
            // The FP state is read from where the context's fpregs pointer points, in this child's
            // copy of memory.
            t.fpValid = context->fpregs != nullptr
                && readOwn(reinterpret_cast<u64>(context->fpregs), &t.fp, sizeof t.fp);
        }
        // Shifting the earlier slots up one keeps the other threads in their order behind the
        // dumping thread.
        if (index != 0) {
            const Thread first = t;
            for (int i = index; i > 0; --i)
                _a.threads[i] = _a.threads[i - 1];
            _a.threads[0] = first;
        }
    }

    // ---- memory ---------------------------------------------------------------------------

    static bool readFrom(pid_t pid, u64 address, void* out, std::size_t size)
    {
        struct iovec local = {out, size};
        struct iovec remote = {reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), size};
        return process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
    }

    bool readOwn(u64 address, void* out, std::size_t size) const
    {
        return readFrom(_self, address, out, size);
    }

    // The stopped process where it could be stopped, else this child's copy of it.
    bool readMemory(u64 address, void* out, std::size_t size) const
    {
        // The parent's memory is tried first; a failed read falls back to this child's copy from
        // the fork.
        return (_remote && readFrom(_request.pid, address, out, size)) || readOwn(address, out, size);
    }

    bool readWord(u64 address, u64& value) const { return readMemory(address, &value, sizeof value); }

    // A NUL-terminated text of at most kNameMax bytes, page by page; its length, or -1.
    long readText(u64 address, char* out) const
    {
        std::size_t used = 0;
        while (used < kNameMax) {
            const u64 at = address + used;
            // Reads at most to the next page boundary, so text that ends just before an unmapped
            // page is still found.
            const std::size_t count = std::min<std::size_t>(kNameMax - used, kPage - at % kPage);
            if (!readMemory(at, out + used, count))
                return -1;
            for (std::size_t i = used; i < used + count; ++i) {
                if (out[i] == '\0')
                    return static_cast<long>(i);
            }
            used += count;
        }
        // No NUL within kNameMax bytes gives -1.
        return -1;
    }

    void readMappings()
    {
        char path[64];
        // Reads the parent's maps when it is traced, otherwise the child's own, which the fork
        // copied.
        procPath(path, _remote ? _request.pid : _self, "maps");
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        std::size_t lineLength = 0;
        for (;;) {
            const ssize_t got = ::read(fd, _a.io, sizeof _a.io);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            for (ssize_t i = 0; i < got; ++i) {
                const char c = static_cast<char>(_a.io[i]);
                if (c != '\n') {
                    // Overlong lines are truncated, and the truncated line is still parsed.
                    if (lineLength + 1 < sizeof _a.line)
                        _a.line[lineLength++] = c;
                    continue;
                }
                _a.line[lineLength] = '\0';
                lineLength = 0;
                addMapping(_a.line);
            }
        }
        close(fd);
    }

    // "start-end perms offset device inode   path"
    void addMapping(const char* line)
    {
        // Mappings are stored in the kernel's order, by ascending start, which mappingFrom's
        // binary search relies on.
        if (_mapCount == kMaxMappings)
            return;
        const char* p = line;
        Mapping m {};
        m.start = parseHex(p);
        if (*p++ != '-')
            return;
        m.end = parseHex(p);
        // The perms field is four characters and a space, so at least five characters must follow.
        if (*p++ != ' ' || std::strlen(p) < 5)
            return;
        m.flags = (p[0] == 'r' ? PF_R : 0) | (p[1] == 'w' ? PF_W : 0) | (p[2] == 'x' ? PF_X : 0);
        p += 5;
        m.offset = parseHex(p);
        for (int field = 0; field < 2; ++field) { // device, inode
            while (*p == ' ')
                ++p;
            while (*p && *p != ' ')
                ++p;
        }
        while (*p == ' ')
            ++p;
        m.mainStack = std::strcmp(p, "[stack]") == 0;
        // Only absolute paths are stored. Consecutive lines of the same file share one pool entry.
        // When the pool is full, the mapping stays nameless.
        if (*p == '/') {
            const std::size_t length = std::strlen(p);
            const Mapping* previous = _mapCount > 0 ? &_a.maps[_mapCount - 1] : nullptr;
            if (previous != nullptr && previous->pathLength == length
                && std::memcmp(_a.pool + previous->path, p, length) == 0) {
                m.path = previous->path;
                m.pathLength = previous->pathLength;
            } else if (_poolUsed + length + 1 <= sizeof _a.pool) {
                std::memcpy(_a.pool + _poolUsed, p, length + 1);
                m.path = static_cast<unsigned>(_poolUsed);
                m.pathLength = static_cast<unsigned>(length);
                _poolUsed += length + 1;
            }
        }
        _a.maps[_mapCount++] = m;
    }

    // The first mapping that ends above address, or null.
    const Mapping* mappingFrom(u64 address) const
    {
        // A lower-bound search on the end addresses. Example: maps [1000,2000) and [3000,4000)
        // give the second for 2500, which mappingAt then rejects because its start is above 2500.
        int low = 0;
        int high = _mapCount;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (_a.maps[middle].end <= address)
                low = middle + 1;
            else
                high = middle;
        }
        return low < _mapCount ? &_a.maps[low] : nullptr;
    }

    const Mapping* mappingAt(u64 address) const
    {
        const Mapping* m = mappingFrom(address);
        return m != nullptr && m->start <= address ? m : nullptr;
    }

    void readAuxv()
    {
        // A forked child carries its parent's auxiliary vector.
        const ssize_t got = readSmallFile("/proc/self/auxv", _a.auxv, sizeof _a.auxv);
        // Rounded down to whole 16-byte (type, value) entries.
        _auxvSize = got > 0 ? static_cast<std::size_t>(got) & ~std::size_t {15} : 0;
    }

    u64 auxvValue(u64 type) const
    {
        // Stops at AT_NULL; a missing type gives 0.
        for (std::size_t at = 0; at + 16 <= _auxvSize; at += 16) {
            u64 entry[2];
            std::memcpy(entry, _a.auxv + at, sizeof entry);
            if (entry[0] == type)
                return entry[1];
            if (entry[0] == AT_NULL)
                break;
        }
        return 0;
    }

    // ---- what goes into the core ------------------------------------------------------------

    void addPiece(u64 start, u64 end, unsigned flags, u64& budget)
    {
        // Clips the range to the remaining budget. Example: with 4096 bytes left, [0x1000,0x3000)
        // becomes [0x1000,0x2000). Once the budget or the piece table is exhausted, nothing more
        // is added.
        if (end > start && end - start > budget)
            end = start + budget;
        if (end <= start || _pieceCount == kMaxPieces)
            return;
        budget -= end - start;
        _a.pieces[_pieceCount++] = Piece {start, end, flags};
    }

    void addObjectPiece(u64 start, u64 size, u64& budget)
    {
        const Mapping* m = mappingAt(start);
        if (m == nullptr || (m->flags & PF_R) == 0)
            return;
        // Cut at the end of the containing mapping; a range running into the next mapping is not
        // followed there.
        addPiece(start, std::min(start + size, m->end), m->flags, budget);
    }

    void collectStacks()
    {
        int withRegisters = 0;
        for (int i = 0; i < _threadCount; ++i)
            withRegisters += _a.threads[i].regsValid ? 1 : 0;
        // Example: with 10 threads the share is 838860 bytes, and the cap is rounded down to 204
        // pages (835584). With 4 threads the per-thread limit of 1 MiB applies.
        const u64 share = withRegisters > 0 ? kStacksTotal / static_cast<u64>(withRegisters) : kStacksTotal;
        const u64 cap = std::min(kStackPerThread, share) & ~(kPage - 1);
        u64 budget = kStacksTotal;
        for (int i = 0; i < _threadCount; ++i) {
            const Thread& t = _a.threads[i];
            if (!t.regsValid)
                continue;
            const u64 sp = t.regs.rsp;
            u64 low = sp >= kRedZone ? sp - kRedZone : 0;
            const Mapping* m = mappingFrom(sp);
            if (m == nullptr)
                continue;
            // The stack pointer lies below the mapping found, which is accepted only for the main
            // stack and only within the kernel's gap.
            if (m->start > sp) {
                // An overflow of the main thread stops in the gap the kernel keeps below its stack.
                if (!m->mainStack || m->start - sp > kStackGap)
                    continue;
            } else if ((m->flags & PF_R) == 0) {
                // Another thread's stops in the guard page below its stack.
                const Mapping* above = m + 1;
                // The unreadable guard must be followed directly by the stack mapping; the copy
                // then starts at that stack's start.
                if (above == _a.maps + _mapCount || above->start != m->end)
                    continue;
                m = above;
            }
            if ((m->flags & PF_R) == 0)
                continue;
            // The copy runs upward from the stack pointer, less the red zone, for at most cap
            // bytes, never below the mapping.
            low = std::max(low, m->start);
            addPiece(low, std::min(m->end, low + cap), m->flags, budget);
        }
    }

    // What a debugger needs to find the loaded objects: the vDSO, the executable's dynamic
    // section with the rendezvous its DT_DEBUG entry names, and the linker's list of objects.
    void collectObjects()
    {
        u64 budget = kOtherTotal;
        // The vDSO is found through the auxiliary vector, since it has no file a debugger could
        // open.
        if (const u64 vdso = auxvValue(AT_SYSINFO_EHDR); vdso != 0) {
            if (const Mapping* m = mappingAt(vdso); m != nullptr)
                addObjectPiece(m->start, std::min(m->end - m->start, kMaxPieceOfObject), budget);
        }

        const u64 phdr = auxvValue(AT_PHDR);
        const u64 phnum = auxvValue(AT_PHNUM);
        Elf64_Phdr headers[64];
        // Up to 64 program headers are read; more, or an unreadable table, skips the executable's
        // dynamic data.
        if (phdr == 0 || phnum == 0 || phnum > 64 || !readMemory(phdr, headers, phnum * sizeof(Elf64_Phdr)))
            return;
        u64 bias = 0;
        u64 dynamic = 0;
        u64 dynamicSize = 0;
        bool biasKnown = false;
        for (u64 i = 0; i < phnum; ++i) {
            if (headers[i].p_type == PT_PHDR) {
                // The load bias is the runtime address of the program headers less their link-time
                // address. Example: headers at 0x555555554040 with p_vaddr 0x40 give a bias of
                // 0x555555554000.
                bias = phdr - headers[i].p_vaddr;
                biasKnown = true;
            } else if (headers[i].p_type == PT_DYNAMIC) {
                dynamic = headers[i].p_vaddr;
                dynamicSize = std::min<u64>(headers[i].p_memsz, kMaxPieceOfObject);
            }
        }
        if (!biasKnown || dynamicSize == 0)
            return;
        dynamic += bias;
        addObjectPiece(dynamic, dynamicSize, budget);
        u64 rendezvous = 0;
        for (u64 at = 0; at + sizeof(Elf64_Dyn) <= dynamicSize; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            if (!readMemory(dynamic + at, &entry, sizeof entry) || entry.d_tag == DT_NULL)
                break;
            // The dynamic linker fills DT_DEBUG at run time with its r_debug address. The last
            // such entry wins.
            if (entry.d_tag == DT_DEBUG)
                rendezvous = entry.d_un.d_ptr;
        }

        // Every namespace's list; objects in the same list or across lists count towards one bound.
        int objects = 0;
        // At most 256 namespace lists are followed, and one object count bounds them all together.
        for (int space = 0; rendezvous != 0 && space < 256 && objects < kMaxObjects; ++space) {
            int version = 0;
            if (!readMemory(rendezvous, &version, sizeof version))
                return;
            addObjectPiece(rendezvous, version >= 2 ? kRDebugExtendedSize : kRDebugSize, budget);
            u64 entry = 0;
            // If the read fails, entry stays 0 and this namespace's list is skipped.
            readWord(rendezvous + kRDebugMap, entry);
            for (; entry != 0 && objects < kMaxObjects; ++objects) {
                addObjectPiece(entry, kLinkMapSize, budget);
                u64 name = 0;
                if (readWord(entry + kLinkMapName, name) && name != 0) {
                    const long length = readText(name, _a.text);
                    if (length >= 0)
                        addObjectPiece(name, static_cast<u64>(length) + 1, budget);
                }
                // An unreadable next link ends this list, but the namespace link is still
                // followed.
                if (!readWord(entry + kLinkMapNext, entry))
                    break;
            }
            u64 next = 0;
            if (version < 2 || !readWord(rendezvous + kRDebugNext, next))
                break;
            rendezvous = next;
        }
        // The budget left over goes to collectElfHeaders, so both share kOtherTotal.
        _otherBudget = budget;
    }

    // The first page of every mapped ELF file: its identity (build id) and program headers.
    void collectElfHeaders()
    {
        u64 budget = _otherBudget;
        for (int i = 0; i < _mapCount; ++i) {
            const Mapping& m = _a.maps[i];
            // Only a file's mapping at offset 0 can start with its ELF header.
            if (m.offset != 0 || m.pathLength == 0 || (m.flags & PF_R) == 0)
                continue;
            unsigned char magic[SELFMAG];
            if (!readMemory(m.start, magic, sizeof magic) || std::memcmp(magic, ELFMAG, SELFMAG) != 0)
                continue;
            addPiece(m.start, std::min(m.end, m.start + kPage), m.flags, budget);
        }
    }

    void mergePieces()
    {
        // Sorts by start, then merges overlapping or touching pieces and ORs their flags. Example:
        // [0x1000,0x2000) and [0x2000,0x3000) become [0x1000,0x3000).
        std::sort(_a.pieces, _a.pieces + _pieceCount,
            [](const Piece& a, const Piece& b) { return a.start < b.start; });
        int kept = 0;
        for (int i = 0; i < _pieceCount; ++i) {
            const Piece& p = _a.pieces[i];
            if (kept > 0 && p.start <= _a.pieces[kept - 1].end) {
                Piece& last = _a.pieces[kept - 1];
                last.end = std::max(last.end, p.end);
                last.flags |= p.flags;
            } else {
                _a.pieces[kept++] = p;
            }
        }
        _pieceCount = kept;
    }

    // ---- the file ---------------------------------------------------------------------------

    void put(const void* data, std::size_t size)
    {
        if (_headerSize + size > sizeof _a.header)
            return; // cannot happen: the buffer holds the largest header the bounds allow
        std::memcpy(_a.header + _headerSize, data, size);
        _headerSize += size;
    }

    void align(std::size_t to)
    {
        // Example: a size of 13 aligned to 4 gets 3 bytes of zero padding.
        const std::size_t padding = (to - _headerSize % to) % to;
        if (_headerSize + padding <= sizeof _a.header) {
            std::memset(_a.header + _headerSize, 0, padding);
            _headerSize += padding;
        }
    }

    void note(unsigned type, const void* desc, std::size_t size)
    {
        // namesz is 5, for "CORE" and its NUL; the owner is padded to 8 bytes as note alignment
        // requires.
        const Elf64_Nhdr head = {5, static_cast<Elf64_Word>(size), type};
        put(&head, sizeof head);
        put("CORE\0\0\0", 8);
        put(desc, size);
        align(4);
    }

    // Every thread carries the process's signal, as a debugger expects of a core.
    void statusNote(const Thread& t)
    {
        // Without a fault, the signal fields stay zero.
        elf_prstatus status {};
        if (_request.fault != nullptr) {
            status.pr_cursig = static_cast<short>(_request.fault->signal);
            status.pr_info.si_signo = _request.fault->signal;
            if (_request.fault->info != nullptr) {
                status.pr_info.si_code = _request.fault->info->si_code;
                status.pr_info.si_errno = _request.fault->info->si_errno;
            }
        }
        status.pr_pid = t.tid;
        status.pr_ppid = _request.parent;
        status.pr_pgrp = getpgrp();
        status.pr_sid = getsid(0);
        std::memcpy(&status.pr_reg, &t.regs, sizeof t.regs);
        status.pr_fpvalid = t.fpValid ? 1 : 0;
        note(NT_PRSTATUS, &status, sizeof status);
    }

    void processNote()
    {
        elf_prpsinfo info {};
        info.pr_sname = 'R';
        info.pr_uid = getuid();
        info.pr_gid = getgid();
        info.pr_pid = _request.pid;
        info.pr_ppid = _request.parent;
        info.pr_pgrp = getpgrp();
        info.pr_sid = getsid(0);
        char path[64];
        procPath(path, _request.pid, "comm");
        // comm ends in a newline, which is replaced. The last byte of pr_fname is never read into,
        // so it stays 0.
        const ssize_t name = readSmallFile(path, info.pr_fname, sizeof info.pr_fname - 1);
        for (ssize_t i = 0; i < name; ++i) {
            if (info.pr_fname[i] == '\n')
                info.pr_fname[i] = '\0';
        }
        // The command line, as far as it fits, its arguments parted by blanks.
        procPath(path, _request.pid, "cmdline");
        const ssize_t args = readSmallFile(path, info.pr_psargs, sizeof info.pr_psargs - 1);
        // The bound keeps the NUL after the last argument.
        for (ssize_t i = 0; i + 1 < args; ++i) {
            if (info.pr_psargs[i] == '\0')
                info.pr_psargs[i] = ' ';
        }
        note(NT_PRPSINFO, &info, sizeof info);
    }

    // NT_FILE: count, page size, then start, end and page offset of each file mapping, then
    // their names.
    void filesNote()
    {
        // Three passes use the same test and name bound, so the count, the entries and the names
        // agree. Example: "/a" and "/bin/x" give count 2 and 10 name bytes, so size = 16 + 48 + 10
        // = 74.
        u64 count = 0;
        std::size_t names = 0;
        for (int i = 0; i < _mapCount; ++i) {
            const Mapping& m = _a.maps[i];
            if (fileWorthNaming(m) && names + m.pathLength + 1 <= kPathPool) {
                ++count;
                names += m.pathLength + 1;
            }
        }
        const std::size_t size = 16 + count * 24 + names;
        const Elf64_Nhdr head = {5, static_cast<Elf64_Word>(size), NT_FILE};
        put(&head, sizeof head);
        put("CORE\0\0\0", 8);
        const u64 prefix[2] = {count, kPage};
        put(prefix, sizeof prefix);
        u64 listed = 0;
        names = 0;
        for (int i = 0; i < _mapCount && listed < count; ++i) {
            const Mapping& m = _a.maps[i];
            if (fileWorthNaming(m) && names + m.pathLength + 1 <= kPathPool) {
                // The file offset is given in pages, matching the page size written in the prefix.
                const u64 entry[3] = {m.start, m.end, m.offset / kPage};
                put(entry, sizeof entry);
                ++listed;
                names += m.pathLength + 1;
            }
        }
        listed = 0;
        names = 0;
        for (int i = 0; i < _mapCount && listed < count; ++i) {
            const Mapping& m = _a.maps[i];
            if (fileWorthNaming(m) && names + m.pathLength + 1 <= kPathPool) {
                put(_a.pool + m.path, m.pathLength + 1);
                ++listed;
                names += m.pathLength + 1;
            }
        }
        align(4);
    }

    // Files a debugger can open again: not devices, not files since deleted.
    bool fileWorthNaming(const Mapping& m) const
    {
        // Mappings of devices, and of files the kernel marks " (deleted)", are left out of the
        // list.
        static constexpr char deleted[] = " (deleted)";
        const char* path = _a.pool + m.path;
        if (m.pathLength == 0 || std::strncmp(path, "/dev/", 5) == 0)
            return false;
        const std::size_t tail = sizeof deleted - 1;
        return !(m.pathLength >= tail && std::memcmp(path + m.pathLength - tail, deleted, tail) == 0);
    }

    void buildHeader()
    {
        // Room is reserved for the ELF header, one PT_NOTE and one PT_LOAD per piece; the notes
        // follow directly after.
        _headerSize = sizeof(Elf64_Ehdr) + static_cast<std::size_t>(_pieceCount + 1) * sizeof(Elf64_Phdr);
        const std::size_t notesStart = _headerSize;
        int threads = 0;
        for (int i = 0; i < _threadCount; ++i) {
            const Thread& t = _a.threads[i];
            if (!t.regsValid)
                continue;
            statusNote(t);
            // The process-wide notes come after the first thread's status, the dumping thread when
            // it has registers. Threads without registers get no notes at all.
            if (threads++ == 0) {
                processNote();
                if (_request.fault != nullptr && _request.fault->info != nullptr)
                    note(NT_SIGINFO, _request.fault->info, sizeof(siginfo_t));
                if (_auxvSize > 0)
                    note(NT_AUXV, _a.auxv, _auxvSize);
                filesNote();
            }
            if (t.fpValid)
                note(NT_FPREGSET, &t.fp, sizeof t.fp);
        }
        const std::size_t notesSize = _headerSize - notesStart;
        // The memory contents start on a page boundary, and each piece's file offset follows the
        // previous piece without gaps.
        align(kPage);

        Elf64_Ehdr elf {};
        std::memcpy(elf.e_ident, ELFMAG, SELFMAG);
        elf.e_ident[EI_CLASS] = ELFCLASS64;
        elf.e_ident[EI_DATA] = ELFDATA2LSB;
        elf.e_ident[EI_VERSION] = EV_CURRENT;
        elf.e_ident[EI_OSABI] = ELFOSABI_NONE;
        elf.e_type = ET_CORE;
        elf.e_machine = EM_X86_64;
        elf.e_version = EV_CURRENT;
        elf.e_phoff = sizeof(Elf64_Ehdr);
        elf.e_ehsize = sizeof(Elf64_Ehdr);
        elf.e_phentsize = sizeof(Elf64_Phdr);
        elf.e_phnum = static_cast<Elf64_Half>(_pieceCount + 1);
        std::memcpy(_a.header, &elf, sizeof elf);

        Elf64_Phdr notes {};
        notes.p_type = PT_NOTE;
        notes.p_offset = notesStart;
        notes.p_filesz = notesSize;
        notes.p_align = 4;
        std::memcpy(_a.header + sizeof elf, &notes, sizeof notes);
        u64 offset = _headerSize;
        for (int i = 0; i < _pieceCount; ++i) {
            const Piece& p = _a.pieces[i];
            Elf64_Phdr load {};
            load.p_type = PT_LOAD;
            load.p_flags = p.flags;
            load.p_offset = offset;
            load.p_vaddr = p.start;
            load.p_filesz = p.end - p.start;
            load.p_memsz = p.end - p.start;
            // File offsets are not congruent with addresses modulo a page, so an alignment of 1 is
            // declared.
            load.p_align = 1;
            std::memcpy(_a.header + sizeof elf + (1 + i) * sizeof(Elf64_Phdr), &load, sizeof load);
            offset += load.p_filesz;
        }
    }

    // Memory that vanished since it was listed is written as zeros, so offsets stay right.
    bool writePiece(int fd, const Piece& p)
    {
        // Copies in 64 KiB chunks. If a chunk fails, it is retried page by page, and only the
        // pages that cannot be read are zeroed.
        for (u64 at = p.start; at < p.end;) {
            const std::size_t count = static_cast<std::size_t>(std::min<u64>(p.end - at, sizeof _a.io));
            if (!readMemory(at, _a.io, count)) {
                for (std::size_t done = 0; done < count;) {
                    const std::size_t part = std::min<std::size_t>(count - done, kPage - (at + done) % kPage);
                    if (!readMemory(at + done, _a.io + done, part))
                        std::memset(_a.io + done, 0, part);
                    done += part;
                }
            }
            if (!writeAll(fd, _a.io, count))
                return false;
            at += count;
        }
        return true;
    }

    bool writeFile()
    {
        buildHeader();
        const int fd = open(
            _request.workPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return false;
        // fchmod sets 0600 even on a file that already existed, whose mode O_CREAT leaves
        // untouched.
        bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, _a.header, _headerSize);
        for (int i = 0; ok && i < _pieceCount; ++i)
            ok = writePiece(fd, _a.pieces[i]);
        // An error from close also fails the write and removes the work file.
        ok = close(fd) == 0 && ok;
        if (!ok)
            unlink(_request.workPath);
        return ok;
    }

    const CoreRequest& _request;
    Arena& _a;
    const pid_t _self;
    bool _remote = false; // memory comes from the stopped process, not from this child's copy
    int _threadCount = 0;
    int _mapCount = 0;
    int _pieceCount = 0;
    std::size_t _poolUsed = 0;
    std::size_t _auxvSize = 0;
    std::size_t _headerSize = 0;
    u64 _otherBudget = kOtherTotal;
};

} // namespace

// Runs in the forked child, sets up its signals and limits, maps the Arena and hands both to the
// writer. It returns 0 on success and 1 otherwise.
int writeElfCore(const CoreRequest& request)
{
    // A fault in here must end this child, not run the parent's crash handlers again, and leave
    // no core of its own; a file size limit fails the write instead of killing.
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action { };
        action.sa_handler = SIG_DFL;
        sigaction(fault, &action, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    void* memory = mmap(
        nullptr, sizeof(Arena), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return 1;
    // The anonymous mapping starts zeroed. The Arena is never destroyed or unmapped here.
    Arena* arena = new (memory) Arena;
    return ElfCoreWriter(request, *arena).run();
}

} // namespace Tavo::detail

#else

namespace Tavo::detail {

// Other architectures always report failure.
int writeElfCore(const CoreRequest&)
{
    return 1;
}

} // namespace Tavo::detail

#endif
