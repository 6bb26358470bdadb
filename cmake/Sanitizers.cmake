# Optional clang sanitizer builds (used by the test script for the concurrency
# tests, the allocation-free checks and the saved-state fuzzer).
if(DUNE_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(DUNE_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(DUNE_SANITIZER STREQUAL "fuzzer")
    # Instrument everything for coverage; only the fuzz target links libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT DUNE_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown DUNE_SANITIZER '${DUNE_SANITIZER}'")
endif()
