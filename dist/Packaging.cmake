# The Debian packages, made from the install rules' components: "cpack -G DEB"
# in the build tree writes build/<package>_<version>_<arch>.deb for
#   puttzentrale      the headless server and its service: QtCore only, no
#                     GUI, X or GL library in its dependencies
#   puttzentrale-gui  the server window
#   puttpartie        the client
#   puttpartie-data   the courses, for every architecture
set(CPACK_PACKAGE_NAME puttpartie)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Puttpartie")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Puttpartie maintainers <maintainers@puttpartie.invalid>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL server window client data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE puttpartie)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://puttpartie.de/")
# Libraries from the binaries (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(data_dep "puttpartie-data (= ${PROJECT_VERSION})")
# Up to 1.0 one package "puttpartie" held everything; the files that moved
# to another package are taken over from it.
set(before_split "puttpartie (<< 1.1)")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME puttzentrale)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "game server for network minigolf (headless)
Puttzentrale-headless is the server of the minigolf game Puttpartie,
without a window: it keeps the players and moves the balls, logs to
standard output, and runs as the service puttzentrale.service, or one
server a port as puttzentrale@PORT.service (neither switched on by
installing). It keeps results, best rounds and the tables' state in
SQLite or PostgreSQL. It needs no graphical library.")
# The database drivers are plugins, which dpkg-shlibdeps does not see:
# SQLite is the default, PostgreSQL for a fleet on one database server.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${data_dep}, libqt6sql6-sqlite")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_DEBIAN_SERVER_PACKAGE_REPLACES "${before_split}")
set(CPACK_DEBIAN_SERVER_PACKAGE_BREAKS "${before_split}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/conffiles ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles COPYONLY)
foreach(script postinst prerm postrm)
  file(COPY ${CMAKE_CURRENT_LIST_DIR}/debian/${script} DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/debian
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst
    ${CMAKE_CURRENT_BINARY_DIR}/debian/prerm ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm)

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME puttzentrale-gui)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION "game server for network minigolf, with a window
Puttzentrale is the server of the minigolf game Puttpartie in a window:
start and reset the server and watch every request and reply.
Started with --headless it runs without the window.")
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "${data_dep}, libqt6sql6-sqlite")
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "fonts-dejavu-core, libqt6sql6-psql")
set(CPACK_DEBIAN_WINDOW_PACKAGE_REPLACES "${before_split}")
set(CPACK_DEBIAN_WINDOW_PACKAGE_BREAKS "${before_split}")

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME puttpartie)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "network minigolf for several players
Puttpartie is a small minigolf game for several players on one course,
each at their own computer. One of them runs the server (package
puttzentrale or puttzentrale-gui), the others join it with a nickname and
watch every ball roll.")
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "${data_dep}")
# The window's font is not linked, so it is named by hand.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS "puttzentrale")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME puttpartie-data)
set(CPACK_COMPONENT_DATA_DESCRIPTION "network minigolf - courses
The courses of the minigolf game Puttpartie, for its client and its
server: the default course and a set of nine holes.")
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)

# Only what a player installs: no test or benchmark programs.
set(CPACK_STRIP_FILES ON)
include(CPack)
