# 32-bit little-endian MIPS Linux (o32): long double is double, no 128-bit integers.
set(LINUX_TRIPLET mipsel-linux-gnu)
set(LINUX_PROCESSOR mips)
set(LINUX_EMULATOR qemu-mipsel-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
