# Cross-compiling for 64-bit ARM Linux (the phones' processor) with Debian's aarch64-linux-gnu
# toolchain, against the arm64 multiarch packages of the libraries (scripts/setup --arm64).
# Programs built here run through qemu-aarch64: the tests, their discovery, and the tools that the
# build itself runs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 libraries live under /usr/lib/aarch64-linux-gnu beside the host's; the host's must never
# be picked up, so pkg-config reads only the arm64 and architecture-independent .pc files.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the target")
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The multiarch arm64 libc puts the dynamic loader at /lib/ld-linux-aarch64.so.1, so qemu finds the
# target's libraries where the packages installed them. "-L /" pins that: a QEMU_LD_PREFIX of
# /usr/aarch64-linux-gnu in the environment (or that -L by hand) would start the cross toolchain's
# own loader, which then loads the multiarch libc.so.6 of another glibc build; the pair hangs in
# the first pthread_create, before main() of the test program.
find_program(TAPFIELD_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAPFIELD_QEMU_AARCH64} -L /)
