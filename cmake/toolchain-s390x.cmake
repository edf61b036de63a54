# Cross build for 64-bit big-endian s390x Linux with Debian's
# g++-s390x-linux-gnu, run under qemu-s390x (cross-linux.cmake).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(BRIVALTO_CROSS_TRIPLET s390x-linux-gnu)
set(BRIVALTO_CROSS_QEMU qemu-s390x)
set(BRIVALTO_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
