# x86-64 Linux built static like the other Linux targets (the release's
# program), with the host's own compiler: it runs here without an emulator.
set(LINUX_TRIPLET x86_64-linux-gnu)
set(LINUX_PROCESSOR x86_64)
set(LINUX_EMULATOR "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
