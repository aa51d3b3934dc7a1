# Installing and packaging the Linux saver. xscreensaver runs its savers from
# libexec/xscreensaver and reads their settings-tool files from
# /usr/share/xscreensaver/config only, whatever the prefix; MATE's saver
# lists the desktop entries in share/applications/screensavers but runs
# their programs only from its own and xscreensaver's saver folders.
# `cpack -G DEB` in the build tree makes the Debian package, with the saver
# and the headless renderer. Nothing of the tests or benchmarks is
# installed.
include(GNUInstallDirs)

set(KELVO_PACKAGE_MAINTAINER "Kelvo developers <kelvo@example.org>" CACHE STRING
    "Name and address for the Debian package's Maintainer field and changelog")

set(linux_resources ${CMAKE_SOURCE_DIR}/resources/linux)
set(linux_out ${CMAKE_BINARY_DIR}/linux)
set(saver_directory ${KELVO_SAVER_DIRECTORY})

configure_file(${linux_resources}/kelvo.6.in ${linux_out}/kelvo.6 @ONLY)
configure_file(${linux_resources}/kelvo-frames.1.in ${linux_out}/kelvo-frames.1 @ONLY)
configure_file(${linux_resources}/changelog.in ${linux_out}/changelog @ONLY)
# -9n: smallest, and without the file's name and time, so that two builds of
# one source give the same package.
foreach(document IN ITEMS kelvo.6 kelvo-frames.1 changelog)
  add_custom_command(OUTPUT ${linux_out}/${document}.gz
    COMMAND gzip -9n -c ${linux_out}/${document} > ${linux_out}/${document}.gz
    DEPENDS ${linux_out}/${document} VERBATIM)
endforeach()
add_custom_target(kelvo-linux-documents ALL
  DEPENDS ${linux_out}/kelvo.6.gz ${linux_out}/kelvo-frames.1.gz ${linux_out}/changelog.gz)

# On the user's path as well, as a relative link that holds wherever the
# tree is unpacked.
file(RELATIVE_PATH link_target ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${saver_directory}/kelvo)
file(CREATE_LINK ${link_target} ${linux_out}/kelvo SYMBOLIC)

install(TARGETS kelvo RUNTIME DESTINATION ${saver_directory})
# Where kelvo looks for the rest of itself (ports/linux/CMakeLists.txt): a
# private module, loaded, not run.
install(TARGETS kelvo-program LIBRARY DESTINATION ${KELVO_PROGRAM_MODULE_DIRECTORY}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS kelvo-frames RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${linux_out}/kelvo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${linux_resources}/kelvo.xml DESTINATION /usr/share/xscreensaver/config)
install(FILES ${linux_resources}/kelvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
# MATE's saver runs a saver's program only from its own folders and
# xscreensaver's, /usr/libexec/xscreensaver among them, whatever folder the
# entry's Exec names. Under another prefix (known only when installing:
# `cmake --install --prefix`; cpack's is /usr) a link there names the
# program, as the settings-tool file goes to /usr whatever the prefix.
set(mate_saver_link /usr/libexec/xscreensaver/kelvo)
install(CODE "set(program \"\${CMAKE_INSTALL_PREFIX}/${saver_directory}/kelvo\")
  if(NOT program STREQUAL \"${mate_saver_link}\")
    get_filename_component(folder \"\$ENV{DESTDIR}${mate_saver_link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    message(STATUS \"Linking: \$ENV{DESTDIR}${mate_saver_link} -> \${program}\")
    file(CREATE_LINK \"\${program}\" \"\$ENV{DESTDIR}${mate_saver_link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${mate_saver_link}\")
  endif()")
# The menu entry of the setup dialog, with the icon in the sizes menus ask
# for (drawn by tools/make_icon.py).
install(FILES ${linux_resources}/kelvo-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${linux_resources}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${linux_out}/kelvo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${linux_out}/kelvo-frames.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${linux_resources}/copyright ${linux_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KELVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "liquid ripples screen saver")
set(CPACK_PACKAGE_DESCRIPTION
    "A background picture seen through a rippling liquid surface, lit by a
wandering point light, with rain in spells and two wandering drop makers.
The background is a speckle texture, a checkerboard, a logo, or all three
in turn with cross-fades.
.
It runs under xscreensaver and MATE's screen saver (kelvo --root), or on
its own full screen, and has a setup dialog of its own (kelvo -c).
kelvo-frames computes the same frames without a display, for pictures,
videos and checksums.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time by the full-screen saver, so dpkg-shlibdeps does not
# see it; the version is the one it asked for while the program linked SDL.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.12)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver | mate-screensaver")
set(CPACK_STRIP_FILES ON)
# The settings-tool file goes to an absolute place: install into the
# package's tree through DESTDIR, under the package's own prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
