# The browser build's libraries, standing in for the system's under the same names:
# Bullet, Recast/Detour and SDL2 built for wasm by scripts/build-web into PINFALL_WEB_DEPS,
# the header-only JSON and stb libraries from the system through links of their own (the
# system's include folder itself would shadow emscripten's C library), and stand-in headers
# for what emscripten's libc++ lacks. Included from the top CMakeLists.txt under emscripten.
set(PINFALL_WEB_DEPS ${PROJECT_SOURCE_DIR}/build/web-deps CACHE PATH
    "Where scripts/build-web built the libraries for wasm")
set(prefix ${PINFALL_WEB_DEPS}/prefix)
set(bullet ${PINFALL_WEB_DEPS}/build/bullet/src)
file(GLOB bullet_source ${PINFALL_WEB_DEPS}/src/bullet-*/src)
if(NOT EXISTS ${prefix}/lib/libSDL2.a OR NOT EXISTS ${bullet}/LinearMath/libLinearMath.a
   OR NOT bullet_source)
  message(FATAL_ERROR "the wasm libraries are missing from ${PINFALL_WEB_DEPS}: "
                      "build the browser version with scripts/build-web")
endif()

include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web/include)

set(native_headers ${CMAKE_BINARY_DIR}/native-headers)
file(MAKE_DIRECTORY ${native_headers})
file(CREATE_LINK /usr/include/nlohmann ${native_headers}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/stb ${native_headers}/stb SYMBOLIC)

find_package(Threads REQUIRED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${native_headers})
set(STB_INCLUDE_DIR ${native_headers}/stb)

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${bullet_source})
target_link_libraries(PkgConfig::BULLET INTERFACE ${bullet}/BulletDynamics/libBulletDynamics.a
                      ${bullet}/BulletCollision/libBulletCollision.a
                      ${bullet}/LinearMath/libLinearMath.a)

set(RECAST_INCLUDE_DIR ${prefix}/include/recastnavigation)
set(RECAST_LIBRARY ${prefix}/lib/libRecast.a)
set(DETOUR_LIBRARY ${prefix}/lib/libDetour.a)
set(DETOUR_CROWD_LIBRARY ${prefix}/lib/libDetourCrowd.a)
set(DETOUR_TILECACHE_LIBRARY ${prefix}/lib/libDetourTileCache.a)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE ${prefix}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${prefix}/lib/libSDL2.a)

# WebGL 2 is GL ES 3.0, linked directly: libepoxy's header stands in for nothing more.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_link_options(PkgConfig::EPOXY INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# emscripten's JavaScript optimiser needs Debian's acorn, which a node of another origin
# does not look for.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
