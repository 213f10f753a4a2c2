// The process environment, behind a lookup that tests can replace.
#pragma once

#include <functional>

namespace purgix {

// Looks up one environment variable; returns nullptr when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

// The process environment's value of `name` (getenv), the lookup every
// caller uses outside tests.
const char* ProcessEnvironment(const char* name);

}  // namespace purgix
