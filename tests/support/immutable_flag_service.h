// How a test that runs as an unprivileged user still gets an immutable file:
// only root may set the flag, so a small server that stays root
// (tests/keyboard/immutable_flag_server.cpp) sets or clears it on a file the
// test opened itself and hands over, open, on a Unix socket. The server acts
// only on a regular file that the test's own user owns.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/sys/file_system.h"

namespace purgix::test {

// The variable that names the server's socket, when there is one.
inline constexpr char kImmutableFlagSocketVariable[] = "PURGIX_IMMUTABLE_FLAG_SOCKET";

// What a request asks of the file that comes with it.
enum class FlagRequest : char { Set = '+', Clear = '-' };

// One message on the socket: the request's byte, and room for one open file.
struct FlagMessage {
    FlagMessage() {
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
    }
    FlagMessage(const FlagMessage&) = delete;  // it points into itself
    FlagMessage& operator=(const FlagMessage&) = delete;

    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr header{};
};

// Sends `request` with the open file `fd` over the connected `socket`.
inline bool SendFlagRequest(int socket, FlagRequest request, int fd) {
    FlagMessage message;
    message.byte = static_cast<char>(request);
    cmsghdr* rights = CMSG_FIRSTHDR(&message.header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
    return ::sendmsg(socket, &message.header, MSG_NOSIGNAL) == 1;
}

// A Unix socket address for `path`; false when the path is too long for one.
inline bool SocketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Asks the server to set or clear the flag of the open file `fd`: 0 once
// done, else the errno of what failed (ENOENT when no server was started).
inline int AskImmutableFlag(FlagRequest request, int fd) {
    const char* path = std::getenv(kImmutableFlagSocketVariable);
    sockaddr_un address;
    if (path == nullptr || !SocketAddress(path, address)) return ENOENT;
    const UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!socket.valid()) return errno;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return errno;
    if (!SendFlagRequest(socket.get(), request, fd)) return errno;
    int answer = EPROTO;
    if (::recv(socket.get(), &answer, sizeof answer, 0) != static_cast<ssize_t>(sizeof answer)) return EPROTO;
    return answer;
}

}  // namespace purgix::test
