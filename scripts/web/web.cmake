# Read by the browser build's configure (CMAKE_PROJECT_INCLUDE, scripts/web.sh) right after
# project(): what the cross build lacks that CMakeLists.txt expects from a desktop.

# WebGL 2 comes with emcc's own link (-sUSE_WEBGL2); there is no GL library to find.
if(NOT TARGET OpenGL::GL)
  add_library(OpenGL::GL INTERFACE IMPORTED)
endif()
