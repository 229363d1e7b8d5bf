#!/usr/bin/env bash
# Configures and builds into ./build (incremental), through ccache.
# QCWS_WERROR=ON turns warnings into errors (the CI run does).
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
    -DQCWS_WERROR="${QCWS_WERROR:-OFF}" >/dev/null
cmake --build "$top/build" -j"$(nproc)"
