# `cpack -G DEB` in the build folder: one Debian package, rankdesk, of everything the install
# rules put under /usr. dpkg-shlibdeps finds the libraries the programs link; Qt's platform
# plugins are loaded at run time, so they are named here, and the browser that opens the
# listings comes through xdg-open.
set(CPACK_PACKAGE_NAME rankdesk)
set(CPACK_PACKAGE_VENDOR "Rankdesk maintainers")
set(CPACK_PACKAGE_CONTACT "Rankdesk maintainers <${RANKDESK_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for a chess federation's Elo rating list")
set(CPACK_PACKAGE_DESCRIPTION
  "Rankdesk opens the player and club tables (dBase files with FoxPro compound\n"
  "index files) of a rating period and shows the players in a live grid: ordered\n"
  "by name, licence, Elo or games, searched while typing, narrowed by province,\n"
  "club, year, games and sex, corrected in place and written as an HTML page.\n"
  "Its interface is Spanish, with Basque from a catalogue.\n"
  "\n"
  "The package also brings xbtool, an inspector of dBase tables and their index\n"
  "files, and hitc, the compiler of translation catalogues.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${RANKDESK_WEB_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (file dialogs, standard buttons) in Spanish come from qt6-translations-l10n.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
