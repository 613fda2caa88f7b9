# Installing the demo, after Debian's layout for games, and its Debian package
# (CPack's DEB generator; scripts/package.sh builds it):
#
#   <prefix>/games/zelkar14, zelkar14-capture, zelkar14-tunnel    the commands: small
#                                   launchers that give each program its data folder
#   <prefix>/lib/games/zelkar14/    demo, capture, tunnel-preview: the programs
#   <prefix>/share/games/zelkar14/data/   the assets, as the build tree's data/;
#                                   the font is a link to the system's GNU FreeFont
#   <prefix>/share/applications/, icons/, metainfo/   the menu entry, its icon
#                                   (drawn by make_pictures) and the AppStream data
#   <prefix>/share/man/man6/        a manual page per command
#   <prefix>/share/doc/zelkar14/    copyright and changelog
#
# The programs themselves are unchanged: they read data/ below their working
# directory, so the build tree keeps running them from build/.
#
# Nothing here runs at install time: the package has no maintainer scripts.

set(PKG_NAME zelkar14)
# The AppStream component's id, and the name of the menu entry after it.
set(PKG_APP_ID example.zelkar14.demo)
# Where the project hosts its browser version (the site archive, with the
# screenshot beside index.html): the AppStream data's home page and the
# address of its screenshot. The project has no address yet: the default
# names the package under the reserved .example domain, which no one serves
# and nothing here fetches; -DZELKAR14_SITE_URL=... sets the real one.
set(ZELKAR14_SITE_URL "https://${PKG_NAME}.example/" CACHE STRING "Where the browser version is hosted")
set(PKG_MAINTAINER "zelkar14 maintainers <maintainers@${PKG_NAME}.example>")
# The date of this version: the changelog's and the AppStream release's.
set(PKG_RELEASE_DATE 2026-12-13)
set(PKG_RELEASE_DATE_822 "Sun, 13 Dec 2026 12:00:00 +0000")

set(PKG_BINDIR games)
set(PKG_LIBDIR lib/games/${PKG_NAME})
set(PKG_DATADIR share/games/${PKG_NAME})
set(PKG_DOCDIR share/doc/${PKG_NAME})
set(PKG_LIBDIR_ABS ${CMAKE_INSTALL_PREFIX}/${PKG_LIBDIR})
set(PKG_DATADIR_ABS ${CMAKE_INSTALL_PREFIX}/${PKG_DATADIR})
set(PKG_SOURCE ${CMAKE_CURRENT_LIST_DIR})
set(PKG_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${PKG_OUT}/man)

# The launchers, with this tree's install prefix written in.
foreach(launcher zelkar14 zelkar14-capture zelkar14-tunnel)
  configure_file(${PKG_SOURCE}/${launcher}.in ${PKG_OUT}/${launcher} @ONLY)
endforeach()
configure_file(${PKG_SOURCE}/zelkar14.desktop.in ${PKG_OUT}/${PKG_APP_ID}.desktop @ONLY)
configure_file(${PKG_SOURCE}/zelkar14.metainfo.xml.in ${PKG_OUT}/${PKG_APP_ID}.metainfo.xml @ONLY)
configure_file(${PKG_SOURCE}/changelog.in ${PKG_OUT}/changelog @ONLY)

# The font: a link to the system's copy (package fonts-freefont-ttf, which the
# package depends on; the build tree copies the same file). Relative where
# both lie below /usr/share, as Debian wants links within one top folder.
set(PKG_FONT /usr/share/fonts/truetype/freefont/FreeMonoBold.ttf)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(PKG_FONT ../../../../fonts/truetype/freefont/FreeMonoBold.ttf)
endif()
file(CREATE_LINK ${PKG_FONT} ${PKG_OUT}/FreeMonoBold.ttf SYMBOLIC)

