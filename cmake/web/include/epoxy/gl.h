// Stand-in for libepoxy in the browser build: WebGL 2 is OpenGL ES 3.0, whose functions
// emscripten links directly, so there is nothing to load at run time.
#pragma once

#include <GLES3/gl3.h>
