# What `cmake --install` puts where (GNUInstallDirs): the programs in bin, the catalogues in
# share/rankdesk/i18n (where the installed viewer looks for them), the sample list in
# share/rankdesk/sample (what `rankdesk --sample DIR` copies), the desktop entry, the hicolor
# icons, the AppStream metadata, the man pages and the package's documents.
set(RANKDESK_APP_ID org.example.Rankdesk)
set(RANKDESK_RELEASE_DATE 2026-12-22)
execute_process(COMMAND date -u -R -d "${RANKDESK_RELEASE_DATE}"
  OUTPUT_VARIABLE RANKDESK_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
set(res ${PROJECT_SOURCE_DIR}/resources)
set(out ${PROJECT_BINARY_DIR}/install-files)

install(TARGETS rankdesk xbtool hitc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The sample as the build wrote it: its settings, tables and tournaments page, never the index
# files or pages that runs in the build's copy may have left there.
install(DIRECTORY ${PROJECT_BINARY_DIR}/sample/ DESTINATION ${RANKDESK_INSTALL_SAMPLEDIR}
  FILES_MATCHING PATTERN rankdesk.ini PATTERN "*.dbf" PATTERN torneos.htm)

install(FILES ${res}/${RANKDESK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${res}/icons/rankdesk-32.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
  RENAME rankdesk.png)
install(FILES ${res}/icons/rankdesk.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${res}/${RANKDESK_APP_ID}.metainfo.xml.in ${out}/${RANKDESK_APP_ID}.metainfo.xml
  @ONLY)
install(FILES ${out}/${RANKDESK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages and the changelog go compressed, as Debian wants them; -n keeps the bytes the same
# from build to build.
configure_file(${res}/debian/changelog.in ${out}/changelog @ONLY)
set(compressed)
set(man ${PROJECT_SOURCE_DIR}/doc/man)
foreach(src ${man}/rankdesk.1 ${man}/xbtool.1 ${man}/hitc.1 ${out}/changelog)
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${out}/${name}.gz
    COMMAND gzip -9n -c ${src} > ${out}/${name}.gz
    DEPENDS ${src}
    COMMENT "Compressing ${name}")
  list(APPEND compressed ${out}/${name}.gz)
endforeach()
add_custom_target(install_files ALL DEPENDS ${compressed})
install(FILES ${out}/rankdesk.1.gz ${out}/xbtool.1.gz ${out}/hitc.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# What lintian cannot see for itself, said where it looks for it.
install(FILES ${res}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
  RENAME rankdesk)
# The package's name, not the project's, names its document folder.
install(FILES ${res}/debian/copyright ${out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/rankdesk)
