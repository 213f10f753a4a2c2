// Measures letter generation alone, as the overwrite pass uses it: one
// buffer of about 1 MiB refilled again and again from one continuing stream.
//
// Prints one line per path, for scripts:
//   generation <path> <GB/s> GB/s
// where <path> is avx2 or plain; the figure is the median of the runs
// (1 GB = 10^9 bytes). Lines starting with '#' are comments.
//
// Usage: purgix-genbench [--buffer BYTES] [--runs N] [--seconds S]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/util/letter_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
using FillFunction = void (*)(std::uint32_t&, char*, std::size_t);

struct Options {
    std::size_t bufferBytes = 1 << 20;
    int runs = 7;
    double secondsPerRun = 0.25;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--buffer") {
            options.bufferBytes = std::strtoull(value, nullptr, 10);
        } else if (arg == "--runs") {
            options.runs = std::atoi(value);
        } else if (arg == "--seconds") {
            options.secondsPerRun = std::atof(value);
        } else {
            return false;
        }
    }
    return options.bufferBytes > 0 && options.runs > 0 && options.secondsPerRun > 0;
}

// One run: refills the buffer until the time is spent; returns GB/s.
double MeasureRun(FillFunction fill, std::vector<char>& buffer, std::uint32_t& state, double seconds,
                  unsigned& checksum) {
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    std::uint64_t bytes = 0;
    auto now = start;
    do {
        for (int i = 0; i < 16; ++i) {
            fill(state, buffer.data(), buffer.size());
            checksum += static_cast<unsigned char>(buffer[bytes % buffer.size()]);
            bytes += buffer.size();
        }
        now = Clock::now();
    } while (now < deadline);
    return static_cast<double>(bytes) / std::chrono::duration<double>(now - start).count() / 1e9;
}

double MedianGbps(FillFunction fill, const Options& options, unsigned& checksum) {
    std::vector<char> buffer(options.bufferBytes);
    std::uint32_t state = 12345;
    fill(state, buffer.data(), buffer.size());  // warm the buffer and the caches
    std::vector<double> runs;
    for (int r = 0; r < options.runs; ++r)
        runs.push_back(MeasureRun(fill, buffer, state, options.secondsPerRun, checksum));
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--buffer BYTES] [--runs N] [--seconds S]\n", argv[0]);
        return 2;
    }
    unsigned checksum = 0;
    std::printf("# buffer %zu bytes, median of %d runs of %.2f s\n", options.bufferBytes, options.runs,
                options.secondsPerRun);
    if (purgix::Avx2Available()) {
        std::printf("generation avx2 %.2f GB/s\n", MedianGbps(purgix::FillLettersAvx2, options, checksum));
    } else {
        std::printf("# avx2: not available on this processor\n");
    }
    std::printf("generation plain %.2f GB/s\n", MedianGbps(purgix::FillLettersPlain, options, checksum));
    std::printf("# selected path: %s (checksum %u)\n", purgix::Avx2Available() ? "avx2" : "plain", checksum);
    return 0;
}
