# Run by CPack after it installed the package's files into its staging folder: every file and
# folder gets the release's time (SOURCE_DATE_EPOCH), so the package does not depend on when
# the build ran.
if(NOT CPACK_WIZARD_RELEASE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No release time for the package's files")
endif()
foreach(dir ${CPACK_TEMPORARY_INSTALL_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY})
  if(IS_DIRECTORY "${dir}")
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${dir}/*")
    execute_process(COMMAND touch --no-dereference --date=@${CPACK_WIZARD_RELEASE_EPOCH} ${dir} ${entries}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "touch failed in ${dir}")
    endif()
  endif()
endforeach()
