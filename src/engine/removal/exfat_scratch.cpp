#include "engine/removal/exfat_scratch.h"

#include <sys/vfs.h>

namespace purgix {
namespace {

constexpr long kExfatMagic = 0x2011BAB0;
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

bool IsExfatFolder(int folder) {
    struct statfs fileSystem {};
    return ::fstatfs(folder, &fileSystem) == 0 && static_cast<long>(fileSystem.f_type) == kExfatMagic;
}

std::string ScratchNameOfAsManyEntries(const std::string& name) {
    const std::uint64_t entries = (Utf16Units(name) + kExfatNameUnits - 1) / kExfatNameUnits;
    if (entries <= 1) return {};
    return std::string(entries * kExfatNameUnits, 'X');
}

}  // namespace purgix
