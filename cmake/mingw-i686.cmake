# Cross-compiles the 32-bit Windows build on Debian with mingw-w64
# (cmake --preset windows-i686). The top-level CMakeLists.txt adds -msse2
# -mfpmath=sse for this processor, so that doubles are true doubles.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KELVO_MINGW_TRIPLET i686-w64-mingw32)
set(KELVO_WINE_LOADER_NAME wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
