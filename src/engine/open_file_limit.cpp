#include "engine/open_file_limit.h"

#include <sys/resource.h>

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

}  // namespace purgix
