# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model,
# for std::thread), linked statically so the executables need no DLL of the
# toolchain. ZELVO_WINDOWS_DEPS_PREFIX names the folder the cross-built
# third-party libraries were installed into (scripts/windows/build-deps).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELVO_MINGW_TRIPLET}-windres)

# Only the cross sysroot and our own prefix may answer find_* calls: a Linux
# header or library found by accident would break the build in odd ways.
set(CMAKE_FIND_ROOT_PATH /usr/${ZELVO_MINGW_TRIPLET})
if(ZELVO_WINDOWS_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZELVO_WINDOWS_DEPS_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELVO_WINDOWS_DEPS_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test discovery and ctest run the Windows executables through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
