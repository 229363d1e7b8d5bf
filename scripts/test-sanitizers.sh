#!/usr/bin/env bash
# Builds everything a second time, with AddressSanitizer and
# UndefinedBehaviorSanitizer, into build-asan/ and runs every test there.
# The first report of either sanitizer stops its program, so the test that
# met it fails: a clean run is one with every test passed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-asan"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
if [ "$(id -u)" = 0 ]; then
    "$top/scripts/install-deps.sh"
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Leaks are left out: the system's own libraries (fontconfig, GStreamer)
# keep allocations until exit, which says nothing about this program. Strict
# string checks are left out too: they take libxkbcommon-x11's bounded
# strndup of an unterminated X reply for an overflow, so every program on
# the xcb platform (the end-to-end tests) stopped before its first window.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 1800 "$@"
