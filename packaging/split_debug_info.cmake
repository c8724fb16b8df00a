# Moves a program's debug information into a file of its own and strips the
# program, linking it to that file by a debug link (and, in ELF, by the build
# ID it keeps), so a reported failure offset still leads to its source line.
# Expects PRUMER_PROGRAM and PRUMER_OBJCOPY, and either PRUMER_DEBUG_FILE or
# PRUMER_DEBUG_ROOT and PRUMER_READELF: then the file is
# <debug root>/.build-id/<first two hex digits of the build ID>/<rest>.debug,
# where debuggers and addr2line find it.
function(prumer_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${output}")
  endif()
  set(prumer_output "${output}" PARENT_SCOPE)
endfunction()

if(PRUMER_DEBUG_FILE)
  set(debug_file ${PRUMER_DEBUG_FILE})
else()
  prumer_run(${PRUMER_READELF} --notes ${PRUMER_PROGRAM})
  if(NOT prumer_output MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${PRUMER_PROGRAM} has no build ID to find its debug information by")
  endif()
  set(debug_file ${PRUMER_DEBUG_ROOT}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
endif()
message(STATUS "Debug information: ${debug_file}")

# Compressed where the format allows it (ELF; not a Windows program).
file(READ ${PRUMER_PROGRAM} magic LIMIT 4 HEX)
set(compression)
if(magic STREQUAL "7f454c46")
  set(compression --compress-debug-sections)
endif()
get_filename_component(debug_directory ${debug_file} DIRECTORY)
file(MAKE_DIRECTORY ${debug_directory})
prumer_run(${PRUMER_OBJCOPY} --only-keep-debug ${compression} ${PRUMER_PROGRAM} ${debug_file})
file(CHMOD ${debug_file} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
prumer_run(${PRUMER_OBJCOPY} --strip-unneeded --remove-section=.comment --remove-section=.note
  --add-gnu-debuglink=${debug_file} ${PRUMER_PROGRAM})
