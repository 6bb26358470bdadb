# Definitions every JUCE build of ours needs with Debian's JUCE package.
set(DUNE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0                          # no gtk/webkit dependency
    JUCE_USE_CURL=0                             # no network code in the product
    JUCE_VST3_CAN_REPLACE_VST2=0                # no VST2 SDK on the machine
    JUCE_USE_FLAC=0                             # Debian unbundles FLAC and Vorbis
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0 # we only need note-ons, not 2080 CC parameters
    JUCER_ENABLE_GPL_MODE=1                     # JUCE is used under its GPLv3 option
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Warning set and compiler quirks shared by all of our targets.
function(dune_apply_common_options target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 reports false dangling pointers inside juce_ListenerList.h.
        target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()

# Lets a test, benchmark or tool use the Dune shared-code library exactly as the
# plug-in does: same headers, same definitions, same compiled objects.
function(dune_use_shared_code target)
    target_include_directories(${target} PRIVATE
        "${PROJECT_SOURCE_DIR}/source"
        $<TARGET_PROPERTY:Dune,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Dune)
    dune_apply_common_options(${target})
endfunction()

# A separate JUCE build that can host VST3 and LV2 plug-ins, for the command-line host and
# the host-level tests. It never links the Dune shared code: those programs load
# the built Dune.vst3 and Dune.lv2 bundles the way a DAW does.
function(dune_add_vst3_host_library name)
    add_library(${name} STATIC "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
    target_link_libraries(${name}
        PRIVATE
            juce::juce_audio_utils
            juce::juce_recommended_config_flags)
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        # Debian's JUCE uses the system libpng/libjpeg on Linux (Windows: the system's WIC).
        target_link_libraries(${name} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    target_compile_definitions(${name} PUBLIC
        ${DUNE_JUCE_DEFINITIONS}
        JUCE_PLUGINHOST_VST3=1
        $<$<PLATFORM_ID:Linux>:JUCE_PLUGINHOST_LV2=1>   # JUCE builds its own copy of lilv
        JUCE_STANDALONE_APPLICATION=1
        JUCE_MODAL_LOOPS_PERMITTED=1)
    _juce_add_standard_defs(${name})
    _juce_get_module_definitions(${name} ON _modules)
    target_compile_definitions(${name} INTERFACE ${_modules})
    target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    dune_apply_common_options(${name})
endfunction()
