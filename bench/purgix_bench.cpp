// purgix-bench: runs the shred job without windows, exactly as the program
// runs it once the user has said OK, over the files or the one folder named
// on the command line. Every prompt is answered OK and nobody asks to stop.
// Every box it answers is printed on standard error, as its text; the
// job's summary goes to standard output.
//
//   purgix-bench [--passes N] [--commit group|file] FILE... | FOLDER
//
// Exit status: 0 when the job ran without a failure, 1 when a file could not
// be opened or written (the prompts go to standard error), 2 on bad usage.

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_system.h"
#include "engine/job_host.h"
#include "engine/shred_job.h"

namespace {

using namespace purgix;

enum ExitStatus { kSuccess = 0, kJobFailures = 1, kBadUsage = 2 };

constexpr const char kUsage[] =
    "usage: purgix-bench [--passes N] [--commit group|file] FILE... | FOLDER\n"
    "  Overwrites every FILE, or every file directly in FOLDER, N times (10 at least,\n"
    "  10 by default), then renames and deletes it, answering every question with OK.\n"
    "  --commit file commits each file on its own instead of small files together.\n";

// Answers OK to everything and keeps every message shown. The first is the
// confirmation, printed as it is answered; the last is the summary; any
// between reports a problem, printed once the job is over.
class AnswerOk final : public JobHost {
public:
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons) override {
        if (messages.empty()) std::fprintf(stderr, "%s\n", text.c_str());
        messages.push_back(text);
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    // No window: the job runs unwatched, exactly as it does when a window
    // cannot be made.
    std::unique_ptr<JobProgress> CreateProgress() override { return nullptr; }
    void RequestEnd() override {}
    // Printed at once, before the confirmation, and not kept: it is neither
    // the summary nor a problem of the job.
    MessageAnswer ShowStorageWarning(const std::string& text, bool) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        return MessageAnswer::Ok;
    }
    bool WantsFlashWarnings() override { return true; }

    std::vector<std::string> messages;
};

bool ParsePasses(std::string_view text, std::uint32_t& passes) {
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    passes = static_cast<std::uint32_t>(value);
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int BadUsage(const std::string& why) {
    std::fprintf(stderr, "purgix-bench: %s\n%s", why.c_str(), kUsage);
    return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t passes = 10;
    JobOptions options;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kSuccess;
        }
        if (arg == "--passes") {
            if (i + 1 >= argc || !ParsePasses(argv[i + 1], passes))
                return BadUsage("--passes needs a whole number from 0 to 4294967295");
            ++i;
        } else if (arg == "--commit") {
            const std::string_view mode = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
            if (mode != "group" && mode != "file") return BadUsage("--commit takes group or file");
            options.groupCommit = mode == "group";
            ++i;
        } else if (arg == "--") {
            for (++i; i < argc; ++i) paths.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return BadUsage("unknown option " + std::string(arg));
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.empty()) return BadUsage("name the files, or one folder");

    AnswerOk host;
    const bool folderJob = paths.size() == 1 && IsFolder(paths[0]);
    if (folderJob) {
        std::string folder = paths[0];
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        ShredFolder(host, RealFileSystem(), FolderPrefix(folder), passes, options);
    } else {
        for (const std::string& path : paths)
            if (IsFolder(path)) return BadUsage("a folder must be named alone: " + path);
        ShredFileList(host, RealFileSystem(), paths, passes, options);
    }
    const std::vector<std::string>& shown = host.messages;
    for (std::size_t i = 1; i + 1 < shown.size(); ++i) std::fprintf(stderr, "%s\n", shown[i].c_str());
    if (shown.size() >= 2) std::printf("%s\n", shown.back().c_str());
    return shown.size() > 2 ? kJobFailures : kSuccess;
}
