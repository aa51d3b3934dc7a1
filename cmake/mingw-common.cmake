# The parts of the mingw-w64 toolchain files that do not depend on the
# target processor. The including file sets CMAKE_SYSTEM_PROCESSOR and
# KELVO_MINGW_TRIPLET first.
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

# Test programs run under Wine.
find_program(KELVO_WINE wine)
if(KELVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVO_WINE})
endif()
