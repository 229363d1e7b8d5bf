#!/usr/bin/env bash
# Builds the Debian package: a build without tests and benchmarks in
# ./build-package, packed by CPack. Prints the package's path.
#   scripts/package.sh [release]     (the Debian release number, 1 unless told)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-package"
if [ "$(id -u)" = 0 ]; then
    "$top/scripts/install-deps.sh" >&2
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQCWS_BENCHMARKS=OFF \
    -DQCWS_CCACHE=ON -DQCWS_PACKAGE_RELEASE="${1:-1}" >&2
cmake --build "$build" -j"$(nproc)" >&2
(cd "$build" && rm -f qcws_*.deb && cpack -G DEB >&2)
ls "$build"/qcws_*.deb