# The icon, drawn by the project's picture tool; the manual pages and the
# changelog compressed as Debian ships them (no name, no time stamp in the gzip
# header, so the same bytes on every build).
set(PKG_ICON ${PKG_OUT}/zelkar14.png)
add_custom_command(OUTPUT ${PKG_ICON}
  COMMAND make_pictures --icon ${PKG_ICON}
  DEPENDS make_pictures
  COMMENT "Drawing the icon"
  VERBATIM)
set(PKG_COMPRESSED)
foreach(page zelkar14.6 zelkar14-capture.6 zelkar14-tunnel.6)
  configure_file(${PKG_SOURCE}/man/${page} ${PKG_OUT}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${PKG_OUT}/man/${page}.gz
    COMMAND gzip -9nkf ${PKG_OUT}/man/${page}
    DEPENDS ${PKG_OUT}/man/${page}
    VERBATIM)
  list(APPEND PKG_COMPRESSED ${PKG_OUT}/man/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${PKG_OUT}/changelog.gz
  COMMAND gzip -9nkf ${PKG_OUT}/changelog
  DEPENDS ${PKG_OUT}/changelog
  VERBATIM)
list(APPEND PKG_COMPRESSED ${PKG_OUT}/changelog.gz)
# Made by the default build, like the programs and the assets, so that
# installing needs nothing more.
add_custom_target(package-files ALL DEPENDS ${PKG_ICON} ${PKG_COMPRESSED})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS demo capture tunnel-preview RUNTIME DESTINATION ${PKG_LIBDIR})
install(PROGRAMS ${PKG_OUT}/zelkar14 ${PKG_OUT}/zelkar14-capture ${PKG_OUT}/zelkar14-tunnel
  DESTINATION ${PKG_BINDIR})
install(FILES ${DEMO_DATA_DIR}/zelkar14.ogg DESTINATION ${PKG_DATADIR}/data)
install(FILES ${DEMO_DATA_DIR}/scroller/back.png ${DEMO_DATA_DIR}/scroller/anim.png
  ${DEMO_DATA_DIR}/scroller/yoba.png ${PKG_OUT}/FreeMonoBold.ttf
  DESTINATION ${PKG_DATADIR}/data/scroller)
install(FILES ${DEMO_DATA_DIR}/tunnel/gates0.png ${DEMO_DATA_DIR}/tunnel/gates1.png
  ${DEMO_DATA_DIR}/tunnel/gates2.png DESTINATION ${PKG_DATADIR}/data/tunnel)
install(FILES ${PKG_OUT}/${PKG_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${PKG_ICON} DESTINATION share/icons/hicolor/256x256/apps)
install(FILES ${PKG_OUT}/${PKG_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PKG_OUT}/man/zelkar14.6.gz ${PKG_OUT}/man/zelkar14-capture.6.gz
  ${PKG_OUT}/man/zelkar14-tunnel.6.gz DESTINATION share/man/man6)
install(FILES ${PKG_SOURCE}/copyright ${PKG_OUT}/changelog.gz DESTINATION ${PKG_DOCDIR})

# The Debian package: zelkar14_<version>_<arch>.deb. Its library dependencies
# come from dpkg-shlibdeps; the font is a dependency of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PKG_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_CONTACT ${PKG_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PKG_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-freefont-ttf)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZELKAR14_SITE_URL})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual demo with a text scroller")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A 1024x768 OpenGL window plays one music track once and shows a text\n"
  "scroller of magnified words over a night sky, an animated sprite, and two\n"
  "mirrored groups of sprites that pulse with four spectrum bands of the music.\n"
  "Escape or closing the window ends it.\n"
  "\n"
  "zelkar14-capture renders the demo offline into a video file (H.264 and AAC)\n"
  "or one frame into a PNG picture, without a display or a sound card;\n"
  "zelkar14-tunnel previews a second part, a tunnel of textured gates.")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# The version for scripts (the site archive's name).
file(WRITE ${CMAKE_BINARY_DIR}/VERSION "${PROJECT_VERSION}\n")
