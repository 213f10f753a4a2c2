// purgix-make-files: makes COUNT files of SIZE bytes (dots) directly in
// FOLDER, named f0000000, f0000001, ..., for the growth table of bench/run:
// a shell loop would take longer than the job it prepares.
//
//   purgix-make-files FOLDER COUNT SIZE
//
// Exit status: 0, or 1 with a message when a file cannot be made.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: purgix-make-files FOLDER COUNT SIZE\n", stderr);
        return 2;
    }
    const int folder = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const unsigned long count = std::strtoul(argv[2], nullptr, 10);
    const std::string content(std::strtoul(argv[3], nullptr, 10), '.');
    if (folder < 0) {
        std::fprintf(stderr, "purgix-make-files: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    char name[32];
    for (unsigned long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "f%07lu", i);
        const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
            std::fprintf(stderr, "purgix-make-files: %s: %s\n", name, std::strerror(errno));
            return 1;
        }
        ::close(fd);
    }
    return 0;
}
