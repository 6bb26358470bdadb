# What the MinGW-w64 cross build for Windows needs beyond the toolchain file
# (cmake/MinGW-w64-x86_64.cmake). Included only in that build.

# Link the C and C++ runtimes and winpthreads into every module and executable: a Dune.vst3
# that needs libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll next to it loads
# in no host, and the test programs run under Wine without a MinGW folder on its path.
add_link_options(-static)

# Debian's JUCE leaves zlib out of juce_core and includes <zlib.h>; the MinGW build of
# it comes from libz-mingw-w64-dev.
target_link_libraries(juce_core INTERFACE z)

# Host-level tests run under Wine and name files by Windows paths: Wine's drive Z: is the root
# of the Linux file system. JUCE 7.0.5's Windows VST3 hosting finds a plug-in only through the
# module inside the bundle, not the bundle folder.
set(DUNE_WINE_DRIVE "Z:")
set(DUNE_HOSTED_MODULE_SUFFIX "/Contents/x86_64-win/Dune.vst3")
