# Where the programs and their data go, and the build flags of a Debian
# package. Included before GNUInstallDirs, so that every install rule and
# the programs' own lookup of their data follow it.

# Debian's places for a game: programs in games/, data in share/games/<name>.
# A plain variable, not the cache: a build tree configured before keeps no
# stale bin/.
set(CMAKE_INSTALL_BINDIR games)
include(GNUInstallDirs)
set(PUTT_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/games/puttpartie)

# The hardening flags dpkg-buildflags gives (fortify, stack protector,
# format security, relro, bindnow; the compiler makes PIE by default there).
# Its optimisation and debug flags are left to the build type. Not with the
# sanitizers, whose own checks fortify would hide, nor without optimisation,
# which fortify needs.
option(PUTT_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(PUTT_DPKG_BUILDFLAGS dpkg-buildflags)
if(PUTT_HARDENING AND PUTT_DPKG_BUILDFLAGS AND NOT PUTT_SANITIZE AND NOT PUTT_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${PUTT_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
    list(APPEND PUTT_HARDENING_FLAGS ${flags})
  endforeach()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  message(STATUS "Hardening: ${PUTT_HARDENING_FLAGS}")
endif()
