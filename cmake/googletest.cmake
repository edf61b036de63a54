# GoogleTest for the tests. A cross build finds no package for its target,
# so it builds the library from the sources Debian's libgtest-dev ships.
set(BRIVALTO_GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(CMAKE_CROSSCOMPILING AND EXISTS ${BRIVALTO_GTEST_SOURCES}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${BRIVALTO_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest)  # GoogleTest 1.11 and later name them itself
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "The tests need GoogleTest, which was not found "
      "(Debian: apt-get install libgtest-dev). "
      "To build and run the tool without tests: cmake --workflow --preset demo, "
      "or configure with -DBRIVALTO_TESTS=OFF.")
  endif()
endif()
