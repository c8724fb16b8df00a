# Installation and packages: on Linux the program (stripped, its debug
# information in a separate file found by build ID), its manual page and its
# documents in the GNU layout, packed as a .deb; on Windows the program with
# README and LICENSE in one folder. packaging/release makes the release files
# of every target.
include(GNUInstallDirs)

set(PRUMER_MAINTAINER "prumer developers <developers@prumer.example>"
  CACHE STRING "Maintainer named in the packages")

if(WIN32)
  install(TARGETS prumer RUNTIME DESTINATION .)
  if(TARGET prumer-check)
    install(TARGETS prumer-check RUNTIME DESTINATION .)
  endif()
  install(FILES README.md LICENSE DESTINATION .)
  return()
endif()

# prumer, and prumer-check beside it where it is built.
set(prumer_programs prumer)
if(TARGET prumer-check)
  list(APPEND prumer_programs prumer-check)
endif()
install(TARGETS ${prumer_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The installed programs are stripped; their debug information is installed
# beside them under lib/debug, so a reported failure offset still leads to
# its source line.
if(CMAKE_OBJCOPY AND CMAKE_READELF)
  foreach(program IN LISTS prumer_programs)
    install(CODE "
      set(PRUMER_PROGRAM \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
      set(PRUMER_DEBUG_ROOT \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/debug\")
      set(PRUMER_OBJCOPY \"${CMAKE_OBJCOPY}\")
      set(PRUMER_READELF \"${CMAKE_READELF}\")
      include(\"${PROJECT_SOURCE_DIR}/packaging/split_debug_info.cmake\")")
  endforeach()
endif()

# The copyright file in Debian's machine-readable form, from LICENSE.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE prumer_license)
if(NOT prumer_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the terms")
endif()
set(prumer_copyright_holder ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" prumer_license_terms)
string(REPLACE "\n\n" "\n.\n" prumer_license_terms "${prumer_license_terms}")
string(REPLACE "\n" "\n " prumer_license_terms " ${prumer_license_terms}")
configure_file(packaging/copyright.in copyright @ONLY)
configure_file(packaging/changelog.in changelog @ONLY)

# The manual page and the changelog go compressed, as Debian wants them,
# without a time stamp; where there is no gzip, as they are.
find_program(PRUMER_GZIP gzip)
function(prumer_install_compressed source destination)
  if(PRUMER_GZIP)
    get_filename_component(name ${source} NAME)
    set(staged ${PROJECT_BINARY_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${staged}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${staged}
      COMMAND ${PRUMER_GZIP} -9nf ${staged}
      DEPENDS ${source}
      VERBATIM)
    add_custom_target(prumer_compress_${name} ALL DEPENDS ${staged}.gz)
    set(source ${staged}.gz)
  endif()
  install(FILES ${source} DESTINATION ${destination})
endfunction()
prumer_install_compressed(${PROJECT_SOURCE_DIR}/doc/prumer.1 ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET prumer-check)
  prumer_install_compressed(${PROJECT_SOURCE_DIR}/doc/prumer-check.1 ${CMAKE_INSTALL_MANDIR}/man1)
endif()
prumer_install_compressed(${PROJECT_BINARY_DIR}/changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES README.md ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
  RENAME prumer)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_PACKAGE_NAME prumer)
set(CPACK_PACKAGE_VENDOR "prumer developers")
set(CPACK_PACKAGE_CONTACT "${PRUMER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mean of whole numbers read in a console dialogue")
set(CPACK_PACKAGE_DESCRIPTION
  "prumer asks how many whole numbers will follow, reads them from standard
input one per line, lists them back and prints their mean with two
decimals. Numbers are decimal or hexadecimal within the signed 32-bit
range; a failure is reported on standard error with the place in the
program that failed. prumer-check holds a program written to do the same
against prumer, byte for byte, and explains the first difference.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
include(CPack)
