# Installed layout (FHS): programs in bin/, what they read beside them in
# share/morvakin/ (where the program looks from ../share/morvakin/), the udev
# rule that gives the seated user the keyboard, desktop integration, manual
# pages and the package's documents. `cd build && cpack` makes the .deb.
include(GNUInstallDirs)

set(MORVAKIN_MAINTAINER "Morvakin Developers <dev@morvakin.invalid>" CACHE STRING
    "Maintainer of the Debian package (name and mail address)")
set(MORVAKIN_HOMEPAGE "https://morvakin.invalid" CACHE STRING
    "Home page of the project, also the base of the screenshot in the AppStream metadata")
set(MORVAKIN_APPSTREAM_ID "org.morvakin.morvakin")

set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated})

# The changelog's newest entry must be the project's version: the package's
# version comes from CMake, the release date from the changelog.
file(STRINGS ${packaging}/changelog changelog_lines)
list(GET changelog_lines 0 changelog_head)
if(NOT changelog_head MATCHES "^morvakin \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()
list(FILTER changelog_lines INCLUDE REGEX "^ -- ")
list(GET changelog_lines 0 changelog_trailer)
if(NOT changelog_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: no date in \"${changelog_trailer}\"")
endif()
set(release_year ${CMAKE_MATCH_3})
math(EXPR release_day ${CMAKE_MATCH_1})
list(FIND "Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec" ${CMAKE_MATCH_2} release_month)
math(EXPR release_month "${release_month} + 1")
foreach(part release_month release_day)
  if(${part} LESS 10)
    set(${part} 0${${part}})
  endif()
endforeach()
set(MORVAKIN_RELEASE_DATE ${release_year}-${release_month}-${release_day})
configure_file(${packaging}/morvakin.metainfo.xml.in
               ${generated}/${MORVAKIN_APPSTREAM_ID}.metainfo.xml @ONLY)

# Manual pages are made from the programs' own --help and --version, so they
# say what the programs do; the .h2m files add what help leaves out.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(manual_pages)
foreach(program morvakin morvakinctl)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(page ${generated}/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${HELP2MAN} --no-info --section=1 --include=${packaging}/${program}.h2m
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${program} ${packaging}/${program}.h2m
    COMMENT "Making the manual page ${program}(1)")
  list(APPEND manual_pages ${page}.gz)
endforeach()
add_custom_command(
  OUTPUT ${generated}/changelog.gz
  COMMAND ${GZIP} -9nc ${packaging}/changelog > ${generated}/changelog.gz
  DEPENDS ${packaging}/changelog)
add_custom_target(morvakin_package_documents ALL DEPENDS ${manual_pages} ${generated}/changelog.gz)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS morvakin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET morvakinctl)
  install(TARGETS morvakinctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaging}/morvakinctl.bash-completion RENAME morvakinctl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
install(DIRECTORY resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/morvakin)
# The skin pictures are made at build time beside the copied skin files.
install(DIRECTORY ${CMAKE_BINARY_DIR}/Skins/ DESTINATION ${CMAKE_INSTALL_DATADIR}/morvakin/Skins
        FILES_MATCHING PATTERN "*.png" PATTERN "*.jpg" PATTERN "*.bmp")
install(FILES ${packaging}/70-morvakin.rules DESTINATION lib/udev/rules.d)
install(FILES ${packaging}/morvakin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/morvakin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${generated}/${MORVAKIN_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright ${generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morvakin)

# The autostart entry belongs in /etc/xdg/autostart when installed under
# /usr (the Debian package included), and in etc/xdg/autostart of any other
# prefix; the path is worked out when installing, because the package is
# staged under a prefix that only ends in /usr.
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "/usr/?$")
    set(MORVAKIN_AUTOSTART_DIR ../etc/xdg/autostart)
  else()
    set(MORVAKIN_AUTOSTART_DIR etc/xdg/autostart)
  endif()
]])
install(FILES ${packaging}/morvakin-autostart.desktop RENAME morvakin.desktop
        DESTINATION \${MORVAKIN_AUTOSTART_DIR})
# Files under /etc are the administrator's: dpkg keeps their changes.
file(WRITE ${generated}/conffiles "/etc/xdg/autostart/morvakin.desktop\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvakin)
set(CPACK_PACKAGE_VENDOR "Morvakin Developers")
set(CPACK_PACKAGE_CONTACT "${MORVAKIN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration program for a USB gaming keyboard")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Morvakin sets up the Keldora wired USB gaming keyboard, which keeps every
setting itself: what each key and G key of its three onboard profiles does
(another key, a modifier, a mouse button, a multimedia or keyboard function,
or a macro), macros recorded and edited in the program, the lighting effect,
brightness, speed and colours of each profile with per-key colours, the
active profile and the report rate. Configuration files can be exported,
imported and kept in a profile manager.

The program lives in the tray and starts there at log-in. The command
morvakinctl does the same from scripts. A udev rule gives the user at the
machine access to the keyboard.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MORVAKIN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${generated}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The platform plugins (X11, Wayland) are a package of their own.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
include(CPack)
