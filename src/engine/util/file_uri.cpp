/*
 * Turns paths into file URIs and back, and brings paths to one spelling. FileUri copies the bytes
 * KeptInPath accepts and escapes the others; PathOfFileUri strips the scheme and decodes escapes
 * through HexValue. IsPlainAbsolute tests by string search alone, while AbsolutePath builds its
 * result with std::filesystem.
 */
#include "engine/util/file_uri.h"

#include <unistd.h>

#include <filesystem>

namespace purgix {
namespace {

// The bytes a path keeps unescaped: letters, digits and !$&'()*+,-./:=@_~.
bool KeptInPath(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case '-':
        case '.':
        case '/':
        case ':':
        case '=':
        case '@':
        case '_':
        case '~': return true;
        default: return false;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string FileUri(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        // Unsigned, so that the shift below gives an index 0..15 for bytes above 127 too: 0xC3
        // becomes %C3.
        const auto byte = static_cast<unsigned char>(c);
        if (KeptInPath(byte)) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

std::optional<std::string> PathOfFileUri(std::string_view uri) {
    if (uri.starts_with("file://")) uri.remove_prefix(7);
    else if (uri.starts_with("file:")) uri.remove_prefix(5);
    if (!uri.starts_with('/')) return std::nullopt;  // another host, or no path
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        int high = -1, low = -1;
        // Both digits must lie inside the text and be hex; otherwise the percent sign is copied as
        // it stands. "%2f" gives 2 * 16 + 15 = 47, a slash.
        if (uri[i] == '%' && i + 2 < uri.size() && (high = HexValue(uri[i + 1])) >= 0 &&
            (low = HexValue(uri[i + 2])) >= 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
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
    // lexically_normal keeps a trailing slash ("/a/b/../" becomes "/a/"); the size test spares the
    // root.
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

}  // namespace purgix
