# Cross build for 64-bit big-endian s390x Linux with Debian's
# g++-s390x-linux-gnu. The executables are linked statically, so qemu-user
# runs them without an s390x root file system; tests and the example run
# start them through the emulator, not through a binfmt registration.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Libraries and headers come from the cross toolchain's tree only; programs
# (the emulator, tmux, iconv) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's qemu-user installs qemu-s390x, qemu-user-static qemu-s390x-static.
find_program(BRIVALTO_QEMU_S390X NAMES qemu-s390x qemu-s390x-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIVALTO_QEMU_S390X})
