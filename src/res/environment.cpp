/*
 * Forwards to getenv, so the returned pointer refers to the environment's own storage and is not
 * the caller's to free.
 */
#include "res/environment.h"

#include <cstdlib>

namespace purgix {

const char* ProcessEnvironment(const char* name) { return std::getenv(name); }

}  // namespace purgix
