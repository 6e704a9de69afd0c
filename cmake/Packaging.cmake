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

set(CPACK_PACKAGE_NAME provixm)
set(CPACK_PACKAGE_VENDOR "ProvixM")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Control program for an electricity meter test stand")
set(CPACK_PACKAGE_DESCRIPTION
  "ProvixM drives a three-place stand that verifies and adjusts electricity meters over a serial \
line: automatic verification, adjustment and manual work point by point, live meter errors, \
an SQLite archive and protocols from templates. It ships the desktop program, a headless runner, \
the database tool and a stand simulator.")
set(CPACK_PACKAGE_CONTACT "ProvixM developers <provixm@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; what Qt loads at run time is named by hand: the SQLite
# driver, the platform plugins that show a window and Qt's Russian texts for its own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")

include(CPack)
