#include "engine/job/counted_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "engine/util/job_threads.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::TempFolder;

// A folder larger than the windows its entries are looked at in, on the
// job's threads or on the count's own: every regular file is one target,
// in listing order, a second name of one file and a subfolder none.
TEST(FolderCount, ALargeFolderGivesEachFileOnceInListingOrder) {
    constexpr int kFiles = 9000;
    TempFolder dir;
    for (int i = 0; i < kFiles; ++i) dir.File("f" + std::to_string(i));
    ASSERT_EQ(::link((dir / "f0").c_str(), (dir / "second-name-of-f0").c_str()), 0);
    dir.Folder("sub");
    JobThreads jobs;
    for (JobThreads* threads : {&jobs, static_cast<JobThreads*>(nullptr)}) {
        FileSystem& fs = RealFileSystem();
        UniqueFd folder;
        std::vector<FolderEntry> entries;
        ASSERT_EQ(fs.OpenFolder(dir.path(), folder), 0);
        ASSERT_EQ(fs.ListFolder(folder.get(), entries), 0);
        std::vector<std::string> listed;
        for (const FolderEntry& entry : entries)
            if (entry.kind == FileKind::Regular) listed.push_back(entry.name);
        const CountedSet set =
            CountedSetOfFolder(fs, std::move(folder), dir.path() + "/", std::move(entries), 0, threads);
        ASSERT_EQ(set.targets.size(), static_cast<std::size_t>(kFiles)) << (threads ? "job's threads" : "own threads");
        std::set<std::string> names;
        std::size_t at = 0;
        for (const Target& target : set.targets) {
            names.insert(target.name);
            // The second name of f0 is left out where it comes, the rest keep their order.
            while (at < listed.size() && listed[at] != target.name) ++at;
            EXPECT_LT(at, listed.size()) << target.name << " out of listing order";
        }
        EXPECT_EQ(names.size(), static_cast<std::size_t>(kFiles));
    }
}

}  // namespace
}  // namespace purgix
