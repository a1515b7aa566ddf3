# The warnings of every target of the project; errors only when asked (KELVANE_WERROR), so that a
# packager's newer compiler does not break the build over a new warning.
add_library(kelvane_warnings INTERFACE)
target_compile_options(kelvane_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
if(KELVANE_WERROR)
  target_compile_options(kelvane_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O3 reports memcpy overlaps and bounds inside its own inlined std::string and
# std::vector code (a string built with operator+, a vector insert) that cannot happen; those two
# stay warnings there, so a Release build is not stopped by the standard library's false alarms.
if(KELVANE_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kelvane_warnings INTERFACE -Wno-error=restrict -Wno-error=array-bounds)
endif()
