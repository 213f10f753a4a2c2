// The baseline the overwrite pass is measured against: one pass over a file
// written the unbuffered way, one write(2) per letter, the letters from the
// same stream (seeded with the time), length + 1 of them, no commit to the
// device. bench/run times it over a small file and extrapolates.
//
// Usage: purgix-perbyte <file>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/util/letter_generator.h"

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // False when the system reports an error on closing.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    Descriptor file(::open(argv[1], O_WRONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::uint32_t state = static_cast<std::uint32_t>(std::time(nullptr));
    for (off_t written = 0; written <= info.st_size; ++written) {
        const char letter = purgix::LetterOf(purgix::NextDraw(state));
        if (::write(file.get(), &letter, 1) != 1) {
            std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
            return 1;
        }
    }
    if (!file.Close()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    return 0;
}
