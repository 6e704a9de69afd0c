# Where `cmake --install` puts the programs, the protocol templates, the desktop entry and its
# icon, and the Debian package CPack makes of them (`cpack -G DEB` in the build folder).
# The programs install where their targets are defined; this file adds the rest.

if(TARGET provixm-base)
  install(TARGETS provixm-base RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The sample protocol templates; the program reads them from "Report" in its working folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Report
  DESTINATION ${CMAKE_INSTALL_DATADIR}/provixm
  FILES_MATCHING PATTERN "*.html")

if(TARGET provixm)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/provixm.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/src/gui/resources/icons/provixm.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# A manual page per program, the changelog and the copyright, compressed as Debian keeps them.
set(PROVIXM_PROGRAMS provixm-run provixm-db provixm-standsim)
foreach(program provixm provixm-base)
  if(TARGET ${program})
    list(APPEND PROVIXM_PROGRAMS ${program})
  endif()
endforeach()
set(PROVIXM_PACKAGE_DOCS "")
foreach(program ${PROVIXM_PROGRAMS})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/cmake/man/${program}.1 > ${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/man/${program}.1 VERBATIM)
  list(APPEND PROVIXM_PACKAGE_DOCS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(PROVIXM_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${PROVIXM_CHANGELOG}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${PROVIXM_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog VERBATIM)
add_custom_target(provixm_package_docs ALL DEPENDS ${PROVIXM_PACKAGE_DOCS} ${PROVIXM_CHANGELOG})
install(FILES ${PROVIXM_CHANGELOG} ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/provixm)

# The package is made from a tree already built (scripts/build, scripts/test): CPack then only
# installs, instead of walking every test target's build rules again first (about a minute).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME provixm)
set(CPACK_PACKAGE_VENDOR "ProvixM")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Control program for an electricity meter test stand")
# Lines of at most 80 characters, as Debian's control files keep them.
set(CPACK_PACKAGE_DESCRIPTION [=[ProvixM drives a three-place stand that verifies and adjusts electricity
meters over a serial line: automatic verification, adjustment and manual work
point by point, live meter errors, an SQLite archive forwarded to a laboratory
archive server, and protocols from templates. It ships the desktop program,
a headless runner, the database tool, the database editor and a stand
simulator.]=])
set(CPACK_PACKAGE_CONTACT "ProvixM developers <provixm@provixm.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps (libpq and libsodium among them); what Qt loads at run time is named by
# hand: the SQLite driver of the stand's file, the PostgreSQL driver of the laboratory archive,
# the platform plugins that show a window and Qt's Russian texts for its own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")

include(CPack)
