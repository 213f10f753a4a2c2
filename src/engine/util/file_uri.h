// A file's path as a file:// URI, escaped as GLib's g_filename_to_uri
// escapes it: what the thumbnail cache and GTK's recent-file list key a file
// by. And back: the path a file:// URI (or a bare path) names, whatever the
// case of its escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace purgix {

// `path` must be absolute.
std::string FileUri(std::string_view path);

// The path of a "file://" or "file:" URI, unescaped; a value that starts
// with "/" is taken as a path already. nullopt for anything else (another
// scheme, another host).
std::optional<std::string> PathOfFileUri(std::string_view uri);

// Whether `path` is absolute with no "." or ".." segment, no repeated and
// no trailing slash: AbsolutePath would give it back as it is.
bool IsPlainAbsolute(std::string_view path);

// An absolute form of `path`: relative to the working folder when it is
// relative, with "." and ".." segments and repeated slashes taken out as the
// file managers' URIs have them.
std::string AbsolutePath(const std::string& path);

}  // namespace purgix
