# The documentation that goes with an installed copy, and the Debian package (cpack -G DEB).
# Named after the package, in lower case as Debian has it (GNUInstallDirs' DOCDIR would say Kelvane).
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR Kelvane)
set(CPACK_PACKAGE_CONTACT "Kelvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "resident desktop-wallpaper changer with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION "Kelvane sits in the notification area, browses folders of pictures
(JPEG, PNG, WebP, GIF, TIFF, HEIF, AVIF, JPEG XL, BMP), previews each one
as the desktop will show it and sets it as the wallpaper, by hand or on
a timer.")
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
