# What is installed, and the packages made of it: a Debian package on Linux
# (cmake --workflow --preset package), a ZIP on Windows (cpack -G ZIP in a
# Windows build folder).
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME brivalto)
set(CPACK_PACKAGE_VENDOR "the Brivalto developers")
set(CPACK_PACKAGE_CONTACT "Brivalto developers <brivalto@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call statistics screens for a FidoNet mailbox")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # One folder: the executables, a README, an example configuration and the
  # licence, text files with CR LF line ends as Windows editors expect.
  install(TARGETS brivalto brivalto-vorschau RUNTIME DESTINATION .)
  set(windows_files README.TXT BRIVALTO-EXAMPLE.CFG)
  foreach(name ${windows_files})
    configure_file(docs/windows/${name} windows/${name} @ONLY NEWLINE_STYLE CRLF)
  endforeach()
  configure_file(LICENSE windows/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/windows/README.TXT
                ${CMAKE_BINARY_DIR}/windows/BRIVALTO-EXAMPLE.CFG
                ${CMAKE_BINARY_DIR}/windows/LICENSE.TXT
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME brivalto-${PROJECT_VERSION}-windows-x86_64)
  include(CPack)
  return()
endif()

# The executables (the tool, its preview and the history generator to try
# them with), their man pages and, in the documentation folder, the README
# without its source-tree parts, the licence as the package's copyright
# file, the changelog, a commented configuration, the example systemd units
# and a logrotate snippet.

# First, before any file: the folders this install makes, for the record
# the README's uninstall line reads (written last, below).
set(install_record ${CMAKE_INSTALL_DOCDIR}/installed-files.txt)
install(CODE "set(BRIVALTO_RECORD \"${install_record}\")
set(BRIVALTO_FOLDERS \"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_DOCDIR}\")
set(BRIVALTO_RECORD_STEP folders)")
install(SCRIPT cmake/install-record.cmake)

install(TARGETS brivalto brivalto-vorschau brivalto-histgen RUNTIME
        DESTINATION ${CMAKE_INSTALL_BINDIR})

add_custom_command(OUTPUT README.md
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/README.md -DOUTPUT=README.md
          -P ${CMAKE_SOURCE_DIR}/cmake/installed-readme.cmake
  DEPENDS README.md cmake/installed-readme.cmake
  VERBATIM)
set(documentation_outputs README.md)

find_program(BRIVALTO_GZIP gzip)
if(BRIVALTO_GZIP)
  # Compressed without name or time stamp, as Debian wants them.
  foreach(pair "docs/brivalto.1;brivalto.1" "docs/brivalto-vorschau.1;brivalto-vorschau.1"
               "docs/brivalto-histgen.1;brivalto-histgen.1" "docs/changelog;changelog")
    list(GET pair 0 source)
    list(GET pair 1 name)
    add_custom_command(OUTPUT ${name}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${name}
      COMMAND ${BRIVALTO_GZIP} -9nf ${name}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND documentation_outputs ${name}.gz)
  endforeach()
  install(FILES ${CMAKE_BINARY_DIR}/brivalto.1.gz ${CMAKE_BINARY_DIR}/brivalto-vorschau.1.gz
                ${CMAKE_BINARY_DIR}/brivalto-histgen.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES docs/brivalto.1 docs/brivalto-vorschau.1 docs/brivalto-histgen.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES docs/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
add_custom_target(documentation ALL DEPENDS ${documentation_outputs})
# The demo's build folder installs as well as any other.
add_dependencies(demo documentation)

install(FILES ${CMAKE_BINARY_DIR}/README.md docs/brivalto.cfg.example docs/brivalto.path
              docs/brivalto.logrotate
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The service names the executable where this install puts it: /usr/bin
# from the package, /usr/local/bin after a plain `cmake --install`, under
# whatever prefix --prefix gives.
install(CODE "file(READ \"${CMAKE_SOURCE_DIR}/docs/brivalto.service\" unit)
string(REPLACE \"/usr/bin/brivalto\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brivalto\"
       unit \"\${unit}\")
file(WRITE \"${CMAKE_BINARY_DIR}/installed/brivalto.service\" \"\${unit}\")
file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\" TYPE FILE
     FILES \"${CMAKE_BINARY_DIR}/installed/brivalto.service\")")
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# Last: the record of this install, in the prefix.
install(CODE "set(BRIVALTO_RECORD_STEP write)")
install(SCRIPT cmake/install-record.cmake)

# Debian package: built in a folder configured with CMAKE_INSTALL_PREFIX=/usr.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brivalto developers <brivalto@example.org>")
# The long description as Debian wants it: lines within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Brivalto reads the two call-history files of the FD mailer, outbound.his\n"
  "and inbound.his, and writes two ANSI statistics screens in code page 437\n"
  "that a mailbox (BBS) shows its callers: the latest calls with date, time,\n"
  "the remote system's name and FidoNet address, the duration and the\n"
  "kilobytes sent and received. It runs once without interaction, typically\n"
  "after each mailer event, and replaces a screen only by a complete new one.")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build (the package-arm64 and package-armhf presets) packs for its
# target, named as its toolchain file names it; dpkg would name the host.
# dpkg-shlibdeps finds no C library of the target's, which Debian's cross
# toolchain keeps under /usr/<triplet>, outside the target's paths: the
# executable needs the C library alone (check-package.sh checks that),
# at most at the version it was linked against, which its features.h says.
if(CMAKE_CROSSCOMPILING AND DEFINED BRIVALTO_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BRIVALTO_DEBIAN_ARCH})
  file(STRINGS ${CMAKE_FIND_ROOT_PATH}/include/features.h glibc_version
       REGEX "^#define[ \t]+__GLIBC(_MINOR)?__[ \t]+[0-9]+")
  string(REGEX REPLACE "[^;]*__GLIBC__[ \t]+([0-9]+);[^;]*__GLIBC_MINOR__[ \t]+([0-9]+)"
         "\\1.\\2" glibc_version "${glibc_version}")
  if(NOT glibc_version MATCHES "^[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "No C library version in ${CMAKE_FIND_ROOT_PATH}/include/features.h")
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${glibc_version})")
endif()
include(CPack)
