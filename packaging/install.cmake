# Where an installed copy keeps its files. The program recognises an installed
# copy by these two paths (its executable in <prefix>/bin with
# <prefix>/share/quillbay beside it), so they are fixed here rather than taken
# from GNUInstallDirs.
set(QB_SHARE share/quillbay)

# Who answers for the package (its Maintainer field, the changelog and the
# copyright file); set it when building a package for others.
set(QB_MAINTAINER "quillbay maintainers <maintainers@quillbay.invalid>" CACHE STRING "the package's maintainer")

install(TARGETS quillbay quillbay-initdb RUNTIME DESTINATION bin)
# The test shop serves the demo's pages; no user runs it, so it stays out of the PATH.
install(TARGETS quillbay-test-shop RUNTIME DESTINATION lib/quillbay)

# Read-only resources. The print templates and images come with the windows that
# use them; a tree without them yet still installs.
install(DIRECTORY language/ DESTINATION ${QB_SHARE}/language)
install(DIRECTORY forms/templates/ DESTINATION ${QB_SHARE}/forms/templates OPTIONAL)
install(DIRECTORY images/ DESTINATION ${QB_SHARE}/images OPTIONAL)
install(FILES README.md DESTINATION share/doc/quillbay)

# Manual pages and the changelog, compressed as Debian keeps them, and the
# copyright file; filled in with the version and the maintainer when installing.
install(CODE "
  set(QB_VERSION \"${PROJECT_VERSION}\")
  set(QB_MAINTAINER \"${QB_MAINTAINER}\")
  foreach(page quillbay.1 quillbay-initdb.1 changelog copyright)
    set(source \"${CMAKE_SOURCE_DIR}/packaging/\${page}\")
    if(EXISTS \"\${source}.in\")
      set(source \"\${source}.in\")
    endif()
    configure_file(\"\${source}\" \"${CMAKE_BINARY_DIR}/packaging/\${page}\" @ONLY)
    if(NOT page STREQUAL copyright)
      execute_process(COMMAND gzip -9nf \"${CMAKE_BINARY_DIR}/packaging/\${page}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
")
install(FILES ${CMAKE_BINARY_DIR}/packaging/quillbay.1.gz ${CMAKE_BINARY_DIR}/packaging/quillbay-initdb.1.gz
        DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_BINARY_DIR}/packaging/copyright
        DESTINATION share/doc/quillbay)

# The desktop: menu entry, icon, and an autostart entry that stays off until a
# user switches it on (Hidden=true).
install(FILES packaging/quillbay.desktop DESTINATION share/applications)
install(FILES resources/icons/quillbay-32.png DESTINATION share/icons/hicolor/32x32/apps RENAME quillbay.png)
install(FILES resources/icons/quillbay-48.png DESTINATION share/icons/hicolor/48x48/apps RENAME quillbay.png)
install(FILES resources/icons/quillbay.svg DESTINATION share/icons/hicolor/scalable/apps)
# The autostart entry belongs in /etc for a system install (the package); any
# other prefix keeps it below itself, so an install into a private prefix needs
# no root. Decided when installing: cpack installs with its own prefix.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(qb_autostart /etc/xdg/autostart)
  else()
    set(qb_autostart \"\${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart\")
  endif()
  file(INSTALL \"${CMAKE_SOURCE_DIR}/packaging/quillbay-autostart.desktop\" DESTINATION \"\${qb_autostart}\"
       RENAME quillbay.desktop)
")

# The service and its user. The unit names the executable by its installed path,
# known only when installing (cpack installs with its own prefix).
install(CODE "
  set(QB_BINDIR \"\${CMAKE_INSTALL_PREFIX}/bin\")
  set(QB_DOCDIR \"\${CMAKE_INSTALL_PREFIX}/share/doc/quillbay\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/quillbay.service.in\" \"${CMAKE_BINARY_DIR}/packaging/quillbay.service\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/packaging/quillbay.service DESTINATION lib/systemd/system)
install(FILES packaging/quillbay.sysusers DESTINATION lib/sysusers.d RENAME quillbay.conf)

# The Debian package: cpack -G DEB from the build folder (scripts/package does it
# with a build of its own). Shared-library dependencies come from dpkg-shlibdeps;
# the rest are what the program loads or opens at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps a web shop and the ERP's Firebird database in step")
set(CPACK_PACKAGE_DESCRIPTION
    "A tray program that takes the web shop's new customers, products and orders
into the ERP's Firebird database as numbered sales documents, confirms them
to the shop and sends the stock figures back. An order-review window lets an
operator complete, cancel, reset, search and print orders. It also runs
without a desktop, as a hardened systemd service.")
set(CPACK_PACKAGE_CONTACT "${QB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The embedded engine opens local database files; the tray program needs Qt's
# display plugins and the fonts its windows and printed forms use.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/postinst ${CMAKE_SOURCE_DIR}/packaging/prerm ${CMAKE_SOURCE_DIR}/packaging/postrm
    ${CMAKE_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
