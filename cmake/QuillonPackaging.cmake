# The Debian package, made by CPack from the install rules: cpack --config build/release/CPackConfig.cmake.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR "The Quillon authors")
set(CPACK_PACKAGE_CONTACT "The Quillon authors <quillon@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk cataloger for discs and drives")
# Lines of the extended description are kept within 80 columns, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Quillon catalogs a volume (a CD, an external drive, any folder) once and"
    "writes one catalog file with every folder and file, its size and date, and"
    "the artist and title of MP3 files. The catalogs are then browsed offline"
    "like a file manager and searched by name, media info, date and size; search"
    "results are saved as text reports."
    ""
    "quillon-cli lists, searches and makes the same catalogs from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories the package makes are 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# The libraries come from the binaries (dpkg-shlibdeps); Qt's platform plugins and FFmpeg's libavformat are
# loaded at run time, so no binary names them: without the plugins no window opens, without libavformat
# videos have no details.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REGEX MATCH "^[0-9]+" QUILLON_AVFORMAT_MAJOR "${QUILLON_AVFORMAT_VERSION}")
if(QUILLON_AVFORMAT_MAJOR)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libavformat${QUILLON_AVFORMAT_MAJOR}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
