#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$top/build"
# Most tests spend their time waiting on the servers and programs they
# start (a whole run keeps the cores under half busy): one test more than
# there are cores shortens the run.
ctest --output-on-failure -j"$(( $(nproc) + 1 ))" --timeout 900
