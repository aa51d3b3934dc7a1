# The parts of the mingw-w64 toolchain files that do not depend on the
# target processor. The including file sets CMAKE_SYSTEM_PROCESSOR,
# KELVO_MINGW_TRIPLET and KELVO_WINE_LOADER_NAME first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: GoogleTest and the C++ library's threads need it;
# its winpthread runtime is linked in statically below.
set(CMAKE_C_COMPILER ${KELVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_ASM_COMPILER ${KELVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_RC_COMPILER ${KELVO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib ships both libz.a and the import library of zlib1.dll: take the first.
set(ZLIB_USE_STATIC_LIBS ON)

# Everything static, so that the programs need no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under the Wine loader for the target processor, called
# by its own name: Debian's /usr/bin/wine takes the 32-bit loader whenever it
# is installed, also for 64-bit programs and where it cannot run. Debian
# keeps the loaders in /usr/lib/wine, other systems on the PATH
# (tests/lib/testing.sh looks for them the same way).
find_program(KELVO_WINE_LOADER ${KELVO_WINE_LOADER_NAME} HINTS /usr/lib/wine)
if(KELVO_WINE_LOADER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVO_WINE_LOADER})
endif()
