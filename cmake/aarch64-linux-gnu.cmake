# Cross build for the vehicle computer: AArch64 Linux with Debian's cross compiler. The target's
# libraries (libdlt, GoogleTest) are Debian multiarch arm64 packages installed beside the native
# ones; the C and C++ runtime come from the cross compiler's own tree.
#
# Target programs run on the build machine through qemu-aarch64: CTest starts every test that
# way, and tests that start another target program take the same command as their launcher.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(DIAG_TARGET_TRIPLE aarch64-linux-gnu)
set(DIAG_TARGET_RUNTIME /usr/${DIAG_TARGET_TRIPLE})

set(CMAKE_C_COMPILER ${DIAG_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DIAG_TARGET_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${DIAG_TARGET_TRIPLE})

# pkg-config describes the target's packages, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${DIAG_TARGET_TRIPLE}/pkgconfig:/usr/share/pkgconfig")

# -L makes the emulator take the dynamic loader and every absolute path that exists under the
# cross runtime tree from there. The loader's default directories come first when it looks for
# libraries, and /lib/aarch64-linux-gnu also holds the multiarch C library that libdlt brings
# along; LD_LIBRARY_PATH keeps the C and C++ runtime to the one the programs were linked with,
# so that the loader and the C library always come from the same glibc build.
find_program(DIAG_QEMU_AARCH64 qemu-aarch64)
if(NOT DIAG_QEMU_AARCH64)
  set(DIAG_QEMU_AARCH64 qemu-aarch64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${DIAG_QEMU_AARCH64} -L ${DIAG_TARGET_RUNTIME} -E LD_LIBRARY_PATH=${DIAG_TARGET_RUNTIME}/lib)
