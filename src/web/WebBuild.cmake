# The web build's settings, read by the root CMakeLists.txt when emscripten
# builds the tree (scripts/web.sh configures it with emcmake). The demo's own
# floors compile as they are; SDL 1.2's API comes from Debian's SDL 1.2
# headers, implemented for the browser by the web platform (src/web/), and the
# third-party libraries from the prefixes that scripts/web-libs.sh builds.

foreach(prefix WEB_OGG_PREFIX WEB_VORBIS_PREFIX WEB_FREETYPE_PREFIX WEB_MIXER_PREFIX)
  if(NOT ${prefix} OR NOT EXISTS "${${prefix}}/lib")
    message(FATAL_ERROR "${prefix} is not set to a library folder: run scripts/web.sh, which sets it")
  endif()
endforeach()
set(WEB_SDL_INCLUDE /usr/include/SDL CACHE PATH "Debian's SDL 1.2 headers (libsdl1.2-dev)")
if(NOT EXISTS ${WEB_SDL_INCLUDE}/SDL.h OR NOT EXISTS ${WEB_SDL_INCLUDE}/SDL_image.h)
  message(FATAL_ERROR "${WEB_SDL_INCLUDE} lacks SDL.h or SDL_image.h: install libsdl1.2-dev and libsdl-image1.2-dev")
endif()

# The analyser's SSE2 path through WebAssembly's SIMD.
set(DEMO_FP_FLAGS ${DEMO_FP_FLAGS} -msimd128 -msse2)
# WebGL 1 has no row length for unpacking and no BGR(A): the graphics kit
# uploads tightly packed RGB(A) rows only (GSurfacePixels).
add_compile_definitions(GFX_PACKED_RGBA_UPLOADS)
set(WEB_OPT_FLAGS -O2)
add_compile_options(${WEB_OPT_FLAGS})
add_link_options(${WEB_OPT_FLAGS})

# SDL 1.2, SDL_image, SDL_mixer (built from source) and SDL_ttf's header for the
# demo's floors, under the names the native build gives them.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${WEB_MIXER_PREFIX}/include/SDL;${WEB_SDL_INCLUDE}"
  INTERFACE_LINK_LIBRARIES "${WEB_MIXER_PREFIX}/lib/libSDL_mixer.a;${WEB_VORBIS_PREFIX}/lib/libvorbisfile.a;${WEB_VORBIS_PREFIX}/lib/libvorbis.a;${WEB_OGG_PREFIX}/lib/libogg.a")
# OpenGL 1.x through emscripten's legacy GL emulation over WebGL 1.
add_library(PkgConfig::GLLIBS INTERFACE IMPORTED)
set_target_properties(PkgConfig::GLLIBS PROPERTIES
  INTERFACE_LINK_OPTIONS "-sLEGACY_GL_EMULATION=1;-sGL_UNSAFE_OPTS=0")

set(WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site)
add_subdirectory(src)
