# The documentation that goes with an installed copy, and the Debian package (cpack -G DEB).
# Named after the package, in lower case as Debian has it (GNUInstallDirs' DOCDIR would say Kelvane).
set(KELVANE_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelvane)
install(FILES README.md DESTINATION ${KELVANE_DOCDIR})
set(KELVANE_MAINTAINER "The Kelvane developers <developers@kelvane.org>"
    CACHE STRING "The Debian package's maintainer, a name and a mail address")

# The licence in Debian's machine-readable copyright format, its text taken from LICENSE: the
# permission notice with every line indented and each empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " KELVANE_LICENSE_TEXT " ${licence}")
configure_file(cmake/debian/copyright.in copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${KELVANE_DOCDIR})

# The package's change log, compressed as Debian keeps it (gzip -9n: no name or time inside).
add_custom_command(OUTPUT changelog.gz
                   COMMAND ${KELVANE_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > changelog.gz
                   DEPENDS cmake/debian/changelog)
add_custom_target(kelvane_changelog ALL DEPENDS changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${KELVANE_DOCDIR})

# The installed programs resolve every symbol when they start, so that the table of the shared
# libraries' addresses is read-only from then on (what Debian's hardening asks, "bindnow").
foreach(program IN ITEMS kelvane kelvane-render)
  target_link_options(${program} PRIVATE LINKER:-z,relro,-z,now)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR Kelvane)
set(CPACK_PACKAGE_CONTACT "${KELVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "resident desktop-wallpaper changer, in Japanese and English")
set(CPACK_PACKAGE_DESCRIPTION "${KELVANE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries it links decide the dependencies; the user interface needs a Japanese font. In a
# Wayland session Qt's Wayland plug-in makes it a native client, which keeps the saved window place
# and opens the tray menu it is asked for on its window; without the plug-in it runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic, qt6-wayland")
include(CPack)
