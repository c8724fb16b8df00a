# 64-bit RISC-V Linux: long double is the 128-bit IEEE format, and no floating-point exception traps.
set(LINUX_TRIPLET riscv64-linux-gnu)
set(LINUX_PROCESSOR riscv64)
set(LINUX_EMULATOR qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
