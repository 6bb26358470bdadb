# Cross-compiles Dune for 64-bit Windows on Debian 12 with MinGW-w64 GCC 12
# (apt: g++-mingw-w64-x86-64-posix, mingw-w64-tools, libz-mingw-w64-dev).
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/MinGW-w64-x86_64.cmake
# The posix flavour of the compiler is the one with std::thread and std::mutex.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(DUNE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${DUNE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DUNE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${DUNE_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW sysroot only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${DUNE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's JUCE package is architecture-neutral CMake plus the modules' sources and a
# prebuilt juceaide that runs on the build machine. Cross mode does not search the host's
# package folders, so name it directly.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE CMake package")

# Test executables run under Wine (apt: wine64); cmake/wine-run.sh sets Wine up quietly.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh" CACHE FILEPATH "Runs Windows executables")
