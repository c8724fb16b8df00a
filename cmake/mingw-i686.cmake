# The 32-bit Windows console program. Programs built here run under
# PRUMER_WINE32: `wine` where the kernel runs 32-bit code, else the launcher
# that .ci/wine32-setup prepares.
set(PRUMER_WINE32 wine CACHE STRING "Command that runs a 32-bit Windows program")
set(MINGW_PROCESSOR i686)
set(MINGW_EMULATOR ${PRUMER_WINE32})
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
