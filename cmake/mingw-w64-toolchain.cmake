# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread
# model, for std::thread): scripts/build-windows uses it. The libraries built
# for Windows (Qt, hidapi, GoogleTest) and the header-only ones are found
# under TUNER_WINDOWS_PREFIX, the cache the script fills once per machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(TUNER_WINDOWS_PREFIX "$ENV{TUNER_WINDOWS_PREFIX}" CACHE PATH "The Windows libraries built by scripts/build-windows")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TUNER_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Statically linked, the runtime and the thread library included: the
# programs need nothing installed beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs (and GoogleTest's discovery) run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
