// How the desktop names a file in the places it leaves it: its file:// URI
// as GLib makes it (the thumbnail cache and GTK's recent-file list key a
// file by it), the thumbnail's name made from that URI, and the path a URI
// names. GLib does the work, as it does for the programs that write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace purgix {

// The file:// URI of absolute path `path`, as g_filename_to_uri escapes it.
std::string FileUri(const std::string& path);

// The name a freedesktop thumbnail of `key` has: the MD5 digest of `key` (a
// file's URI, or its bare name in a shared repository) in lower-case hex,
// then ".png".
std::string ThumbnailName(std::string_view key);

// The local path a file:// URI names, whatever the case of its scheme and
// escapes; a value that starts with "/" is taken as a path already. nullopt
// for anything else: another scheme, or a host other than "localhost" (a
// file of another machine is not the file here of the same path).
std::optional<std::string> PathOfFileUri(const std::string& uri);

// Whether `path` is absolute with no "." or ".." segment, no repeated and
// no trailing slash: AbsolutePath would give it back as it is.
bool IsPlainAbsolute(std::string_view path);

// An absolute form of `path`: relative to the working folder when it is
// relative, with "." and ".." segments and repeated slashes taken out as the
// file managers' URIs have them.
std::string AbsolutePath(const std::string& path);

}  // namespace purgix
