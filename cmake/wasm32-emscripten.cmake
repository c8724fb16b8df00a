# The WebAssembly program, built with emscripten: one module that runs as a
# command under Node.js and in a web page's terminal. Programs built here (the
# unit tests) run under node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emscripten's own scripts need the system's JavaScript modules, which a Node.js
# installed apart from the system's packages does not look for.
set(prumer_emscripten_node_path ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${prumer_emscripten_node_path})
set(CMAKE_CXX_LINKER_LAUNCHER ${prumer_emscripten_node_path})

# Failures are C++ exceptions, caught where they are reported. The module is
# compiled as it is instantiated, from the bytes it is given: a run starts
# with no wait for a compilation in the background. Memory grows with the
# numbers given, up to WebAssembly's limit, and a request the host cannot
# meet is an answer of no memory, not an abort.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH -sMAXIMUM_MEMORY=4GB \
-sABORTING_MALLOC=0")
