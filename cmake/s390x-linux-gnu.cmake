# 64-bit IBM Z Linux: big-endian, long double is the 128-bit IEEE format.
set(LINUX_TRIPLET s390x-linux-gnu)
set(LINUX_PROCESSOR s390x)
set(LINUX_EMULATOR qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
