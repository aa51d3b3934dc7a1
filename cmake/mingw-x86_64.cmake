# Cross-compiles the 64-bit Windows build on Debian with mingw-w64
# (cmake --preset windows-x86_64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(KELVO_WINE_LOADER_NAME wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
