// What a test of one job needs: a scripted host, a clock that says the job
// took two seconds, the real file system behind the fault wrapper, and a
// fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/shred_job.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace purgix::test {

class JobTest : public ::testing::Test {
protected:
    JobTest() {
        options.clock = &clock;
        clock.wallReadings = {{1000, 0}, {1002, 0}};
    }
    JobReport RunFolder(const std::string& folder) { return ShredFolder(host, fs, folder, passes, options); }
    JobReport RunFiles(const std::vector<std::string>& paths) {
        return ShredFileList(host, fs, paths, passes, options);
    }

    TempFolder dir;
    ScriptedHost host;
    FakeClock clock;
    FaultyFileSystem fs;
    JobOptions options;
    std::uint32_t passes = 10;
};

}  // namespace purgix::test
