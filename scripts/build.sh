#!/usr/bin/env bash
# Configures and builds into ./build (incremental), through ccache.
# QCWS_WERROR=ON turns warnings into errors (the CI run does).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQCWS_CCACHE=ON \
    -DQCWS_WERROR="${QCWS_WERROR:-OFF}" >/dev/null
cmake --build "$top/build" -j"$(nproc)"
