# Install layout (GNU dirs under the prefix) and the Debian package.
#
#   bin/strandly, bin/strandly-cli
#   share/strandly/                     the data files (enzyme list, sounds, user guide)
#   share/applications/, share/metainfo/, share/icons/hicolor/, share/mime/packages/
#   share/man/man1/strandly-cli.1.gz, share/bash-completion/completions/strandly-cli
#   share/doc/strandly/copyright
#
# The programs look for their data beside the executable first (the build tree), then in
# ../share/strandly (core/data_folder.h), so the same binaries run from either place.

include(GNUInstallDirs)

set(STRANDLY_APP_ID org.strandly.Strandly)
set(STRANDLY_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)

install(TARGETS strandly-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET strandly)
  install(TARGETS strandly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/strandly)

# Desktop integration.
configure_file(${STRANDLY_DIST_DIR}/${STRANDLY_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/dist/${STRANDLY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${STRANDLY_DIST_DIR}/${STRANDLY_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${STRANDLY_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${STRANDLY_DIST_DIR}/strandly-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME strandly.xml)
install(FILES ${CMAKE_SOURCE_DIR}/mainwindow/ui/icons/strandly.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${STRANDLY_DIST_DIR}/icons/strandly_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME strandly.png)
endforeach()

# The manual page, compressed as Debian ships manual pages.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/strandly-cli.1.gz
  COMMAND gzip -9 -n -c ${STRANDLY_DIST_DIR}/strandly-cli.1 > ${CMAKE_BINARY_DIR}/dist/strandly-cli.1.gz
  DEPENDS ${STRANDLY_DIST_DIR}/strandly-cli.1
  COMMENT "Compressing the strandly-cli manual page")
add_custom_target(strandly_man ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/strandly-cli.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/dist/strandly-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${STRANDLY_DIST_DIR}/strandly-cli.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME strandly-cli)
install(FILES ${STRANDLY_DIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/strandly)

# The Debian package: strandly_VERSION_ARCH.deb.
set(STRANDLY_PACKAGE_MAINTAINER "Strandly developers <strandly@localhost>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME strandly)
set(CPACK_PACKAGE_VENDOR "Strandly developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DNA sequence tool: clean, translate and analyse DNA")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Strandly is a desktop tool for molecular biologists: paste or open a DNA sequence,
clean it to its bases, look at its complement, reverse, translation and numbered layouts,
draw its restriction map, search primers, check primer pairs and search similar stretches.
strandly-cli runs the same analyses from the command line, for scripts and workflows.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STRANDLY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its display plugins at run time, so no library dependency names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
include(CPack)
