# What every cross build for Linux shares. toolchain-s390x.cmake,
# toolchain-arm64.cmake and toolchain-armhf.cmake set BRIVALTO_CROSS_TRIPLET,
# the Debian cross compiler's prefix, BRIVALTO_CROSS_QEMU, the emulator's
# name, and BRIVALTO_DEBIAN_ARCH, the architecture a package is for
# (packaging.cmake), then include this. Tests and the example run start the programs
# through the emulator, not through a binfmt registration. How they link is
# BRIVALTO_CROSS_STATIC's (CMakeLists.txt): statically, so that qemu-user
# runs them without the target's root file system, or, for a package, as
# the native package does.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${BRIVALTO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BRIVALTO_CROSS_TRIPLET}-g++)

# Libraries and headers come from the cross toolchain's tree only; programs
# (the emulator, tmux, iconv) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BRIVALTO_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's qemu-user installs qemu-<cpu>, qemu-user-static qemu-<cpu>-static.
find_program(BRIVALTO_QEMU NAMES ${BRIVALTO_CROSS_QEMU} ${BRIVALTO_CROSS_QEMU}-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIVALTO_QEMU})
