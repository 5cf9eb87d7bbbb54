# Sanitizer builds for the test suites. One of: "" (none), "address" (AddressSanitizer together with
# UndefinedBehaviorSanitizer) or "thread" (ThreadSanitizer).
set (TARNWICK_SANITIZER "" CACHE STRING "Sanitizer to build with: address, thread or empty")

if (TARNWICK_SANITIZER STREQUAL "address")
    add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)

    # The VST3 host test unloads the plug-in's module as a host does. GCC gives the static objects
    # of inline functions (the standard library's among them) unique symbols, and the system's
    # loader never unloads a library that binds one of its own: unoptimised, the module would stay
    # loaded whatever it did itself, where the Release one (which keeps none) is unloaded.
    if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options (-fno-gnu-unique)
    endif()
elseif (TARNWICK_SANITIZER STREQUAL "thread")
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
elseif (NOT TARNWICK_SANITIZER STREQUAL "")
    message (FATAL_ERROR "Unknown TARNWICK_SANITIZER '${TARNWICK_SANITIZER}'")
endif()

# libFuzzer entry points (tools/fuzz): every target is compiled with coverage instrumentation so the
# fuzzer sees into JUCE's readers as well as the system's own. Needs clang; not part of CI.
option (TARNWICK_BUILD_FUZZERS "Build the libFuzzer entry points under tools/fuzz (clang only)" OFF)

if (TARNWICK_BUILD_FUZZERS)
    if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message (FATAL_ERROR "TARNWICK_BUILD_FUZZERS needs clang (CC=clang CXX=clang++)")
    endif()

    add_compile_options (-fsanitize=fuzzer-no-link)
endif()
