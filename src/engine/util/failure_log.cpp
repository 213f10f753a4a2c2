/*
 * Both overloads end in one fprintf to stderr; the SysError one first turns its code into text
 * with strerror.
 */
#include "engine/util/failure_log.h"

#include <cstdio>
#include <cstring>

namespace purgix {

void LogFailure(const char* action, const std::string& path, SysError error) {
    LogFailure(action, path, std::string(std::strerror(error)));
}

void LogFailure(const char* action, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "purgix: cannot %s %s: %s\n", action, path.c_str(), why.c_str());
}

}  // namespace purgix
