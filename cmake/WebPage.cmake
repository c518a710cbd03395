# The browser build's outputs: the page (site/index.html with its script, wasm and data
# file, which holds the font) and the same program for node, for headless runs and
# comparing their dumps with the native build's. Included from the top CMakeLists.txt
# under emscripten, after the pinfall target.
set(PINFALL_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${font})
  message(FATAL_ERROR "${font} is missing: install Debian's fonts-dejavu-core")
endif()

# Link flags both programs share: the wasm exceptions the objects were built with, a heap
# that grows, and the optimiser on a release build.
set(PINFALL_WEB_LINK_OPTIONS -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1
    $<$<CONFIG:Release>:-O3>)

# SDL's audio calls these from the page's script, which keeps them only if asked to (read
# from a file: a '$' would not survive the shell).
set(library_functions ${CMAKE_BINARY_DIR}/web-library-functions.txt)
file(WRITE ${library_functions} "$autoResumeAudioContext\n$dynCall\n")
# The page is ours and small; emscripten's HTML minifier would only need another tool.
set(PINFALL_WEB_PAGE_OPTIONS
    -sENVIRONMENT=web -sMINIFY_HTML=0
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_functions}
    "-sEXPORTED_FUNCTIONS=['_main','_pinfall_running','_pinfall_frame_count','_pinfall_player_x','_pinfall_player_z','_pinfall_set_quality','_pinfall_cash','_pinfall_level','_pinfall_save_now']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','callMain']"
    --shell-file ${PROJECT_SOURCE_DIR}/web/shell.html
    --preload-file ${font}@${font})
set_target_properties(pinfall PROPERTIES OUTPUT_NAME index SUFFIX .html
                      RUNTIME_OUTPUT_DIRECTORY ${PINFALL_SITE_DIR}
                      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/shell.html)
target_link_options(pinfall PRIVATE ${PINFALL_WEB_LINK_OPTIONS} ${PINFALL_WEB_PAGE_OPTIONS})

# The page's own script and style, copied beside it whenever they change.
file(GLOB PINFALL_PAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.js
     ${PROJECT_SOURCE_DIR}/web/*.css)
foreach(file ${PINFALL_PAGE_FILES})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${PINFALL_SITE_DIR}/${name} COPYONLY)
endforeach()

# The program for node: the same sources, reading and writing the machine's files.
add_executable(pinfall_node ${PINFALL_APP_SOURCES})
target_link_libraries(pinfall_node PRIVATE pinfall_all_layers pinfall_engine pinfall_scene
                      pinfall_game pinfall_render pinfall_embedded pinfall_audio
                      pinfall_audio_sdl pinfall_autopilot pinfall_warnings)
target_link_options(pinfall_node PRIVATE ${PINFALL_WEB_LINK_OPTIONS} -sENVIRONMENT=node
                    -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
