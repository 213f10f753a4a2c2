#include "engine/beyond/helper_start.h"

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

bool OnPath(FileSystem& fs, const std::string& program) {
    if (program.find('/') != std::string::npos) return fs.MayRun(program) == 0;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && fs.MayRun(folder + "/" + program) == 0) return true;
    return false;
}

}  // namespace

bool ElevatorMissing(FileSystem& fs, const JobHooks& hooks) {
    return !hooks.elevator.empty() && !OnPath(fs, hooks.elevator);
}

int RunHelper(int folder, const std::vector<std::string>& arguments, const JobHooks& hooks) {
    const std::string helper = hooks.helper.empty() ? kHelperPath : hooks.helper;
    std::vector<std::string> args;
    if (!hooks.elevator.empty()) args.push_back(hooks.elevator);
    args.push_back(helper);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, folder, 0);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return static_cast<int>(HelperExit::NotAuthorised);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : static_cast<int>(HelperExit::Failed);
}

}  // namespace purgix
