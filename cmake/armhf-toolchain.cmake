# Cross build for the processor board (32-bit ARM, hard float) with Debian's
# cross compiler and the armhf library packages installed side by side
# (multiarch): scripts/build-armhf uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# pkg-config reads the armhf .pc files only; Qt's code generators (moc) are
# the build machine's, which Qt's CMake files already name.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Test programs (and GoogleTest's discovery) run in user-mode emulation; the
# armhf loader and libraries are where multiarch put them.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
