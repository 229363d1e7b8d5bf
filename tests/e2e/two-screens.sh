#!/usr/bin/env bash
# Runs a command twice, each time with its own Xvfb server: a 1024 × 768
# screen, then a 1280 × 1024 one.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
rc=0
for screen in 1024x768x24 1280x1024x24; do
  start_xvfb "$screen" || fail "Xvfb did not start for $screen"
  echo "screen $screen"
  "$@" || rc=1
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  xvfb=
done
exit $rc
