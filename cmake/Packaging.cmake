# Installation and the Debian package. Included last from the top CMakeLists.txt, once every target
# exists.
include(GNUInstallDirs)

install(TARGETS kestrune kestrune-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/kestrune.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/kestrune.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/kestrune.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune)
# The completion is written from the renderer's table of options when the renderer is built.
install(FILES ${KESTRUNE_COMPLETION_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kestrune-render)

set(manual_pages "")
foreach(page kestrune kestrune-render)
  set(manual_page ${CMAKE_CURRENT_BINARY_DIR}/${page}.1)
  configure_file(docs/${page}.1 ${manual_page} @ONLY)
  add_custom_command(
    OUTPUT ${manual_page}.gz
    COMMAND gzip -9n -c ${manual_page} > ${manual_page}.gz
    DEPENDS ${manual_page}
    VERBATIM)
  list(APPEND manual_pages ${manual_page}.gz)
endforeach()
add_custom_target(kestrune-manual ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "Kestrune")
set(CPACK_PACKAGE_CONTACT "Kestrune developers <kestrune@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wire-frame sphere in parallel projection, for teaching")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrune draws a wire-frame sphere in parallel projection, curve by curve, from a viewing\
 direction, a window of the projection plane and two parameter ranges typed into a control panel.\
 It is made for learning and teaching how projection and line rasterizing work. The package also\
 holds kestrune-render, which draws the same picture into a PNG or PPM file without windows, and\
 a turning sphere as numbered frames or one animated GIF.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kestrune)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The run-time dependencies are worked out from the linked libraries (dpkg-shlibdeps), plus Qt's
# platform plugins (loaded at run time, so dpkg-shlibdeps cannot see them) and a font
# so the windows have text on a bare machine.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)
