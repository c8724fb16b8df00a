# 32-bit PowerPC Linux: big-endian, long double is a pair of doubles, no 128-bit integers.
set(LINUX_TRIPLET powerpc-linux-gnu)
set(LINUX_PROCESSOR ppc)
# qemu 10, which .ci/qemu-user-10 unpacks there: Debian's 7.2 lacks an
# instruction (mffsl) of the C library's floating-point control.
set(LINUX_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../build-qemu10/qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
