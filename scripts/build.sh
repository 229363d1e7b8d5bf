#!/usr/bin/env bash
# Configures and builds into ./build (incremental), through ccache.
# QCWS_WERROR=ON turns warnings into errors, QCWS_DEBUG_INFO=OFF leaves out
# the debug information (the CI run does both).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# A new build folder is made for Ninja, which schedules the whole build as
# one graph (make's folder-by-folder recursion leaves cores idle); a folder
# made earlier keeps the generator it was made with.
generator=()
if [ ! -f "$top/build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
cmake -S "$top" -B "$top/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQCWS_CCACHE=ON \
    -DQCWS_WERROR="${QCWS_WERROR:-OFF}" -DQCWS_DEBUG_INFO="${QCWS_DEBUG_INFO:-ON}" >/dev/null
cmake --build "$top/build" -j"$(nproc)"
