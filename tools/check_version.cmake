# Fails when the manual page's .TH line or a banner line in it or the docs names
# another version than project() in CMakeLists.txt.
#
# Usage: cmake -DVERSION=0.43 -DSOURCE=<source dir> -P tools/check_version.cmake
if(NOT VERSION OR NOT SOURCE)
  message(FATAL_ERROR "usage: cmake -DVERSION=x.y -DSOURCE=dir -P check_version.cmake")
endif()
set(faults "")

file(STRINGS "${SOURCE}/doc/quv.1" heading REGEX "^\\.TH ")
if(NOT heading MATCHES "\"quv ([0-9.]+)\"")
  string(APPEND faults "doc/quv.1: no \"quv VERSION\" in the .TH line\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND faults "doc/quv.1: .TH names ${CMAKE_MATCH_1}\n")
endif()

set(banners 0)
foreach(document README.md doc/reference.md doc/design.md doc/quv.1)
  file(STRINGS "${SOURCE}/${document}" lines REGEX "Quorvane\\. Version")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "Quorvane\\. Version [0-9.]+" found "${line}")
    foreach(banner IN LISTS found)
      math(EXPR banners "${banners} + 1")
      if(NOT banner STREQUAL "Quorvane. Version ${VERSION}")
        string(APPEND faults "${document}: \"${banner}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(banners EQUAL 0)
  string(APPEND faults "no banner line (Quorvane. Version ...) in README.md or doc/\n")
endif()

if(faults)
  message(FATAL_ERROR "The version is ${VERSION} (project() in CMakeLists.txt), but\n${faults}")
endif()
message(STATUS "version ${VERSION}: the manual page and the docs agree")
