// sim-recorder: a simulated recorder (and optionally a simulated name service) on 127.0.0.1 for
// trying a client by hand or from scripts. Prints the chosen ports, then serves until stdin
// closes or a termination signal arrives.
#include "SimRecorder/SimNameService.h"
#include "SimRecorder/SimRecorder.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

using namespace Tavo;
using namespace Tavo::Sim;

namespace {

// Set by onSignal and checked by the main loop, which wakes at least every 200 ms to look at it.
volatile std::sig_atomic_t gStop = 0;

void onSignal(int)
{
    gStop = 1;
}

void usage()
{
    // Written to stderr so that stdout carries only the port lines that scripts read.
    std::fputs(
        "usage: sim-recorder [options]\n"
        "  --port N              recorder port (default 0: the system chooses)\n"
        "  --type T --model M    announced type and model (default 20, 1)\n"
        "  --version TEXT        announced version text (default 0100)\n"
        "  --product CODE        catalog model code of the product info (default 50000)\n"
        "  --no-log-access       product info without log access\n"
        "  --hashed-login        product info asking for the hashed login\n"
        "  --hello FORM          20 | 25 | exchange | legacy10 | refuse9 | refuse25 | negative | silent\n"
        "  --speak-first         send the hello reply at once (client skips its hello)\n"
        "  --login FORM          accept | mode2 | 3002 | refuse | refuse3002\n"
        "  --user U --password P expected credentials (default: any)\n"
        "  --page-size N         records per log page (default 10)\n"
        "  --system-logs N       N generated system-log records, one a second from 2024-03-01\n"
        "                        (at most 2678400)\n"
        "  --event-logs N        N generated event-log records, likewise\n"
        "  --fault KIND[:N]      close | reset | stall | overcount | huge | garbage, from packet N\n"
        "                        (default 1) of every connection\n"
        "  --name-service NAME   also run a name service answering NAME with the recorder's port\n"
        "  --ignore-stdin        serve until a signal only (default: also until stdin closes)\n",
        stderr);
}

bool parseHello(const std::string& text, SimHelloReply& out)
{
    // Requires an exact match against the table. Unknown text returns false and leaves out
    // unchanged.
    static const std::pair<const char*, SimHelloReply> forms[]
        = {{"20", SimHelloReply::Current20}, {"25", SimHelloReply::Current25},
            {"exchange", SimHelloReply::VersionExchange}, {"legacy10", SimHelloReply::Legacy10},
            {"refuse9", SimHelloReply::Refuse9}, {"refuse25", SimHelloReply::Refuse25},
            {"negative", SimHelloReply::RefuseNegativeType}, {"silent", SimHelloReply::Silent}};
    for (const auto& [name, form] : forms) {
        if (text == name) {
            out = form;
            return true;
        }
    }
    return false;
}

bool parseLogin(const std::string& text, SimLoginReply& out)
{
    static const std::pair<const char*, SimLoginReply> forms[] = {{"accept", SimLoginReply::Accept},
        {"mode2", SimLoginReply::AcceptMode2}, {"3002", SimLoginReply::Accept3002},
        {"refuse", SimLoginReply::Refuse}, {"refuse3002", SimLoginReply::Refuse3002}};
    for (const auto& [name, form] : forms) {
        if (text == name) {
            out = form;
            return true;
        }
    }
    return false;
}

bool parseFault(const std::string& text, SimFault& out)
{
    static const std::pair<const char*, SimFaultKind> kinds[]
        = {{"close", SimFaultKind::Close}, {"reset", SimFaultKind::Reset}, {"stall", SimFaultKind::Stall},
            {"overcount", SimFaultKind::OvercountPage}, {"huge", SimFaultKind::HugeLength},
            {"garbage", SimFaultKind::Garbage}};
    // The kind is the text before the first colon; with no colon it is the whole text. Without a
    // colon, afterPacket keeps SimFault's default value.
    const std::string kind = text.substr(0, text.find(':'));
    for (const auto& [name, value] : kinds) {
        if (kind == name) {
            out.kind = value;
            // once = false applies the fault to every connection, not just the first.
            out.once = false;
            if (text.find(':') != std::string::npos)
                out.afterPacket
                    = static_cast<u32>(std::strtoul(text.c_str() + text.find(':') + 1, nullptr, 10));
            return true;
        }
    }
    return false;
}

// text as a whole decimal number in [min, max]; anything else ends the program with the usage
// text rather than an uncaught exception.
long long number(const std::string& text, long long min, long long max)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The check on end rejects trailing characters, and errno catches values outside the range of
    // long long. For example, "12x" or "70000" with a maximum of 0xFFFF prints the usage text and
    // exits with 2.
    if (text.empty() || *end != 0 || errno != 0 || value < min || value > max) {
        usage();
        std::exit(2);
    }
    return value;
}

// One second apart, the generated records stay distinct through March.
constexpr long long kMaxGeneratedLogs = 31LL * 86400;

