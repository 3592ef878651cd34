# The Windows build (MinGW-w64, Qt for Windows): what a program needs beside its .exe to run as it
# is, on Windows or under wine: the compiler's runtime, Qt's and ICU's libraries, the platform
# plugins.

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE WIZARD_LIBSTDCXX_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
                OUTPUT_VARIABLE WIZARD_LIBGCC_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(WIZARD_WINPTHREAD_DLL libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(WIZARD_COMPILER_RUNTIME_DLLS ${WIZARD_LIBSTDCXX_DLL} ${WIZARD_LIBGCC_DLL} ${WIZARD_WINPTHREAD_DLL})
# ICU is a private dependency of Qt6Core.dll, so the target's runtime list does not name it.
file(GLOB WIZARD_ICU_DLLS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/icuuc*.dll"
     "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/icuin*.dll" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/icudt*.dll")
set(WIZARD_PLATFORM_PLUGINS $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>)

# Puts every library ATarget needs, and the platform plugins, beside its .exe after each build.
function(wizard_windows_runtime target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WIZARD_COMPILER_RUNTIME_DLLS} ${WIZARD_ICU_DLLS}
            $<TARGET_RUNTIME_DLLS:${target}> $<TARGET_FILE_DIR:${target}>
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WIZARD_PLATFORM_PLUGINS} $<TARGET_FILE_DIR:${target}>/platforms
    COMMAND_EXPAND_LISTS)
endfunction()

# The folder that runs as it is, and its zip: the program, every library it needs, the platform
# plugins and a short readme (how to set the driver class).
set(WIZARD_WINDOWS_NAME FiscalWizard-${PROJECT_VERSION}-win64)
set(WIZARD_WINDOWS_FOLDER ${CMAKE_BINARY_DIR}/${WIZARD_WINDOWS_NAME})
add_custom_target(windows_folder
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WIZARD_WINDOWS_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WIZARD_WINDOWS_FOLDER}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:FiscalWizard> ${WIZARD_COMPILER_RUNTIME_DLLS} ${WIZARD_ICU_DLLS}
          $<TARGET_RUNTIME_DLLS:FiscalWizard> ${CMAKE_SOURCE_DIR}/data/windows/README.txt ${WIZARD_WINDOWS_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E copy ${WIZARD_PLATFORM_PLUGINS} ${WIZARD_WINDOWS_FOLDER}/platforms
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WIZARD_WINDOWS_FOLDER}/licenses
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${QT6_INSTALL_PREFIX}/share/licenses ${WIZARD_WINDOWS_FOLDER}/licenses
  COMMAND_EXPAND_LISTS
  DEPENDS FiscalWizard
  COMMENT "The Windows folder ${WIZARD_WINDOWS_NAME}")
add_custom_target(windows_zip
  COMMAND ${CMAKE_COMMAND} -E rm -f ${WIZARD_WINDOWS_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -E tar cf ${WIZARD_WINDOWS_NAME}.zip --format=zip ${WIZARD_WINDOWS_NAME}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS windows_folder
  COMMENT "${WIZARD_WINDOWS_NAME}.zip")
