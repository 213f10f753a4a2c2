# purgix_flags: what every target of ours is compiled and linked with.
#
# Warnings, and -Werror with PURGIX_WERROR. Then the hardening of Debian's
# packages (dpkg-buildflags with hardening=+all), written here so that a
# plain `cmake` build gets it too: stack protector, stack-clash protection,
# control-flow protection, fortified libc calls, full RELRO with immediate
# binding, and a position-independent executable. Flags already given by the
# caller (CXXFLAGS from dpkg-buildflags) are not given twice.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

add_library(purgix_flags INTERFACE)
target_compile_options(purgix_flags INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${PURGIX_WERROR}>:-Werror>)

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "purgix_has${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    target_compile_options(purgix_flags INTERFACE ${flag})
  endif()
endforeach()

# _FORTIFY_SOURCE does nothing without optimisation, and warns so: only in
# the optimised builds (a Debian build brings its own, with its -O2).
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE" AND NOT "$ENV{CPPFLAGS}" MATCHES "_FORTIFY_SOURCE")
  target_compile_definitions(purgix_flags INTERFACE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()

target_link_options(purgix_flags INTERFACE LINKER:-z,relro LINKER:-z,now)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported()

# The sanitizer builds of the tests: "address" (AddressSanitizer with
# UndefinedBehaviorSanitizer, every finding fatal) or "thread"
# (ThreadSanitizer). The product is never built with them.
set(PURGIX_SANITIZE "" CACHE STRING "Sanitizers to build with: address (address and undefined) or thread")
set_property(CACHE PURGIX_SANITIZE PROPERTY STRINGS "" address thread)
if(PURGIX_SANITIZE STREQUAL "address")
  set(purgix_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(PURGIX_SANITIZE STREQUAL "thread")
  set(purgix_sanitizers -fsanitize=thread)
elseif(NOT PURGIX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "PURGIX_SANITIZE is address, thread or empty, not ${PURGIX_SANITIZE}")
endif()
if(purgix_sanitizers)
  # GCC 12 warns of uninitialised members inside libstdc++'s <regex> and
  # <functional> once the sanitizers' checks are inlined: not our code.
  target_compile_options(purgix_flags INTERFACE ${purgix_sanitizers} -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  target_link_options(purgix_flags INTERFACE ${purgix_sanitizers})
endif()
