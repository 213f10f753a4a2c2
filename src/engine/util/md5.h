// MD5 (RFC 1321), as the freedesktop thumbnail cache names its pictures:
// the 32 lower-case hex digits of the digest of a file's URI. Used for
// names only, never for anything that needs a secure hash.
#pragma once

#include <string>
#include <string_view>

namespace purgix {

std::string Md5Hex(std::string_view data);

}  // namespace purgix
