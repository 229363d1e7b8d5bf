#!/usr/bin/env bash
# Makes two builds of the Debian package from this build tree, release 1 and
# release 2 (the upgrade), into <out>/1 and <out>/2.
set -eu
build=$1
out=$2
rm -rf "$out"
for release in 1 2; do
  mkdir -p "$out/$release"
  (cd "$build" && cpack -G DEB -B "$out/$release" -D CPACK_DEBIAN_PACKAGE_RELEASE=$release) >"$out/cpack-$release.log" 2>&1 \
    || { cat "$out/cpack-$release.log"; echo "FAIL: cpack release $release"; exit 1; }
  ls "$out/$release"/qcws_*-${release}_*.deb >/dev/null || { echo "FAIL: no release $release package"; exit 1; }
done
echo "packages: $(ls "$out"/[12]/*.deb | xargs -n1 basename | tr '\n' ' ')"
