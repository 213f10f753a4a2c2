#include "engine/failure_log.h"

#include <cstdio>
#include <cstring>

namespace purgix {

void LogFailure(const char* action, const std::string& path, SysError error) {
    std::fprintf(stderr, "purgix: cannot %s %s: %s\n", action, path.c_str(), std::strerror(error));
}

}  // namespace purgix
