/*
 * Both overloads log the failure before asking, so it is recorded even when the answer ends the
 * job; the host's answer is returned unchanged.
 */
#include "engine/job/job_context.h"

#include "engine/util/failure_log.h"

namespace purgix {

bool GoOnWithout(JobHost& host, const char* action, const std::string& path, SysError why) {
    LogFailure(action, path, why);
    return host.GoOnWithout(path);
}

bool GoOnWithout(JobHost& host, const char* action, const std::string& path, const std::string& why) {
    LogFailure(action, path, why);
    return host.GoOnWithout(path);
}

}  // namespace purgix
