#!/usr/bin/env bash
# First run in an empty program folder, the launcher with our icon, a second
# start while it runs (which brings the running window to the front), the
# clamped profile values, and a clean exit on SIGTERM.
set -u
program=$1
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

install_program "$work"
unset XDG_DESKTOP_DIR XDG_CONFIG_HOME XDG_DATA_HOME
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  start_xvfb
fi
acc="$work/prog/工作站附属文件"
mkdir -p "$acc"
printf '[set]\r\njtqkd=600\r\njtqzb=-5\r\n' > "$acc/set.dll"

"$work/prog/qcws" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 50); do [ -f "$acc/临时库.edt" ] && break; sleep 0.1; done
[ -f "$acc/临时库.edb" ] && [ -f "$acc/临时库.edt" ] || fail "scratch database not created"
for f in 个人模板.txt 个人备注.txt; do
  [ "$(stat -c %s "$acc/$f")" = 742 ] || fail "$f is not 742 bytes"
  iconv -f GBK -t UTF-8 "$acc/$f" >/dev/null || fail "$f is not GBK"
  [ "$(grep -c $'\r$' "$acc/$f")" = "$(wc -l < "$acc/$f")" ] || fail "$f has lines without CR LF"
done
grep -q $'^jtqkd=458\r$' "$acc/set.dll" || fail "jtqkd not written back as 458"
grep -q $'^jtqzb=0\r$' "$acc/set.dll" || fail "jtqzb not written back as 0"
# The launcher is written right after the window's first picture.
for _ in $(seq 100); do ls "$HOME"/Desktop/*.desktop >/dev/null 2>&1 && break; sleep 0.1; done
ls "$HOME"/Desktop/*.desktop >/dev/null 2>&1 || fail "no desktop launcher"
icon=$(sed -n 's/^Icon=//p' "$HOME"/Desktop/*.desktop | head -1)
case "$icon" in /*) ;; *) fail "the launcher names no icon file: '$icon'" ;; esac
[ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = 256x256 ] || fail "launcher icon $icon is not a 256x256 picture"

# Cover the running window with another one; the second start must raise it.
cover=
window=
position() { xwininfo -root -children | grep -n "^ *$1 " | cut -d: -f1; }
if [ -n "${DISPLAY:-}" ] && command -v xmessage >/dev/null && command -v xwininfo >/dev/null; then
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name 'V4\.3$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "the main window is not shown"
  window=$(printf '0x%x' "$window")
  xmessage -geometry 1400x1100+0+0 -name cover "cover" >/dev/null 2>&1 &
  cover=$!
  trap 'kill $cover 2>/dev/null; e2e_cleanup' EXIT
  for _ in $(seq 50); do
    c=$(xdotool search --onlyvisible --classname cover 2>/dev/null | head -1)
    [ -n "$c" ] && [ "$(position "$(printf '0x%x' "$c")")" -lt "$(position "$window")" ] && break
    c=
    sleep 0.1
  done
  [ -n "$c" ] || fail "the covering window did not come up"
  cover_id=$(printf '0x%x' "$c")
fi

start=$(date +%s%N)
timeout 10 "$work/prog/qcws" >/dev/null 2>&1
rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ $rc = 0 ] || fail "second start exited with $rc"
[ $elapsed -lt 3000 ] || fail "second start took ${elapsed} ms"
kill -0 $pid 2>/dev/null || fail "first copy died when the second started"
if [ -n "$cover" ]; then
  raised=
  for _ in $(seq 30); do
    [ "$(position "$window")" -lt "$(position "$cover_id")" ] && raised=1 && break
    sleep 0.1
  done
  [ -n "$raised" ] || fail "the second start did not bring the running window to the front"
  kill $cover 2>/dev/null
else
  echo "note: no X tools to watch the window raised (x11-utils)"
fi

kill -TERM $pid
wait $pid
rc=$?
pid=
[ $rc = 0 ] || fail "exit code $rc after SIGTERM"
[ ! -e "$acc/临时库.edb" ] && [ ! -e "$acc/临时库.edt" ] || fail "scratch database left behind"
echo "1 passed, 0 failed"
