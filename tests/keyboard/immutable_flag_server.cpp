// Sets and clears the immutable flag for the keyboard test, which runs as an
// unprivileged user while its fixture needs a file nobody can open for
// writing, and only root may make one. under_window_manager.sh starts it as
// root and ends it with SIGTERM. It does this and nothing else: each
// connection to its socket brings one request and one open file, and it acts
// only on a regular file that the test's user owns; it refuses the rest.
// When it ends, it clears the flag of every file it set it on, so that the
// throwaway folders can be removed.
//   purgix_immutable_flag_server SOCKET UID
// SOCKET appears, made for UID alone, once the server listens on it.
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sys/file_system.h"
#include "support/immutable_flag_service.h"

namespace purgix::test {
namespace {

// The flag of `fd` set or cleared: 0, or the errno of the call that failed.
int ChangeFlag(int fd, FlagRequest request) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return errno;
    switch (request) {
        case FlagRequest::Set: flags |= FS_IMMUTABLE_FL; break;
        case FlagRequest::Clear: flags &= ~FS_IMMUTABLE_FL; break;
    }
    return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 ? 0 : errno;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

class FlagServer {
public:
    explicit FlagServer(uid_t user) : user_(user) {}
    FlagServer(const FlagServer&) = delete;
    FlagServer& operator=(const FlagServer&) = delete;
    ~FlagServer() {
        for (const UniqueFd& file : frozen_) ChangeFlag(file.get(), FlagRequest::Clear);
    }

    // Answers the one request of a connection: 0 or an errno, as an int.
    void Serve(int connection) {
        const timeval patience{5, 0};  // a client that sends nothing does not hold the server
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        FlagMessage message;
        const ssize_t got = ::recvmsg(connection, &message.header, MSG_CMSG_CLOEXEC);
        UniqueFd file;
        if (cmsghdr* rights = got == 1 ? CMSG_FIRSTHDR(&message.header) : nullptr;
            rights && rights->cmsg_level == SOL_SOCKET && rights->cmsg_type == SCM_RIGHTS &&
            rights->cmsg_len == CMSG_LEN(sizeof(int))) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(rights), sizeof fd);
            file = UniqueFd(fd);
        }
        const int answer = got == 1 && (message.header.msg_flags & MSG_CTRUNC) == 0 && file.valid()
                               ? Act(message.byte, std::move(file))
                               : EPROTO;
        ::send(connection, &answer, sizeof answer, MSG_NOSIGNAL);
    }

private:
    int Act(char byte, UniqueFd file) {
        struct stat status {};
        if (::fstat(file.get(), &status) != 0) return errno;
        if (!S_ISREG(status.st_mode) || status.st_uid != user_) return EPERM;
        if (byte == static_cast<char>(FlagRequest::Set)) {
            if (const int failed = ChangeFlag(file.get(), FlagRequest::Set)) return failed;
            frozen_.push_back(std::move(file));
            return 0;
        }
        if (byte == static_cast<char>(FlagRequest::Clear)) {
            if (const int failed = ChangeFlag(file.get(), FlagRequest::Clear)) return failed;
            std::erase_if(frozen_, [&](const UniqueFd& kept) {
                struct stat keptStatus {};
                return ::fstat(kept.get(), &keptStatus) == 0 && SameFile(keptStatus, status);
            });
            return 0;
        }
        return EINVAL;
    }

    uid_t user_;
    std::vector<UniqueFd> frozen_;  // the files it set the flag on, to clear at its end
};

// The socket at `path`, listening, for `user` alone; invalid on a failure,
// which is told. It is bound under another name and renamed once it listens,
// so that it appears ready.
UniqueFd Listen(const std::string& path, uid_t user) {
    const std::string binding = path + ".binding";
    sockaddr_un address;
    if (!SocketAddress(binding, address)) {
        std::fprintf(stderr, "immutable flag server: socket path too long: %s\n", path.c_str());
        return UniqueFd();
    }
    UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    ::unlink(binding.c_str());
    if (!socket.valid() || ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chown(binding.c_str(), user, static_cast<gid_t>(-1)) != 0 || ::chmod(binding.c_str(), 0600) != 0 ||
        ::listen(socket.get(), 8) != 0 || ::rename(binding.c_str(), path.c_str()) != 0) {
        std::perror("immutable flag server");
        return UniqueFd();
    }
    return socket;
}

int Run(const std::string& path, uid_t user) {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    const UniqueFd signals(::signalfd(-1, &ending, SFD_CLOEXEC));
    const UniqueFd listening = Listen(path, user);
    if (!signals.valid() || !listening.valid()) return EXIT_FAILURE;
    FlagServer server(user);
    for (;;) {
        pollfd waited[] = {{listening.get(), POLLIN, 0}, {signals.get(), POLLIN, 0}};
        if (::poll(waited, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (waited[1].revents != 0) break;
        if (waited[0].revents & POLLIN) {
            const UniqueFd connection(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection.valid()) server.Serve(connection.get());
        }
    }
    ::unlink(path.c_str());
    return EXIT_SUCCESS;  // the server clears the flags it set as it goes
}

}  // namespace
}  // namespace purgix::test

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: purgix_immutable_flag_server SOCKET UID\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long user = std::strtoul(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || user == 0) {
        std::fprintf(stderr, "immutable flag server: UID must be a user other than root\n");
        return 2;
    }
    return purgix::test::Run(argv[1], static_cast<uid_t>(user));
}
