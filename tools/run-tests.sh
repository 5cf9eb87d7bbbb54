#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine (as root) and runs every test: the unit and
# integration tests under AddressSanitizer and UndefinedBehaviorSanitizer (with the built VST3
# bundle loaded by a test host), then the engine's concurrency tests under ThreadSanitizer.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$here/tools/setup-debian.sh"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/concurrency/tsan.supp"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"

asan="$here/build-asan"
cmake -S "$here" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_BUILD_TESTS=ON -DTARNWICK_SANITIZER=address > /dev/null
cmake --build "$asan" --parallel "$jobs"
xvfb-run -a ctest --test-dir "$asan" --output-on-failure --parallel "$jobs"

if [ -d "$here/tests/concurrency" ]; then
    tsan="$here/build-tsan"
    cmake -S "$here" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_BUILD_TESTS=ON \
          -DTARNWICK_SANITIZER=thread -DTARNWICK_TEST_GROUPS=concurrency -DTARNWICK_BUILD_TOOLS=OFF > /dev/null
    cmake --build "$tsan" --parallel "$jobs" --target tarnwick_concurrency_tests
    xvfb-run -a ctest --test-dir "$tsan" --output-on-failure -R '^concurrency$'
fi
