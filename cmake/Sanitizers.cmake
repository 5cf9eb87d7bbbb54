# Sanitizer builds for the test suites. One of: "" (none), "address" (AddressSanitizer together with
# UndefinedBehaviorSanitizer) or "thread" (ThreadSanitizer).
set (TARNWICK_SANITIZER "" CACHE STRING "Sanitizer to build with: address, thread or empty")

if (TARNWICK_SANITIZER STREQUAL "address")
    add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)
elseif (TARNWICK_SANITIZER STREQUAL "thread")
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
elseif (NOT TARNWICK_SANITIZER STREQUAL "")
    message (FATAL_ERROR "Unknown TARNWICK_SANITIZER '${TARNWICK_SANITIZER}'")
endif()
