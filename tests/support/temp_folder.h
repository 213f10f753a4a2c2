// A fresh temporary folder for one test, removed with everything in it
// afterwards (links are removed, never followed), and small helpers to make
// and read files in it. Names are bytes: any byte sequence works.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace purgix::test {

class TempFolder {
public:
    // In the system's temporary folder, or in `parent`.
    explicit TempFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
        std::string pattern = (parent / "purgix-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // Give back the write bits a test took away, so removal succeeds.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Makes every folder of `relative` ("a/b/c") that does not exist yet.
    std::string Folder(const std::string& relative) const {
        std::string path = path_;
        std::size_t from = 0;
        while (from <= relative.size()) {
            std::size_t slash = relative.find('/', from);
            if (slash == std::string::npos) slash = relative.size();
            path += "/" + relative.substr(from, slash - from);
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) ADD_FAILURE() << "mkdir " << path;
            from = slash + 1;
        }
        return path;
    }
    // An empty file.
    std::string File(const std::string& relative) const {
        const std::string path = *this / relative;
        if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
        else ADD_FAILURE() << "create " << path;
        return path;
    }
    // A symbolic link to `target`.
    std::string Link(const std::string& target, const std::string& relative) const {
        const std::string path = *this / relative;
        if (::symlink(target.c_str(), path.c_str()) != 0) ADD_FAILURE() << "symlink " << path;
        return path;
    }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace purgix::test
