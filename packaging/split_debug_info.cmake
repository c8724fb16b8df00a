# Run when the program is installed: its debug information moves to
# <debug root>/.build-id/<first two hex digits of the build ID>/<rest>.debug,
# where debuggers and addr2line find it, and the installed program is
# stripped and linked to that file.
# Expects PRUMER_PROGRAM, PRUMER_DEBUG_ROOT, PRUMER_OBJCOPY and PRUMER_READELF.
function(prumer_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${output}")
  endif()
  set(prumer_output "${output}" PARENT_SCOPE)
endfunction()

prumer_run(${PRUMER_READELF} --notes ${PRUMER_PROGRAM})
if(NOT prumer_output MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "${PRUMER_PROGRAM} has no build ID to find its debug information by")
endif()
set(debug_file ${PRUMER_DEBUG_ROOT}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
message(STATUS "Debug information: ${debug_file}")

get_filename_component(debug_directory ${debug_file} DIRECTORY)
file(MAKE_DIRECTORY ${debug_directory})
prumer_run(${PRUMER_OBJCOPY} --only-keep-debug --compress-debug-sections ${PRUMER_PROGRAM}
  ${debug_file})
file(CHMOD ${debug_file} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
prumer_run(${PRUMER_OBJCOPY} --strip-unneeded --remove-section=.comment --remove-section=.note
  --add-gnu-debuglink=${debug_file} ${PRUMER_PROGRAM})
