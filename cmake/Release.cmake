# The release's data made from the one version of project(... VERSION) and the release's time:
# the manual page, the AppStream metadata and the changelog (data/*.in), the package's version.
#
# The release's time is SOURCE_DATE_EPOCH when set (scripts/package.sh sets it from the last
# commit), else the last commit's time, else now; dates in the files and the times of the
# packaged files come from it, so that two builds of one commit give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(WIZARD_RELEASE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE WIZARD_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0 OR NOT WIZARD_RELEASE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP WIZARD_RELEASE_EPOCH "%s" UTC)
  endif()
endif()
if(NOT WIZARD_RELEASE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${WIZARD_RELEASE_EPOCH}")
endif()

# string(TIMESTAMP) formats SOURCE_DATE_EPOCH when it is set.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${WIZARD_RELEASE_EPOCH})
string(TIMESTAMP WIZARD_RELEASE_DAY "%Y-%m-%d" UTC)
string(TIMESTAMP WIZARD_RELEASE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
if(saved_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
endif()

set(WIZARD_DATA_DIR ${CMAKE_BINARY_DIR}/data)
configure_file(${CMAKE_SOURCE_DIR}/data/FiscalWizard.1.in ${WIZARD_DATA_DIR}/FiscalWizard.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/changelog.in ${WIZARD_DATA_DIR}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/${WIZARD_APP_ID}.metainfo.xml.in
               ${WIZARD_DATA_DIR}/${WIZARD_APP_ID}.metainfo.xml @ONLY)
