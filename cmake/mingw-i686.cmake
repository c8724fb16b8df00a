# The 32-bit Windows console program, cross-built with mingw-w64: static, so
# it needs nothing beside the system's own DLLs. Programs built here (the unit
# tests) run under PRUMER_WINE32: `wine` where the kernel runs 32-bit code,
# else the launcher that .ci/wine32-setup prepares.
set(PRUMER_WINE32 wine CACHE STRING "Command that runs a 32-bit Windows program")
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -mconsole")
set(CMAKE_CROSSCOMPILING_EMULATOR ${PRUMER_WINE32})
