# Run by CPack after it has staged the project's files for the Debian package,
# never by `make install`. It adds what only a Debian package carries (the
# Debian changelog, lintian's notes on the package) and strips the program as
# Debian's own tools do. The CPACK_VELKAN_* variables come from CMakeLists.txt.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

# Folders made here are set to 0755 one by one: a packager's umask (0002 on
# many desktops) would leave them group-writable.
function(stage_file source folder name)
  set(path "${CPACK_TEMPORARY_DIRECTORY}")
  string(REPLACE "/" ";" parts "${CPACK_PACKAGING_INSTALL_PREFIX}/${folder}")
  foreach(part IN LISTS parts)
    if(part)
      string(APPEND path "/${part}")
      file(MAKE_DIRECTORY "${path}")
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  configure_file("${source}" "${path}/${name}" COPYONLY)
  file(CHMOD "${path}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

stage_file("${CPACK_VELKAN_PACKAGING_OUT}/changelog.Debian.gz" "${CPACK_VELKAN_DOC_DIR}" changelog.Debian.gz)
stage_file("${CPACK_VELKAN_LINTIAN_OVERRIDES}" share/lintian/overrides velkan2018)

# No symbols, and none of the compiler's notes (the .comment section) either.
execute_process(COMMAND "${CPACK_VELKAN_STRIP}" --remove-section=.comment --remove-section=.note
                        "${root}/${CPACK_VELKAN_PROGRAM}"
                COMMAND_ERROR_IS_FATAL ANY)
