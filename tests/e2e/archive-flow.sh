#!/usr/bin/env bash
# The real program (large layout) guarding the archive:
#  1. 新建 over an existing database's name, typed through the file dialog
#     without the suffix and in another letter case: the question comes, 否
#     leaves both files byte for byte; 是 replaces them with an empty database.
#  2. 删除此项 from the tree's menu asks; 否 keeps the examination, 是 removes it.
#  3. 记录: the fields are read-only; 修改记录 unlocks them; 打印报告 with
#     unsaved edits asks to save first; the paper and the database agree.
#  4. SIGTERM over a typed, unfiled form ends the program without a question.
# Positions are relative to the main window.
set -u
program=$1
make_database=$2
shots=$3
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
mkdir -p "$shots"

start_xvfb
export QT_MEDIA_BACKEND=gstreamer
install_program "$work"
acc="$work/prog/工作站附属文件"
mkdir -p "$acc"

# A window that closes while xdotool walks the window tree makes it fail
# with BadWindow: look again instead of giving up.
find_window() {
  local found
  for _ in $(seq "$2"); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

start() {
  "$work/prog/qcws" >>"$work/log" 2>&1 &
  pid=$!
  win=$(find_window '晴川超声工作站 V4.3' 300)
  [ -n "$win" ] || fail "no main window"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wait_for "the login page is not drawn" 100 settled
}
stop() {
  kill -TERM "$pid"
  wait "$pid" || fail "exit code $? after SIGTERM"
  pid=
}
# A window with exactly this title appears (the question boxes).
appears() { find_window "^$1\$" 50 >/dev/null || fail "no window \"$1\" ($2)"; }
gone() { for _ in $(seq 30); do xdotool search --onlyvisible --name "^$1\$" >/dev/null || return 0; sleep 0.1; done; fail "window \"$1\" stays ($2)"; }
exams() { sqlite3 "$1" "SELECT count(*) FROM \"记录\" WHERE \"图片索引\" < 4"; }

# --- 1. 新建 over an existing database ------------------------------------
victim="$work/victim.edb"
QT_QPA_PLATFORM=offscreen "$make_database" "$victim" 4 >/dev/null 2>&1 || fail "cannot make the database"
cp "$victim" "$work/victim.edb.before"
cp "$work/victim.edt" "$work/victim.edt.before"
start
import -window root "$shots/archive-login.png" 2>/dev/null
click $((4 + 2 + 1098 + 22)) $((4 + 24 + 620 + 12))     # 新建
appears 新建数据库 "the file dialog of 新建"
sleep 0.5
xdotool type --delay 20 "$work/Victim"                  # no suffix, capital V: the large layout files victim.edb
xdotool key Return
appears 询问 "新建 over victim.edb"
import -window root "$shots/archive-new-over-existing.png" 2>/dev/null
xdotool key Return                                      # the default button: 否
gone 询问 "after 否"
sleep 0.5
cmp -s "$victim" "$work/victim.edb.before" || fail "victim.edb changed after 否"
cmp -s "$work/victim.edt" "$work/victim.edt.before" || fail "victim.edt changed after 否"
[ "$(exams "$victim")" = 4 ] || fail "victim.edb lost its examinations after 否"
grep -q sjkdz "$acc/set.dll" 2>/dev/null && fail "the declined database was remembered"

click $((4 + 2 + 1098 + 22)) $((4 + 24 + 620 + 12))     # 新建 again, 是 this time
appears 新建数据库 "the file dialog of 新建"
sleep 0.5
xdotool type --delay 20 "$work/victim.edb"
xdotool key Return
appears 询问 "新建 over victim.edb typed with its suffix"
xdotool key Tab space                                   # 是
appears 是否设置软件登录密码 "the new database made"
xdotool key Return                                      # "是否设置软件登录密码": 不设登录密码
gone 是否设置软件登录密码 "不设登录密码"
[ "$(exams "$victim")" = 0 ] || fail "是 did not replace victim.edb"
ls "$work" | grep -q -e '\.replaced' -e '\.creating' && fail "work files left beside the database"
stop

# --- 2. and 3. on a database of three examinations -------------------------
db="$work/exams.edb"
QT_QPA_PLATFORM=offscreen "$make_database" "$db" 3 >/dev/null 2>&1 || fail "cannot make the database"
mapfile -t names < <(sqlite3 "$db" "SELECT \"姓名\" FROM \"记录\" WHERE \"图片索引\" < 4 ORDER BY rec")
# The conclusion of the second examination, which moves up once the first is deleted and is edited below.
second_conclusion=$(sqlite3 "$db" "ATTACH DATABASE '$work/exams.edt' AS e;
  SELECT p.\"诊断\" FROM e.\"记录\" AS p JOIN main.\"记录\" AS m ON m.id = p.id WHERE m.\"图片索引\" < 4 ORDER BY m.rec LIMIT 1 OFFSET 1;")
[ -n "$second_conclusion" ] || fail "the generated second examination has no conclusion"
printf '[sjk]\r\nsjkdz=%s\r\n' "$db" > "$acc/set.dll"
export QCWS_PRINT_TO_PDF="$work/report.pdf"
start
click 1150 700                                          # 登录 (no password set)
wait_for "the login did not open the database" 300 holds_database "$db"
click 124 17                                            # the 记录 tab
# Children of a page stand at their layout position + (4, 4) in the window;
# tree rows are 20 pixels high.
tree_x=$((4 + 650 + 60)) row1=$((4 + 30 + 13))
at $tree_x $row1; xdotool click --repeat 2 --delay 80 1; sleep 0.5  # 2026年 opened
at $tree_x $((row1 + 20)); xdotool click --repeat 2 --delay 80 1; sleep 0.5  # its month opened
for answer in no yes; do
  click $tree_x $((row1 + 40)) 3                        # the first examination: selected, loaded, its menu
  at 1100 300                                           # the pointer off the menu: keys choose
  xdotool key --delay 150 Down Down Return              # 统计此日人数, 删除此项
  appears 询问 "删除此项"
  [ $answer = no ] && import -window root "$shots/archive-delete-question.png" 2>/dev/null
  if [ $answer = no ]; then xdotool key Return; else xdotool key --delay 150 Tab space; fi
  gone 询问 "删除此项 answered $answer"
done
# The following examination moved up and is shown: its fields are read-only.
click $((4 + 10 + 300)) $((4 + 304 + 40))              # into 记录结论编辑框
xdotool type --delay 20 "LOCKED"
click $((4 + 106 + 45)) $((4 + 716 + 14))              # 修改记录
click $((4 + 10 + 300)) $((4 + 304 + 40))
xdotool key ctrl+End
xdotool type --delay 20 " EDITED"
import -window root "$shots/archive-record-edited.png" 2>/dev/null
click $((4 + 10 + 45)) $((4 + 716 + 14))               # 打印报告
appears 询问 "printing unsaved edits"
xdotool key Return                                      # 是: save first
gone 询问 "save before printing"
# The page is in the PDF once the writer has closed it.
wait_for "打印报告 printed nothing" 300 eval 'pdftotext "$QCWS_PRINT_TO_PDF" /dev/null 2>/dev/null'
stop

[ "$(exams "$db")" = 2 ] || fail "删除此项: $(exams "$db") examinations left, expected 2"
edited=$(sqlite3 "$db" "ATTACH DATABASE '$work/exams.edt' AS e;
  SELECT p.\"诊断\" FROM e.\"记录\" AS p JOIN main.\"记录\" AS m ON m.id = p.id WHERE m.\"图片索引\" < 4 ORDER BY m.rec LIMIT 1;")
# (The record page's editor hands its lines back with bare line feeds.)
[ "$(printf %s "$edited" | tr -d '\r')" = "$(printf %s "$second_conclusion" | tr -d '\r') EDITED" ] \
  || fail "stored conclusion is \"$edited\", expected \"$second_conclusion EDITED\""
pdftotext "$QCWS_PRINT_TO_PDF" - | grep -q "EDITED" || fail "the printed report lacks the saved edit"
pdftotext "$QCWS_PRINT_TO_PDF" - | grep -q "LOCKED" && fail "typing into a locked field reached the paper"
[ "$(sqlite3 "$db" "SELECT \"姓名\" FROM \"记录\" WHERE \"图片索引\" < 4 ORDER BY rec LIMIT 1")" = "${names[1]}" ] \
  || fail "the first examination was not the one deleted"

# --- 4. the system ends the program over a typed, unfiled form -------------
# A logout or shutdown cannot wait for an answer: no question, a clean end.
start
click 1150 700                                          # 登录
sleep 1
click $((4 + 42 + 40)) $((4 + 30 + 12))                 # 姓名编辑框 on 诊断
xdotool type --delay 20 "UNFILED"
sleep 0.5
kill -TERM "$pid"
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { import -window root "$shots/archive-sigterm-stuck.png" 2>/dev/null; fail "still running 15 s after SIGTERM over an unfiled form"; }
wait "$pid" || fail "exit code $? after SIGTERM over an unfiled form"
pid=
[ "$(exams "$db")" = 2 ] || fail "the unfiled form was filed"
echo "1 passed, 0 failed"
