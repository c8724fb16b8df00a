# 64-bit little-endian MIPS Linux (n64): long double is the 128-bit IEEE format.
set(LINUX_TRIPLET mips64el-linux-gnuabi64)
set(LINUX_PROCESSOR mips64)
# qemu 10, which .ci/qemu-user-10 unpacks there: Debian's 7.2 can stop its
# default processor model with an illegal instruction at a program's exit.
set(LINUX_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../build-qemu10/qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
