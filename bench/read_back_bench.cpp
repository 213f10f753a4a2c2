// purgix-readbackbench: the read back of one large file beside a plain
// direct read of it, in the same rounds. FILE is overwritten with one pass
// of letters (its length kept) and committed, then each round reads it back
// as the job does (ReadBackLetters: the next block read while the last is
// compared) and reads it directly in blocks of the same size, one after the
// other (as `dd iflag=direct` does), alternating which goes first: into
// small pages, into huge pages, and into huge pages looking at every byte
// read (one memchr over each block, as fast as memory gives it): the least a
// check of the device's bytes can take. The median of each and their ratios
// go to standard output.
//
//   purgix-readbackbench [--rounds N] FILE
//
// Exit status: 0, 1 when a call fails or the read back does not match, 2 on
// bad usage.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/passes/overwrite_pass.h"
#include "engine/read_back/read_back.h"

namespace {

using namespace purgix;
using Steady = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Free {
    void operator()(char* p) const { std::free(p); }
};

// How a direct read holds its block: in small pages, as dd's is, or in huge
// ones, as the read back's, and whether it looks at every byte of it.
enum class DirectRead { SmallPages, HugePages, HugePagesEveryByte };

// Reads the file from the device in blocks of kReadBackBlockSize, one after
// the other, and touches every block once (or every byte); false when a
// read fails.
bool ReadDirectly(const char* path, std::uint64_t length, DirectRead how) {
    const bool huge = how != DirectRead::SmallPages;
    const UniqueFd fd(::open(path, O_RDONLY | O_DIRECT | O_CLOEXEC));
    const std::unique_ptr<char[], Free> block(
        static_cast<char*>(std::aligned_alloc(huge ? kHugePage : kDirectAlignment, kReadBackBlockSize)));
    if (!fd.valid() || !block) return false;
    if (huge) (void)::madvise(block.get(), kReadBackBlockSize, MADV_HUGEPAGE);
    volatile char seen = 0;
    for (std::uint64_t offset = 0; offset < length;) {
        const ssize_t n = ::pread(fd.get(), block.get(), kReadBackBlockSize, static_cast<off_t>(offset));
        if (n <= 0) return false;
        seen = seen + block[0];
        if (how == DirectRead::HugePagesEveryByte)
            seen = seen + (std::memchr(block.get(), 0, static_cast<std::size_t>(n)) != nullptr);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (path == nullptr && !arg.starts_with("-")) path = argv[i];
        else path = nullptr, i = argc;
    }
    if (path == nullptr) {
        std::fputs("usage: purgix-readbackbench [--rounds N] FILE\n", stderr);
        return 2;
    }
    FileSystem& fs = RealFileSystem();
    const UniqueFd fd(::open(path, O_RDWR | O_CLOEXEC));
    if (!fd.valid()) return std::perror(path), 1;
    const auto length = static_cast<std::uint64_t>(::lseek(fd.get(), 0, SEEK_END));
    if (length == 0) return std::fputs("purgix-readbackbench: the file is empty\n", stderr), 1;
    // One pass of letters over the file, without the one past its end.
    std::vector<char> buffer;
    constexpr std::uint32_t kSeed = 1'700'000'000;
    const LetterStreamResult written = WriteLetterStream(fs, fd.get(), length - 1, kSeed, buffer);
    if (written.error != 0 || fs.SyncData(fd.get()) != 0) return std::perror("write"), 1;
    const WrittenLetters pass{kSeed, written.written};

    std::vector<double> readBack, direct, directHuge, directEveryByte;
    ReadBackBuffers buffers;
    for (int round = 0; round < rounds; ++round) {
        const auto timeReadBack = [&] {
            const UniqueFd reader(::open(path, O_RDONLY | O_CLOEXEC));
            const auto start = Steady::now();
            const ReadBackResult result = ReadBackLetters(fs, reader.get(), pass, buffers);
            readBack.push_back(std::chrono::duration<double>(Steady::now() - start).count());
            return result.outcome == ReadBackResult::Outcome::Matches;
        };
        const auto timeDirect = [&](DirectRead how) {
            const auto start = Steady::now();
            const bool ok = ReadDirectly(path, pass.count, how);
            std::vector<double>& times = how == DirectRead::SmallPages  ? direct
                                         : how == DirectRead::HugePages ? directHuge
                                                                        : directEveryByte;
            times.push_back(std::chrono::duration<double>(Steady::now() - start).count());
            return ok;
        };
        const bool ok = round % 2 == 0
                            ? timeReadBack() && timeDirect(DirectRead::SmallPages) &&
                                  timeDirect(DirectRead::HugePages) && timeDirect(DirectRead::HugePagesEveryByte)
                            : timeDirect(DirectRead::HugePagesEveryByte) && timeDirect(DirectRead::HugePages) &&
                                  timeDirect(DirectRead::SmallPages) && timeReadBack();
        if (!ok) return std::fputs("purgix-readbackbench: a read failed or did not match\n", stderr), 1;
    }
    const double r = Median(readBack), d = Median(direct), h = Median(directHuge), e = Median(directEveryByte);
    std::printf(
        "read back %.3f s, direct read %.3f s, into huge pages %.3f s, looking at every byte %.3f s (blocks of %zu "
        "MiB, %d rounds): ratio %.2f, %.2f to the read into huge pages, %.2f to the one looking at every byte\n",
        r, d, h, e, kReadBackBlockSize >> 20, rounds, r / d, r / h, r / e);
    return 0;
}
