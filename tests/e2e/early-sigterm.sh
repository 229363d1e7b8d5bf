#!/usr/bin/env bash
# A termination signal at any moment of the start ends the program the
# normal way: exit code 0 and the scratch database removed. Sent 0.1, 0.2
# and 0.5 seconds after the start, into an empty program folder, without
# video and with the synthetic source (whose start lets window events run
# while the window is being shown).
set -u
program=$1
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export QT_QPA_PLATFORM=offscreen QT_MEDIA_BACKEND=gstreamer

for video in "" synthetic:720x576; do
for delay in 0.1 0.2 0.5; do
  root="$work/$delay$video"
  install_program "$root"
  QCWS_VIDEO=$video "$root/prog/qcws" >"$root/log" 2>&1 &
  pid=$!
  sleep "$delay"
  kill -TERM "$pid"
  # The program may need a moment to finish starting; it must not stay.
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "still running 15 s after SIGTERM at $delay s (video: ${video:-none})"
  wait "$pid"
  rc=$?
  pid=
  acc="$root/prog/工作站附属文件"
  # On a loaded machine 0.1 s may still be inside the dynamic loader, before
  # any code of the program runs: the signal's default action, nothing made.
  if [ $rc = 143 ] && [ ! -e "$acc" ]; then
    echo "note: SIGTERM at $delay s came before the program ran"
    continue
  fi
  [ $rc = 0 ] || fail "exit code $rc after SIGTERM at $delay s (video: ${video:-none})"
  [ ! -e "$acc/临时库.edb" ] && [ ! -e "$acc/临时库.edt" ] || fail "scratch database left behind after SIGTERM at $delay s"
done
done
echo "1 passed, 0 failed"
