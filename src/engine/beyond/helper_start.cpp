#include "engine/beyond/helper_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "posix/helper_protocol.h"

extern char** environ;

namespace purgix {
namespace {

// The helper's path kept whole among the program's strings, however the
// compiler builds the string from it: the packaging tests compare it with the
// path the polkit actions name.
[[gnu::used]] constexpr const char* kHelperPath = PURGIX_HELPER_PATH;

// Where `program` is run from: itself where it names a path, otherwise the
// first folder of PATH that holds it; empty where none does.
std::string FoundOnPath(FileSystem& fs, const std::string& program) {
    if (program.find('/') != std::string::npos) return fs.MayRun(program) == 0 ? program : "";
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && fs.MayRun(folder + "/" + program) == 0) return folder + "/" + program;
    return {};
}

std::string HelperPath(const JobHooks& hooks) { return hooks.helper.empty() ? kHelperPath : hooks.helper; }

}  // namespace

bool ElevatorMissing(FileSystem& fs, const JobHooks& hooks) {
    return !hooks.elevator.empty() && FoundOnPath(fs, hooks.elevator).empty();
}

HelperReach ReachOfHelper(FileSystem& fs, const JobHooks& hooks) {
    if (!hooks.elevator.empty()) {
        const std::string elevator = FoundOnPath(fs, hooks.elevator);
        if (elevator.empty()) return HelperReach::NoElevator;
        bool setuidRoot = false;
        if (fs.RunsAsRoot(elevator, setuidRoot) != 0 || !setuidRoot) return HelperReach::ElevatorNotSetuid;
    }
    return fs.MayRun(HelperPath(hooks)) == 0 ? HelperReach::Reachable : HelperReach::NoHelper;
}

int RunHelper(int folder, const std::vector<std::string>& arguments, const JobHooks& hooks, std::string* said) {
    const std::string helper = HelperPath(hooks);
    std::vector<std::string> args;
    if (!hooks.elevator.empty()) args.push_back(hooks.elevator);
    args.push_back(helper);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Its standard error is read here where the caller wants it.
    int errors[2] = {-1, -1};
    if (said != nullptr && ::pipe2(errors, O_CLOEXEC) != 0) errors[0] = errors[1] = -1;
    const UniqueFd errorsRead(errors[0]);
    UniqueFd errorsWritten(errors[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, folder, 0);
    if (errorsWritten.valid()) posix_spawn_file_actions_adddup2(&actions, errorsWritten.get(), 2);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return static_cast<int>(HelperExit::NotAuthorised);
    if (errorsRead.valid()) {
        // Only the child holds the writing end from here on: the reads end when it does.
        errorsWritten.Reset();
        char buffer[4096];
        for (ssize_t n; (n = ::read(errorsRead.get(), buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (said->size() < 64 * 1024) said->append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : static_cast<int>(HelperExit::Failed);
}

}  // namespace purgix
