// The system's own word on a failure, for standard error: the boxes keep the
// catalogue's texts, and this keeps the cause.
#pragma once

#include <string>

#include "engine/sys/file_system.h"

namespace purgix {

// Prints "purgix: cannot <action> <path>: <system text>" on standard error.
void LogFailure(const char* action, const std::string& path, SysError error);
// The same with the program's own word: "purgix: cannot <action> <path>: <why>".
void LogFailure(const char* action, const std::string& path, const std::string& why);

}  // namespace purgix
