# 64-bit little-endian PowerPC Linux: long double is a pair of doubles.
set(LINUX_TRIPLET powerpc64le-linux-gnu)
set(LINUX_PROCESSOR ppc64le)
set(LINUX_EMULATOR qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
