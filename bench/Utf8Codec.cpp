// UTF-8 -> ZelString -> UTF-8 on a few megabytes of mixed text, against the C library's iconv
// doing UTF-8 -> UTF-16LE -> UTF-8 on the same text in the same run. The "vs_iconv" counter of
// the ZelString run is its time per round trip divided by iconv's.
#include "ZelFoundation/ZelString.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <iconv.h>
#include <stdexcept>
#include <string>

using namespace Tavo;

namespace {

const std::string& mixedText()
{
    // Built once by appending whole rounds of the four pieces until the text reaches 4 MiB. It
    // ends slightly over, on a piece boundary, with every sequence complete.
    static const std::string text = [] {
        // ASCII, two-byte, three-byte and four-byte sequences in a realistic mix.
        const std::string pieces[] = {
            "Camera 12 on recorder 3: motion detected at the north gate. ",
            "Kamera \xC3\xBC"
            "ber T\xC3\xBCr, Stra\xC3\x9F"
            "e, caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu. ",
            "\xE7\x9B\xA3\xE8\xA6\x96\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9\xE2\x82\xAC ",
            "\xF0\x9F\x98\x80\xF0\x9F\x93\xB7 ",
        };
        std::string t;
        while (t.size() < 4 * 1024 * 1024)
            for (const std::string& p : pieces)
                t += p;
        return t;
    }();
    return text;
}

double iconvSecondsPerIteration = 0;

class Iconv {
public:
    Iconv(const char* to, const char* from)
        : _cd(iconv_open(to, from))
    {
        if (_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open");
    }
    ~Iconv() { iconv_close(_cd); }

    // Converts in one iconv call into a buffer of outSize bytes, after a first call that resets
    // the conversion state. Any failure, including a buffer too small, throws. The output is
    // trimmed to the bytes written.
    std::string convert(const std::string& in, std::size_t outSize)
    {
        std::string out(outSize, '\0');
        char* from = const_cast<char*>(in.data());
        std::size_t fromLeft = in.size();
        char* to = out.data();
        std::size_t toLeft = out.size();
        iconv(_cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(_cd, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1))
            throw std::runtime_error("iconv");
        out.resize(out.size() - toLeft);
        return out;
    }

private:
    iconv_t _cd;
};

void BM_Iconv(benchmark::State& state)
{
    const std::string& text = mixedText();
    Iconv toUtf16("UTF-16LE", "UTF-8");
    Iconv toUtf8("UTF-8", "UTF-16LE");
    // The clock spans the whole loop, benchmark overhead included, as in BM_ZelString, so the two
    // per-iteration times compare.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A UTF-8 sequence of n bytes becomes 2 or 4 bytes of UTF-16LE, never more than 2n. Going
        // back, each 2-byte unit becomes at most 3 bytes, under the 4 allowed.
        const std::string utf16 = toUtf16.convert(text, text.size() * 2);
        const std::string back = toUtf8.convert(utf16, utf16.size() * 2);
        benchmark::DoNotOptimize(back.data());
    }
    // Read by BM_ZelString, which is registered after this run.
    iconvSecondsPerIteration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
        / state.iterations();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Iconv)->Unit(benchmark::kMillisecond);

void BM_ZelString(benchmark::State& state)
{
    const std::string& text = mixedText();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const ZelString s(text);
        const std::string back = s.toUtf8();
        benchmark::DoNotOptimize(back.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
        / state.iterations();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    if (iconvSecondsPerIteration > 0)
        state.counters["vs_iconv"] = seconds / iconvSecondsPerIteration;
}
BENCHMARK(BM_ZelString)->Unit(benchmark::kMillisecond);

} // namespace
