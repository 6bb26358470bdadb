# Finds Debian's JUCE 7.0.5 and builds it from a patched copy of its modules.
#
# JUCE 7.0.5 has defects that matter to a real-time plug-in (see patches/README.md).
# The Debian package is read-only and shared by the whole machine, so at configure
# time we copy its modules into the build tree, apply our patches there, and point
# every JUCE module target at the copy. Nothing outside the build tree changes, and
# a fresh configure always reproduces the same patched sources.

find_package(JUCE 7.0.5 CONFIG REQUIRED)

set(DUNE_JUCE_ORIGINAL_MODULES "${JUCE_MODULES_DIR}")
set(DUNE_JUCE_PATCHED_MODULES "${CMAKE_BINARY_DIR}/juce-patched/modules")

file(GLOB DUNE_JUCE_PATCHES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../patches/*.patch")
list(SORT DUNE_JUCE_PATCHES)

# The stamp records which patches were applied; any change re-creates the copy.
set(_stamp_text "")
foreach(_patch IN LISTS DUNE_JUCE_PATCHES)
    file(SHA256 "${_patch}" _hash)
    string(APPEND _stamp_text "${_patch} ${_hash}\n")
endforeach()
set(_stamp_file "${CMAKE_BINARY_DIR}/juce-patched/applied.txt")

set(_existing_stamp "")
if(EXISTS "${_stamp_file}")
    file(READ "${_stamp_file}" _existing_stamp)
endif()

if(NOT _existing_stamp STREQUAL _stamp_text OR NOT EXISTS "${DUNE_JUCE_PATCHED_MODULES}")
    message(STATUS "Dune: copying JUCE modules and applying ${CMAKE_CURRENT_LIST_DIR}/../patches")
    file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
    file(COPY "${DUNE_JUCE_ORIGINAL_MODULES}/" DESTINATION "${DUNE_JUCE_PATCHED_MODULES}")

    find_program(DUNE_PATCH_EXECUTABLE patch REQUIRED)
    foreach(_patch IN LISTS DUNE_JUCE_PATCHES)
        execute_process(
            COMMAND "${DUNE_PATCH_EXECUTABLE}" --forward --batch -p1 -i "${_patch}"
            WORKING_DIRECTORY "${DUNE_JUCE_PATCHED_MODULES}"
            RESULT_VARIABLE _result
            OUTPUT_VARIABLE _output
            ERROR_VARIABLE _output)
        if(NOT _result EQUAL 0)
            message(FATAL_ERROR "Dune: could not apply ${_patch}:\n${_output}")
        endif()
    endforeach()
    file(WRITE "${_stamp_file}" "${_stamp_text}")
endif()

# Re-point the module targets that find_package created at the patched copy.
get_property(_juce_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
foreach(_target IN LISTS _juce_targets)
    foreach(_property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES
                      INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS
                      INTERFACE_JUCE_MODULE_PATH)
        get_target_property(_value ${_target} ${_property})
        if(_value)
            string(REPLACE "${DUNE_JUCE_ORIGINAL_MODULES}" "${DUNE_JUCE_PATCHED_MODULES}" _value "${_value}")
            set_target_properties(${_target} PROPERTIES ${_property} "${_value}")
        endif()
    endforeach()
endforeach()

set(JUCE_MODULES_DIR "${DUNE_JUCE_PATCHED_MODULES}" CACHE INTERNAL "The path to JUCE modules" FORCE)
