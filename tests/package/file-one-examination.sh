#!/usr/bin/env bash
# Run as the ordinary user by install-upgrade-remove.sh: /usr/bin/qcws on an
# X server of its own, 登录, 记录备案, closed as a desktop logout closes it.
# The window's WM_CLASS must be the one the menu entry names.
# Positions are the large layout's, relative to the main window.
set -u
step=$1
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
export XDG_RUNTIME_DIR="$work/run" QT_MEDIA_BACKEND=gstreamer QCWS_VIDEO=synthetic:720x576
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_xvfb || fail "no X server"

/usr/bin/qcws >"$work/log" 2>&1 &
pid=$!
win=
for _ in $(seq 300); do
  win=$(xdotool search --onlyvisible --name '^晴川超声工作站 V[0-9.]*$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  kill -0 $pid 2>/dev/null || { cat "$work/log"; fail "$step: the program ended"; }
  sleep 0.1
done
[ -n "$win" ] || fail "$step: no main window"
class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/qcws.desktop)
xprop -id "$win" WM_CLASS | grep -q "\"$class\"" || fail "$step: WM_CLASS $(xprop -id "$win" WM_CLASS) is not $class"
eval "$(xdotool getwindowgeometry --shell "$win")"
sleep 1.5
click 1150 700                       # 登录 (no password set)
sleep 1
click 1023 298                       # 记录备案
sleep 1
kill -TERM $pid
wait $pid || fail "$step: exit code $? after SIGTERM"
pid=
echo "$step: filed"
