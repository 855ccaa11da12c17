# Installs the program with its desktop entry, AppStream metainfo and manual page, and
# describes the Debian package that `cpack -G DEB` builds from that installation.

# The manual page is help2man's rendering of `sonimer --help` and `--version`, so it lists
# exactly the options the program itself knows.
find_program(SONIMER_HELP2MAN help2man REQUIRED)
set(SONIMER_MAN_PAGE ${CMAKE_BINARY_DIR}/sonimer.1)
add_custom_command(
    OUTPUT ${SONIMER_MAN_PAGE}
    COMMAND ${SONIMER_HELP2MAN} --no-info --no-discard-stderr
            --name "record spoken prompts, one WAV file per prompt"
            --output ${SONIMER_MAN_PAGE} $<TARGET_FILE:sonimer>
    DEPENDS sonimer
    COMMENT "Writing the manual page from sonimer --help")
add_custom_target(sonimer_man_page ALL DEPENDS ${SONIMER_MAN_PAGE})
install(FILES ${SONIMER_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES app/io.sonimer.Sonimer.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME sonimer)
set(CPACK_PACKAGE_VENDOR "Sonimer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Record spoken prompts from a workbook, one WAV file per prompt")
set(CPACK_PACKAGE_CONTACT "Sonimer <maintainers@sonimer.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# cpack installs from the build tree without building it (a Ninja tree has no preinstall step
# for it to run), so its first step builds what the installation holds: the program and its
# manual page, which tools/run.sh may not have built yet.
set(CPACK_SONIMER_BUILD_INSTALLED ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}
    --target sonimer sonimer_man_page)
set(CPACK_INSTALL_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/BuildInstalled.cmake)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)
