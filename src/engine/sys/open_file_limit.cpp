#include "engine/sys/open_file_limit.h"

#include "engine/api/open_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace purgix {

unsigned long RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return static_cast<unsigned long>(limit.rlim_cur);
}

std::size_t DescriptorBudget() {
    // The windows, the toolkit and the release pool's waiting handles.
    constexpr std::size_t kReserve = 128;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    const auto open = static_cast<std::size_t>(limit.rlim_cur);
    return open > 2 * kReserve ? open - kReserve : open / 2;
}

void GrowDescriptorTable(std::size_t more) {
    rlimit limit{};
    if (more == 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // Descriptors are numbered from the lowest free one: this one's number
    // is about how many are open.
    const int lowest = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lowest < 0) return;
    const std::uint64_t cap = limit.rlim_cur == RLIM_INFINITY ? std::uint64_t{INT32_MAX} : limit.rlim_cur - 1;
    const auto highest = static_cast<int>(std::min<std::uint64_t>(std::uint64_t(lowest) + more, cap));
    // A copy at `highest` grows the table to hold it; closed at once, it
    // leaves the room.
    if (highest > lowest)
        if (const int far = ::fcntl(lowest, F_DUPFD_CLOEXEC, highest); far >= 0) ::close(far);
    ::close(lowest);
}

}  // namespace purgix
