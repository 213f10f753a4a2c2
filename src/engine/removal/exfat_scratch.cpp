#include "engine/removal/exfat_scratch.h"

#include "engine/sys/file_system_kinds.h"

namespace purgix {
namespace {

constexpr std::uint64_t kExfatNameUnits = 15;  // UTF-16 units in one name entry

}  // namespace

std::uint64_t Utf16Units(const std::string& name) {
    std::uint64_t units = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool IsExfatFolder(FileSystem& fs, int folder) {
    FileSystemIdentity identity;
    if (fs.IdentifyFileSystem(folder, identity) != 0) return false;
    const FileSystemKind* kind = FileSystemKindOf(identity);
    return kind != nullptr && kind->name == "exfat";
}

std::string ScratchNameOfAsManyEntries(const std::string& name) {
    const std::uint64_t entries = (Utf16Units(name) + kExfatNameUnits - 1) / kExfatNameUnits;
    if (entries <= 1) return {};
    return std::string(entries * kExfatNameUnits, 'X');
}

}  // namespace purgix
