# The window and the renderer: SDL2 for the window and the pointer, OpenGL 3.3 core through
# libepoxy, stb_truetype for text and stb_image_write for screenshots. Only window runs use
# it; headless runs and the game's own libraries never link it.
if(NOT EMSCRIPTEN)  # the browser build's stand-ins come from cmake/Web.cmake
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  find_path(STB_INCLUDE_DIR stb_truetype.h PATHS /usr/include/stb REQUIRED)
endif()

file(GLOB_RECURSE PINFALL_RENDER_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/engine/render/*.cpp)
add_library(pinfall_render STATIC ${PINFALL_RENDER_SOURCES})
target_include_directories(pinfall_render PRIVATE ${PINFALL_LAYERS_DIR}/engine)
target_include_directories(pinfall_render SYSTEM PUBLIC ${STB_INCLUDE_DIR})
target_link_libraries(pinfall_render PUBLIC pinfall_engine PkgConfig::SDL2 PkgConfig::EPOXY
                      PRIVATE pinfall_warnings)
