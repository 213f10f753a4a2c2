// A home folder on a mounted test image, as the places the job looks for
// what destroyed files leave behind (thumbnails, recent-file lists): its
// caches and data under it, the folders themselves made by the test.
#pragma once

#include <unistd.h>

#include <string>

#include "engine/beyond/leftovers.h"

namespace purgix::test {

// `root`/home, with the base folders a desktop session gives it by default.
inline LeftoverPlaces HomeOnImage(const std::string& root) {
    LeftoverPlaces places;
    places.home = root + "/home";
    places.cacheHome = places.home + "/.cache";
    places.dataHome = places.home + "/.local/share";
    places.uid = ::getuid();
    places.mountInfo = "/dev/null";
    return places;
}

}  // namespace purgix::test
