# The Debian package, made from the install rules: "cpack -G DEB" in the
# build tree writes build/puttpartie_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME puttpartie)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Puttpartie")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Minigolf im Netz: Spiel (Puttpartie) und Server (Puttzentrale)")
set(CPACK_PACKAGE_DESCRIPTION "Puttpartie ist ein kleines Minigolfspiel für mehrere Spieler auf einer
Bahn, jeder an seinem eigenen Rechner. Puttzentrale ist der Spielserver,
mit Fenster oder als Dienst (puttzentrale.service).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Puttpartie maintainers <maintainers@puttpartie.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://puttpartie.de/")
# Libraries from the binaries; the window's font is not linked, so it is
# named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/conffiles ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles COPYONLY)
foreach(script postinst prerm postrm)
  file(COPY ${CMAKE_CURRENT_LIST_DIR}/debian/${script} DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/debian
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst
    ${CMAKE_CURRENT_BINARY_DIR}/debian/prerm ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Only what a player installs: no test or benchmark programs.
set(CPACK_STRIP_FILES ON)
include(CPack)
