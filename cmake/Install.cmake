# Where `cmake --install` puts the programs and their files: the standard
# places of GNUInstallDirs. The programs find the read-only files from their
# own folder (disk/ProgramFolders.h) and write into the user's folders.
set(KELVORA_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvora)

install(TARGETS kelvora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kelvora)
  install(TARGETS kelvora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

include(${PROJECT_SOURCE_DIR}/cmake/ResFiles.cmake)
install(FILES ${KELVORA_RES_FILES} DESTINATION ${KELVORA_DATA_DESTINATION})

# The simulated drive set is an example: its images are made beside the copy a user works with.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES res/sim/demo.ini DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The desktop integration: menu entry, AppStream description, icons, the polkit
# action and the launcher that asks for it, the manual page, bash completion.
set(KELVORA_APP_ID io.github.kelvora.Kelvora CACHE STRING "Application id of the desktop files")
set(KELVORA_HOMEPAGE https://kelvora.github.io CACHE STRING "Project home page")
set(KELVORA_SCREENSHOT_URL ${KELVORA_HOMEPAGE}/screenshots CACHE STRING
    "Where docs/*.png are published for software centres")
set(KELVORA_DEVELOPER_ID io.github.kelvora)
set(KELVORA_RELEASE_DATE 2026-12-14)
set(KELVORA_LINUX_DIR ${PROJECT_SOURCE_DIR}/packaging/linux)
set(KELVORA_STAGED ${CMAKE_BINARY_DIR}/packaging)

# Files that name the programs by their absolute paths, which are known only
# when installing (a package is made with a prefix of its own).
function(kelvora_install_configured template output destination)
  install(CODE "
    set(KELVORA_APP_ID ${KELVORA_APP_ID})
    set(KELVORA_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelvora\")
    set(KELVORA_CLI \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelvora-cli\")
    configure_file(${KELVORA_LINUX_DIR}/${template} ${KELVORA_STAGED}/${output} @ONLY)")
  install(FILES ${KELVORA_STAGED}/${output} DESTINATION ${destination})
endfunction()

configure_file(${KELVORA_LINUX_DIR}/kelvora.desktop.in ${KELVORA_STAGED}/${KELVORA_APP_ID}.desktop @ONLY)
configure_file(${KELVORA_LINUX_DIR}/kelvora.metainfo.xml.in ${KELVORA_STAGED}/${KELVORA_APP_ID}.metainfo.xml @ONLY)

if(TARGET kelvora)
  install(PROGRAMS ${KELVORA_LINUX_DIR}/kelvora-root DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${KELVORA_STAGED}/${KELVORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${KELVORA_STAGED}/${KELVORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  kelvora_install_configured(kelvora.policy.in ${KELVORA_APP_ID}.policy ${CMAKE_INSTALL_DATADIR}/polkit-1/actions)

  # The hicolor icons, rendered from the program's own picture at build time.
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(KELVORA_ICON_SVG ${PROJECT_SOURCE_DIR}/app/resources/kelvora.svg)
  set(KELVORA_ICON_SIZES 16 22 24 32 48 64 128 256)
  set(icons)
  foreach(size ${KELVORA_ICON_SIZES})
    set(png ${KELVORA_STAGED}/icons/${size}/${KELVORA_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORA_STAGED}/icons/${size}
                       COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KELVORA_ICON_SVG}
                       DEPENDS ${KELVORA_ICON_SVG} VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(kelvora_icons ALL DEPENDS ${icons})
  install(FILES ${KELVORA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${KELVORA_APP_ID}.svg)
endif()

install(FILES ${KELVORA_LINUX_DIR}/kelvora-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Fleet monitoring: a service and timer that write the drives' health metrics, not enabled on installation.
set(KELVORA_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING "Where the systemd units go, under the prefix")
kelvora_install_configured(kelvora-metrics.service.in kelvora-metrics.service ${KELVORA_SYSTEMD_UNIT_DIR})
install(FILES ${KELVORA_LINUX_DIR}/kelvora-metrics.timer DESTINATION ${KELVORA_SYSTEMD_UNIT_DIR})
install(FILES ${KELVORA_LINUX_DIR}/kelvora-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME kelvora-cli)

# The Debian package: kelvora_<version>_amd64.deb, its library dependencies
# computed from the programs by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kelvora developers")
set(CPACK_PACKAGE_CONTACT "Kelvora developers <kelvora@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk drive diagnostics: identity, SMART and surface tests")
set(CPACK_PACKAGE_DESCRIPTION "Kelvora lists the physical disks with the bus and controller each sits behind,
reads identity and SMART in each drive's own command set (ATA, ATA behind SCSI
layers and USB or FireWire bridges, SCSI), runs the drives' self-tests and
surface tests with a block map, a speed graph and a log of slow and bad blocks.
It has a desktop program and a terminal program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them: the X and Wayland
# platform plugins and the SVG icon engine of the pictures.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "smartmontools")
include(CPack)
