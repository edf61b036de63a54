# Release builds for Linux are hardened as Debian builds its packages: stack
# protector, fortified C library calls, full RELRO with immediate binding, and
# a position-independent executable. Left out where sanitizers or the fuzzer
# instrument the code, and in cross builds that link statically (a cross
# build for a package is hardened as a native one).
option(BRIVALTO_HARDEN "Harden optimised native builds" ON)
if(BRIVALTO_HARDEN AND NOT WIN32 AND NOT brivalto_static_cross AND NOT BRIVALTO_SANITIZE
   AND NOT BRIVALTO_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
