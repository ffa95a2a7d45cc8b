# Run by CPack on the staged files before it packs them: strips each program
# in CPACK_VX_PROGRAMS (paths under the prefix) with CPACK_VX_STRIP.
foreach(program IN LISTS CPACK_VX_PROGRAMS)
  file(GLOB staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CPACK_PACKAGING_INSTALL_PREFIX}/${program}")
  if(NOT staged)
    message(FATAL_ERROR "strip-programs: ${program} is not staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  endif()
  execute_process(COMMAND "${CPACK_VX_STRIP}" --remove-section=.comment --remove-section=.note ${staged}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
