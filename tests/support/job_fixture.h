// What a test of one job needs: a scripted host, a clock whose two wall
// readings say how long the job took, the real file system behind the fault
// wrapper, the pass count asked for, the options and the hooks (what stands
// in for the machine's own), and a fresh folder. Job suites build on
// it, each with its own readings, passes and folders where it needs them.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/shred_job.h"
#include "engine/story/job_entry.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace purgix::test {

class JobTest : public ::testing::Test {
protected:
    struct Setup {
        // The stopwatch's two readings: by default the job takes two seconds.
        WallTime started{1000, 0};
        WallTime ended{1002, 0};
        std::uint32_t passes = 10;
        // Where the fresh folder is made: the system's temporary folder (often
        // a tmpfs), or a folder on a disk where a test reads past the cache.
        std::filesystem::path parent = std::filesystem::temp_directory_path();
    };

    JobTest() : JobTest(Setup{}) {}
    explicit JobTest(const Setup& setup) : dir(setup.parent), passes(setup.passes) {
        options.clock = &clock;
        clock.wallReadings = {setup.started, setup.ended};
        // The images' loop devices discard: a trim would hide a missing pass.
        options.tellFreedBlocks = false;
        // The fresh folder lies on whatever disk the machine has: were it a
        // journaled ext4, its jobs would end with the question about the
        // journal. The journal's own tests turn it back on, on images.
        options.journals = false;
    }

    JobReport RunFolder(const std::string& folder) { return ShredFolder(host, fs, folder, passes, options, hooks); }
    JobReport RunFolder() { return RunFolder(dir.path()); }
    JobReport RunFiles(const std::vector<std::string>& paths) {
        return ShredFileList(host, fs, paths, passes, options, hooks);
    }

    // A file of `length` dots in the fresh folder; its path.
    std::string MakeFile(const std::string& name, std::size_t length) {
        WriteFile(dir / name, std::string(length, '.'));
        return dir / name;
    }
    void MakeFolder(const std::string& name) { ASSERT_EQ(::mkdir((dir / name).c_str(), 0700), 0); }

    TempFolder dir;
    ScriptedHost host;
    FakeClock clock;
    FaultyFileSystem fs;
    JobOptions options;
    JobHooks hooks;
    std::uint32_t passes;
};

}  // namespace purgix::test
