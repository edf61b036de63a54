# Cross build for 64-bit ARM Linux (Debian's arm64: 64-bit Raspberry Pi OS,
# most ARM boards) with Debian's g++-aarch64-linux-gnu, run under
# qemu-aarch64 (cross-linux.cmake).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BRIVALTO_CROSS_TRIPLET aarch64-linux-gnu)
set(BRIVALTO_CROSS_QEMU qemu-aarch64)
set(BRIVALTO_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
