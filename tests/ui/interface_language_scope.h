// Sets the interface language for the life of a test.
#pragma once

#include "support/scoped_environment.h"

namespace purgix {

using InterfaceLanguageScope = test::ScopedLocale;

}  // namespace purgix
