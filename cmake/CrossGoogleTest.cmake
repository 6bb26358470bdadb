# GoogleTest for the Windows cross build. Debian ships GoogleTest's sources (apt googletest,
# which libgtest-dev pulls in) but no MinGW build of it, so the cross build compiles them.
set(_dune_googletest_sources /usr/src/googletest)
if(NOT EXISTS "${_dune_googletest_sources}/CMakeLists.txt")
    message(FATAL_ERROR "Dune: the Windows tests need GoogleTest's sources (apt install googletest)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${_dune_googletest_sources}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)      # GoogleTest 1.11 and later name them itself
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# List the tests when CTest runs, under Wine, rather than as a step of every build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
