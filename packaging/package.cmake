# The Debian package, made by CPack from the install rules: `cpack -G DEB` in a build folder
# configured with CMAKE_INSTALL_PREFIX=/usr (scripts/package.sh does both).
include(GNUInstallDirs)

set(packaging ${CMAKE_CURRENT_LIST_DIR})

# Debian's changelog and copyright, where Debian keeps them; the changelog compressed as its
# policy wants (gzip -9n).
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9 -n -c ${packaging}/debian/changelog > ${changelog}
  DEPENDS ${packaging}/debian/changelog VERBATIM)
add_custom_target(hollowmere-changelog ALL DEPENDS ${changelog})
install(FILES ${packaging}/debian/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/hollowmere)

# Installing (and so CPack) takes what is built instead of building every target first: the
# tests need not be built to make the package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hollowmere)
set(CPACK_PACKAGE_VENDOR Hollowmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Hollowmere <support@hollowmere.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see what takes space on your disks and clean it up")
set(CPACK_PACKAGE_DESCRIPTION "\
Hollowmere is a desktop disk-space analyser. It scans a disk or any folder in
parallel and shows the result as a map of rings beside a list of the folder's
contents, the largest files by kind and a bar that splits the disk's capacity.
From the result you collect items in a cleanup tray and move them to the Trash,
with undo and put back. Folders you cannot open are scanned by a privileged
helper after an administrator's password; hollowmere-scan reports the same
from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://hollowmere.org)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Snapshots are listed through snapper; the helper's checks and its switch through polkit.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "snapper, polkitd, pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/debian/postinst ${packaging}/debian/prerm
  ${packaging}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
