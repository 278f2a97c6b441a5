# The browser build (preset `web`, emscripten): the game's layers as WebAssembly, the page in
# build/web/, and the test suite as a node program. Included from the top-level CMakeLists.txt
# in place of the desktop build. One thread: nothing here links pthreads, so the folder can be
# served by any static web server, without cross-origin isolation headers.

# Debian's emscripten 3.1.6 (clang 14, libc++ 13): what that library lacks is supplied by
# engine/Compat.h, included in every source, and <coroutine> by engine/compat/.
# Exceptions are caught as on the desktop (content and stored values that fail to parse).
add_compile_options(-fexceptions -include ${PROJECT_SOURCE_DIR}/engine/Compat.h)
# clang warns of the experimental coroutine traits that the shim stands on, and of private fields
# that only some configurations use; g++ has neither warning.
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-unused-private-field)
add_link_options(-fexceptions)
# 128-bit SIMD for the pixel loops, the frame's largest cost (see docs/web.md). Browsers from
# 2021 on (Chrome 91, Firefox 89, Safari 16.4) have it.
add_compile_options(-msimd128)
add_link_options(-msimd128)

# Only the header folders the sources name: the whole of /usr/include would shadow emscripten's
# own C library headers.
set(tapfield_web_include ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${tapfield_web_include})
foreach(dir nlohmann fmt fast_float)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup --web")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${tapfield_web_include}/${dir} SYMBOLIC)
endforeach()
file(CREATE_LINK /usr/include/stb ${tapfield_web_include}/stb SYMBOLIC)
include_directories(SYSTEM ${tapfield_web_include} ${tapfield_web_include}/stb ${PROJECT_SOURCE_DIR}/engine/compat)

# SQLite from its amalgamation, fetched by scripts/setup --web at a pinned version and checksum.
set(TAPFIELD_SQLITE_DIR ${PROJECT_SOURCE_DIR}/build/deps/sqlite CACHE PATH "Folder with sqlite3.c and sqlite3.h")
if(NOT EXISTS ${TAPFIELD_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "${TAPFIELD_SQLITE_DIR}/sqlite3.c is missing: run scripts/setup --web")
endif()
add_library(sqlite3 STATIC ${TAPFIELD_SQLITE_DIR}/sqlite3.c)
target_include_directories(sqlite3 SYSTEM PUBLIC ${TAPFIELD_SQLITE_DIR})
# One thread, no extensions to load; the rest as the desktop's SQLite.
target_compile_definitions(sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
target_compile_options(sqlite3 PRIVATE -w -fno-exceptions)

function(tapfield_layer name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

tapfield_layer(engine)
tapfield_layer(kav engine)
tapfield_layer(ads kav)
tapfield_layer(gallery kav)
tapfield_layer(game ads kav)
# As on the desktop, for the node programs (the tests, tapfield sim); the page packs the content
# beside it, mounts it at /content and names that with TAPFIELD_CONTENT (tapfield_shell.js).
target_compile_definitions(game PUBLIC TAPFIELD_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")

# The page's bytes come before its first frame: what no frame of the game runs (SQLite, read and
# written now and then; the gallery scene's glue) is compiled for size. The game, toolkit and
# engine stay at -O3: at -Os their frame work grew by a quarter (p95 12.8 to 15.4 ms under 4x
# throttling) for 0.7 MB less .wasm.
foreach(layer gallery sqlite3)
  target_compile_options(${layer} PRIVATE -Os)
endforeach()

# The platform layer: the store as on the desktop, and the browser's backends in place of the
# threads, curl, SDL and the OS's network interfaces.
add_library(platform STATIC
  ${PROJECT_SOURCE_DIR}/platform/SqlitePreferenceStore.cpp
  ${PROJECT_SOURCE_DIR}/platform/SqlitePreferenceStoreCopy.cpp
  ${PROJECT_SOURCE_DIR}/platform/StoreFiles.cpp
  ${PROJECT_SOURCE_DIR}/platform/StoreSql.cpp
  ${PROJECT_SOURCE_DIR}/platform/FileKind.cpp
  ${PROJECT_SOURCE_DIR}/platform/StoreVfs.cpp
  ${PROJECT_SOURCE_DIR}/platform/DataDirectory.cpp
  ${PROJECT_SOURCE_DIR}/platform/DevicePropertiesFile.cpp)
file(GLOB web_platform_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/*.cpp ${PROJECT_SOURCE_DIR}/platform/soft/*.cpp)
target_sources(platform PRIVATE ${web_platform_srcs})
target_include_directories(platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform PUBLIC engine sqlite3)
target_link_options(platform INTERFACE -sFETCH=1 -lidbfs.js)

# How the node programs (the test suite, tapfield sim) link: the real file system and environment,
# the exit status of main.
set(TAPFIELD_NODE_LINK -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/apps/web/node_pre.js")

enable_testing()
add_subdirectory(apps/web)
option(TAPFIELD_WEB_TESTS "Build the C++ test suite for node" ON)
if(TAPFIELD_WEB_TESTS)
  add_subdirectory(tests/web)
endif()
