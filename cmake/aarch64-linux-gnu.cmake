# 64-bit ARM Linux: long double is the 128-bit IEEE format.
set(LINUX_TRIPLET aarch64-linux-gnu)
set(LINUX_PROCESSOR aarch64)
set(LINUX_EMULATOR qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
