# The 32-bit Windows console program.
set(MINGW_PROCESSOR i686)
set(MINGW_EMULATOR wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