// One record a second from 2024-03-01 00:00:00 (device time); distinct through March.
u32 secondTime(std::size_t i)
{
    // For example, i = 90061 gives day 2, hour 1, minute 1, second 1. Since counts are capped at
    // 31 × 86400, the last index, 2678399, falls on day 31, so the clamp to 31 is never reached.
    const int day = 1 + static_cast<int>(i / 86400);
    const int hour = static_cast<int>((i / 3600) % 24);
    const int minute = static_cast<int>((i / 60) % 60);
    const int second = static_cast<int>(i % 60);
    return packDeviceTime(2024, 3, std::min(day, 31), hour, minute, second);
}

} // namespace

int main(int argc, char** argv)
{
    SimRecorder recorder;
    SimIdentity identity;
    u16 port = 0;
    std::string serviceName;
    std::string user, password;
    bool watchStdin = true;
    // Options are applied in order, so a repeated option overrides the earlier one. The identity
    // and the credentials are handed to the recorder only after the loop.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the option's value by advancing i. If the value is missing, it prints the usage
        // text and exits with 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port") {
            port = static_cast<u16>(number(next(), 0, 0xFFFF));
        } else if (arg == "--type") {
            identity.type = static_cast<i32>(number(next(), INT32_MIN, INT32_MAX));
        } else if (arg == "--model") {
            identity.model = static_cast<i32>(number(next(), INT32_MIN, INT32_MAX));
        } else if (arg == "--version") {
            identity.version = next();
        } else if (arg == "--product") {
            identity.productModelCode = static_cast<u32>(number(next(), 0, UINT32_MAX));
        } else if (arg == "--no-log-access") {
            identity.logAccess = false;
        } else if (arg == "--hashed-login") {
            identity.hashedLogin = true;
        } else if (arg == "--hello") {
            SimHelloReply form;
            if (!parseHello(next(), form)) {
                usage();
                return 2;
            }
            recorder.setHelloReply(form);
        } else if (arg == "--speak-first") {
            recorder.setExpectHello(false);
        } else if (arg == "--login") {
            SimLoginReply form;
            if (!parseLogin(next(), form)) {
                usage();
                return 2;
            }
            recorder.setLoginReply(form);
        } else if (arg == "--user") {
            user = next();
        } else if (arg == "--password") {
            password = next();
        } else if (arg == "--page-size") {
            recorder.setPageSize(static_cast<u32>(number(next(), 0, UINT32_MAX)));
        } else if (arg == "--system-logs") {
            std::vector<SimSystemLogRecord> records(
                static_cast<std::size_t>(number(next(), 0, kMaxGeneratedLogs)));
            for (std::size_t k = 0; k < records.size(); ++k)
                records[k] = {secondTime(k), static_cast<u32>(k % 50), "system record " + std::to_string(k)};
            recorder.setSystemLog(std::move(records));
        } else if (arg == "--event-logs") {
            std::vector<SimEventLogRecord> records(
                static_cast<std::size_t>(number(next(), 0, kMaxGeneratedLogs)));
            for (std::size_t k = 0; k < records.size(); ++k)
                records[k] = {secondTime(k), static_cast<u8>(1 + k % 4), "event record " + std::to_string(k)};
            recorder.setEventLog(std::move(records));
        } else if (arg == "--fault") {
            SimFault fault;
            if (!parseFault(next(), fault)) {
                usage();
                return 2;
            }
            recorder.setFault(fault);
        } else if (arg == "--ignore-stdin") {
            watchStdin = false;
        } else if (arg == "--name-service") {
            serviceName = next();
        } else {
            usage();
            // --help reaches this branch as an unknown option but exits with 0; any other unknown
            // argument exits with 2.
            return arg == "--help" ? 0 : 2;
        }
    }
    recorder.setIdentity(identity);
    recorder.setCredentials(user, password);
    // Checked before listening, so an unknown product code fails with exit code 1 without ever
    // opening a port.
    if (identity.sendProductInfo && !simProductInfo(identity)) {
        std::fprintf(
            stderr, "sim-recorder: the catalog has no type-2 video server %u\n", identity.productModelCode);
        return 1;
    }
    if (!recorder.start(port)) {
        std::fprintf(stderr, "sim-recorder: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // With --port 0, this prints the port the system actually chose.
    std::printf("recorder port %u\n", recorder.port());

    SimNameService nameService;
    if (!serviceName.empty()) {
        SimNameEntry entry;
        // Both ports of the name entry point to the same recorder.
        entry.ports[0] = recorder.port(); // admin port
        entry.ports[1] = recorder.port(); // watch port
        nameService.setEntry(serviceName, entry);
        if (!nameService.start()) {
            std::fprintf(stderr, "sim-recorder: cannot start the name service\n");
            return 1;
        }
        std::printf("name-service port %u\n", nameService.port());
    }
    // Flushed so that a script reading through a pipe sees the ports before the serving loop
    // starts.
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Ignoring SIGPIPE stops a write to a closed client socket from ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    char sink[256];
    while (!gStop) {
        // An fd of -1 makes poll ignore the entry, so with --ignore-stdin poll only waits 200 ms.
        // A read that returns 0 (end of input) or an error ends the loop. Data that is read is
        // discarded.
        pollfd in {watchStdin ? STDIN_FILENO : -1, POLLIN, 0};
        if (::poll(&in, 1, 200) > 0 && ::read(STDIN_FILENO, sink, sizeof sink) <= 0)
            break;
    }
    // The name service is stopped even when it was never started.
    nameService.stop();
    recorder.stop();
    return 0;
}
