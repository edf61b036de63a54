# Cross build for 32-bit ARM Linux with hardware floating point (Debian's
# armhf, ARMv7: 32-bit Raspberry Pi OS) with Debian's
# g++-arm-linux-gnueabihf, run under qemu-arm (cross-linux.cmake). off_t,
# ino_t and time_t are 32 bits there unless _FILE_OFFSET_BITS and
# _TIME_BITS ask for 64 (CMakeLists.txt does for every build).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(BRIVALTO_CROSS_TRIPLET arm-linux-gnueabihf)
set(BRIVALTO_CROSS_QEMU qemu-arm)
set(BRIVALTO_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
