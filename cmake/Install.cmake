# Installation under the prefix and the Debian package (cpack -G DEB; scripts/package.sh).
include(GNUInstallDirs)

set(WIZARD_APP_ID example.fiscalwizard.FiscalWizard)
set(WIZARD_MAINTAINER "Разработчики мастера фискализации <maintainers@fiscalwizard.example>")
set(data ${CMAKE_SOURCE_DIR}/data)
include(${CMAKE_CURRENT_LIST_DIR}/Release.cmake)

# The program names its menu entry and icon by this id.
target_compile_definitions(FiscalWizard PRIVATE APP_ID="${WIZARD_APP_ID}")
install(TARGETS FiscalWizard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(stripped ${CMAKE_INSTALL_BINDIR}/FiscalWizard)
if(TARGET fiscalwizard-print)
  # The print module, loaded by the program on its first print; a module, not an executable.
  install(TARGETS fiscalwizard-print LIBRARY DESTINATION ${WIZARD_PRINT_MODULE_FOLDER}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND stripped ${WIZARD_PRINT_MODULE_FOLDER}/${WIZARD_PRINT_MODULE})
endif()
# A stripped install (the package) also loses the sections Debian's own strip removes.
foreach(file ${stripped})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\")
endif()")
endforeach()
install(FILES ${data}/${WIZARD_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${WIZARD_DATA_DIR}/${WIZARD_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data}/icons/scalable/${WIZARD_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The sizes menus, task bars and launchers ask the hicolor theme for; scripts/icons.sh makes
# the PNGs from the SVG.
set(WIZARD_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(size ${WIZARD_ICON_SIZES})
  install(FILES ${data}/icons/${size}x${size}/${WIZARD_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual page and changelog compressed as Debian wants them (gzip -9n: no name, no time stamp).
set(gz_dir ${CMAKE_BINARY_DIR}/gz)
add_custom_command(OUTPUT ${gz_dir}/FiscalWizard.1.gz ${gz_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${gz_dir}
  COMMAND gzip -9nc ${WIZARD_DATA_DIR}/FiscalWizard.1 > ${gz_dir}/FiscalWizard.1.gz
  COMMAND gzip -9nc ${WIZARD_DATA_DIR}/changelog > ${gz_dir}/changelog.gz
  DEPENDS ${WIZARD_DATA_DIR}/FiscalWizard.1 ${WIZARD_DATA_DIR}/changelog VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS ${gz_dir}/FiscalWizard.1.gz ${gz_dir}/changelog.gz)
install(FILES ${gz_dir}/FiscalWizard.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${gz_dir}/changelog.gz ${data}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${WIZARD_PACKAGE})

set(CPACK_PACKAGE_NAME ${WIZARD_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${WIZARD_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wizard that prepares a Russian fiscal cash register for work")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WIZARD_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://fiscalwizard.example/)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs Qt's platform plugins; Qt's Russian texts and the forms' fonts are wanted.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core, fonts-liberation")
# The long description, paragraphs split by an empty line; the summary goes first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A service engineer connects to a fiscal cash register (ККТ) over a serial
port or TCP, enters its factory serial number, registers or re-registers it
with the taxpayer's data, prints and saves the registration report, sets up
and checks its link to the fiscal data operator (ОФД) and closes the archive
of its fiscal storage (ФН).

The program ships a virtual register and runs on it out of the box. Every
driver call, page change and message goes to a session log in the user's
data folder.")
# Reproducible: the files' times from the release's time, the package's own members too.
set(CPACK_WIZARD_RELEASE_EPOCH ${WIZARD_RELEASE_EPOCH})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageTimes.cmake)
include(CPack)
