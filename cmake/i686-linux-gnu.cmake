# 32-bit x86 Linux: x87 arithmetic for every double, no 128-bit integers.
set(LINUX_TRIPLET i686-linux-gnu)
set(LINUX_PROCESSOR i686)
set(LINUX_EMULATOR qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
