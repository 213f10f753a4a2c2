// Everything under a folder, as a map from relative path to what is there
// (a file's content, a link's target, "<folder>", "<other>"): two manifests
// taken before and after a job show whatever it touched. Links are never
// followed.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_folder.h"

namespace purgix::test {

inline std::map<std::string, std::string> Manifest(const std::string& root) {
    std::map<std::string, std::string> manifest;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        const std::string relative = path.substr(root.size());
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            manifest[relative] = ReadFile(path);
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
            manifest[relative] = "-> " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        } else {
            manifest[relative] = S_ISDIR(st.st_mode) ? "<folder>" : "<other>";
        }
    }
    return manifest;
}

}  // namespace purgix::test
