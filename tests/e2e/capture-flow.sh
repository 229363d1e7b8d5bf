#!/usr/bin/env bash
# The real program with the synthetic video source: log in, F4 as a real X
# key event, the still dragged onto the report picture with the pointer, the
# examination filed, and the stored picture read back from the database.
# Positions are the large layout's, relative to the main window.
set -u
program=$1
make_database=$2
shots=$3
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

install_program "$work"
mkdir -p "$work/prog/工作站附属文件"
export QCWS_VIDEO=synthetic:720x576 QT_MEDIA_BACKEND=gstreamer
db="$work/exams.edb"
QT_QPA_PLATFORM=offscreen "$make_database" "$db" 0 >/dev/null 2>&1 || fail "cannot make the database"
printf '[sjk]\r\nsjkdz=%s\r\n' "$db" > "$work/prog/工作站附属文件/set.dll"

start_xvfb

"$work/prog/qcws" >"$work/log" 2>&1 &
pid=$!
win=$(xdotool search --sync --onlyvisible --name '晴川超声工作站 V4.3' | head -1)
[ -n "$win" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$win")"
wait_for "the login page is not drawn" 100 settled

at 1150 700; xdotool click 1         # 登录 (no password set)
wait_for "the login did not open the database" 300 holds_database "$db"
# F4 once the video runs: a still in the desktop folder.
stills="$HOME/Desktop/超声检查图片/*.bmp"
for _ in $(seq 20); do
  xdotool key F4                     # a still from the running video
  for _ in $(seq 20); do file_there "$stills" && break; sleep 0.1; done
  file_there "$stills" && break
done
file_there "$stills" || fail "F4 made no still"
# The thumbnail is drawn in the list once the still is there.
edt_before=$(stat -c %s:%Y "$work/exams.edt")
at 700 712                           # the first thumbnail of the list
# A drag takes the time a hand takes: the pauses pace the gesture.
xdotool mousedown 1; sleep 0.2
at 760 400; sleep 0.2; at 800 160    # onto the left of the report picture
sleep 0.2; xdotool mouseup 1
click 1023 298                       # 记录备案
# Filed: the companion file, which takes the picture, has changed.
wait_for "记录备案 wrote nothing" 300 eval '[ "$(stat -c %s:%Y "$work/exams.edt")" != "$edt_before" ]'
import -window root "$shots/capture-flow.png" 2>/dev/null
kill -TERM $pid
wait $pid || fail "exit code $? after SIGTERM"
pid=

picture="$work/picture.jpg"
sqlite3 "$db" "ATTACH DATABASE '$work/exams.edt' AS e;
  SELECT writefile('$picture', p.\"图象\") FROM e.\"记录\" AS p JOIN main.\"记录\" AS m ON m.id = p.id
  WHERE m.\"图片索引\" < 4;" >/dev/null || fail "cannot read the database"
[ -s "$picture" ] || fail "no picture filed"
identify "$picture" | grep -q JPEG || fail "the filed picture is not a JPEG"
# A white canvas has a mean of 1; the still's colour bars pull it far down.
mean=$(convert "$picture" -colorspace gray -format '%[fx:mean]' info:)
awk -v m="$mean" 'BEGIN { exit !(m < 0.8) }' || fail "the filed picture is blank (mean $mean)"
echo "1 passed, 0 failed"
