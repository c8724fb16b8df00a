# 32-bit ARM Linux (hard float): long double is double, no 128-bit integers.
set(LINUX_TRIPLET arm-linux-gnueabihf)
set(LINUX_PROCESSOR arm)
set(LINUX_EMULATOR qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
