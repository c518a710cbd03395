# The browser build's toolchain: Debian's emscripten, with the flags every wasm object of
# the game and of the libraries built for it shares. Exceptions are wasm's own
# (-fwasm-exceptions), which needs tail calls switched on but not taken for sibling calls.
if(NOT DEFINED EMSCRIPTEN_ROOT_PATH)
  set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten)
endif()
# Test programs run under node (emscripten's own choice adds a flag node 20 refuses).
find_program(PINFALL_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PINFALL_NODE} CACHE FILEPATH "Runs the test programs")
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)

set(PINFALL_WEB_FLAGS "-mtail-call -fno-optimize-sibling-calls -fwasm-exceptions")
set(CMAKE_C_FLAGS_INIT "${PINFALL_WEB_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${PINFALL_WEB_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${PINFALL_WEB_FLAGS}")
