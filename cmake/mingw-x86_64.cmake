# The 64-bit twin of the Windows console program, for running the tests where
# 32-bit code cannot run.
set(MINGW_PROCESSOR x86_64)
set(MINGW_EMULATOR /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
