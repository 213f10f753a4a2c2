#include "engine/beyond/leftover_names.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace purgix {
namespace {

// A string GLib made, freed with g_free.
struct GlibFree {
    void operator()(void* text) const { g_free(text); }
};
using GlibText = std::unique_ptr<char, GlibFree>;

}  // namespace

std::string FileUri(const std::string& path) {
    const GlibText uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri != nullptr ? std::string(uri.get()) : std::string();
}

std::string ThumbnailName(std::string_view key) {
    const GlibText digest(g_compute_checksum_for_string(G_CHECKSUM_MD5, key.data(), static_cast<gssize>(key.size())));
    return std::string(digest.get()) + ".png";
}

std::optional<std::string> PathOfFileUri(const std::string& uri) {
    if (uri.starts_with('/')) return uri;
    char* host = nullptr;
    const GlibText path(g_filename_from_uri(uri.c_str(), &host, nullptr));
    const GlibText hostName(host);
    if (path == nullptr) return std::nullopt;
    if (hostName != nullptr && g_ascii_strcasecmp(hostName.get(), "localhost") != 0) return std::nullopt;
    return std::string(path.get());
}

bool IsPlainAbsolute(std::string_view path) {
    if (!path.starts_with('/')) return false;
    if (path.size() == 1) return true;
    if (path.ends_with('/') || path.ends_with("/.") || path.ends_with("/..")) return false;
    return path.find("//") == std::string_view::npos && path.find("/./") == std::string_view::npos &&
           path.find("/../") == std::string_view::npos;
}

std::string AbsolutePath(const std::string& path) {
    std::filesystem::path absolute(path);
    if (absolute.is_relative()) {
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr) absolute = std::filesystem::path(here) / absolute;
    }
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

}  // namespace purgix
