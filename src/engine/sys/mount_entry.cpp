#include "engine/sys/mount_entry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace purgix {
namespace {

// mountinfo escapes blanks, tabs, new lines and backslashes as \ooo.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string octal = field.substr(i + 1, 3);
            if (octal.find_first_not_of("01234567") == std::string::npos) {
                text += static_cast<char>(std::stoi(octal, nullptr, 8));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

void AddOptions(const std::string& list, std::vector<std::string>& options) {
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) options.push_back(item);
}

}  // namespace

bool MountEntry::HasOption(const std::string& name) const {
    for (const std::string& option : options)
        if (option == name || option.starts_with(name + "=")) return true;
    return false;
}

std::optional<MountEntry> MountOf(int folder) {
    struct statx status {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0 || !(status.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    const std::string wanted = std::to_string(status.stx_mnt_id);
    std::ifstream info("/proc/self/mountinfo");
    for (std::string line; std::getline(info, line);) {
        // ID PARENT MAJ:MIN ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point, mountOptions, field;
        if (!(fields >> id >> parent >> numbers >> root >> point >> mountOptions) || id != wanted) continue;
        while (fields >> field && field != "-") {}
        MountEntry entry;
        std::string superOptions;
        fields >> entry.type >> entry.source >> superOptions;
        entry.source = Unescaped(entry.source);
        entry.point = Unescaped(point);
        AddOptions(mountOptions, entry.options);
        AddOptions(superOptions, entry.options);
        return entry;
    }
    return std::nullopt;
}

}  // namespace purgix
