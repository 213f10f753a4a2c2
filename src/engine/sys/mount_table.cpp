#include "engine/sys/mount_table.h"

#include <charconv>
#include <fstream>

namespace purgix {
namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

void AddOptions(std::string_view list, std::vector<std::string>& options) {
    if (list.empty()) return;
    for (const std::string_view option : Split(list, ',')) options.push_back(DecodedMountField(option));
}

}  // namespace

std::string DecodedMountField(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        text += field[i];
    }
    return text;
}

std::optional<MountEntry> ParseMountLine(std::string_view line) {
    // ID PARENT MAJ:MIN ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
    const std::vector<std::string_view> fields = Split(line, ' ');
    if (fields.size() < 10) return std::nullopt;
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 3 >= fields.size()) return std::nullopt;
    MountEntry entry;
    const auto number = [](std::string_view text, std::uint64_t& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    };
    if (!number(fields[0], entry.id) || !number(fields[1], entry.parent)) return std::nullopt;
    entry.device = std::string(fields[2]);
    entry.root = DecodedMountField(fields[3]);
    entry.point = DecodedMountField(fields[4]);
    AddOptions(fields[5], entry.options);
    entry.type = DecodedMountField(fields[dash + 1]);
    entry.source = DecodedMountField(fields[dash + 2]);
    AddOptions(fields[dash + 3], entry.options);
    return entry;
}

std::vector<MountEntry> ReadMountTable(const std::string& path) {
    std::vector<MountEntry> mounts;
    std::ifstream table(path);
    for (std::string line; std::getline(table, line);)
        if (std::optional<MountEntry> entry = ParseMountLine(line)) mounts.push_back(std::move(*entry));
    return mounts;
}

std::vector<std::string> MountPointsOf(const std::string& path) {
    std::vector<std::string> points;
    for (MountEntry& mount : ReadMountTable(path)) points.push_back(std::move(mount.point));
    return points;
}

}  // namespace purgix
