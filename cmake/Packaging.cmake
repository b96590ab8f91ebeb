# The Debian package: `cpack -G DEB` in the build folder. Installs under
# /usr; the libraries the program links are found by dpkg-shlibdeps, the
# rest of what it needs at run time is named here.
set(CPACK_PACKAGE_NAME glossmere)
set(CPACK_PACKAGE_VENDOR "Glossmere")
set(CPACK_PACKAGE_CONTACT "Glossmere developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for FXT files, the text tables of game modifications")
set(CPACK_PACKAGE_DESCRIPTION
    "Glossmere shows an FXT file (one entry a line: a key, a blank, the text) as a grid of keys and texts, edits them in place and saves the file back byte for byte.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt platform plugins only come recommended with Qt's GUI library; the
# update tools are what the program's per-user registration runs; the
# system's MIME, desktop and icon caches are refreshed by their packages'
# triggers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, xdg-utils")

include(CPack)
