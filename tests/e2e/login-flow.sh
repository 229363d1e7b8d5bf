#!/usr/bin/env bash
# The real program in each layout: a screenshot of the login page, a new
# database made through 新建 (typed into the file dialog), the password
# question answered with its default, and the login by the 登录 button.
# The small layout is forced through zxsxjm on a screen tall enough for the
# large one. Positions are relative to the main window.
set -u
program=$1
shots=$2
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
mkdir -p "$shots"

start_xvfb
export QT_MEDIA_BACKEND=gstreamer

run_layout() {
  local layout=$1 new_x=$2 new_y=$3 login_x=$4 login_y=$5
  local root="$work/$layout"
  install_program "$root"
  mkdir -p "$root/prog/工作站附属文件"
  if [ "$layout" = small ]; then
    printf '[set]\r\nzxsxjm=%s\r\n' "$(printf '只显示小界面' | iconv -f UTF-8 -t GBK)" > "$root/prog/工作站附属文件/set.dll"
  fi
  "$root/prog/qcws" >"$root/log" 2>&1 &
  pid=$!
  local win
  win=$(xdotool search --sync --onlyvisible --name '晴川超声工作站 V4.3' | head -1)
  [ -n "$win" ] || fail "$layout: no main window"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  if [ "$layout" = small ]; then [ "$WIDTH" = 996 ] || fail "small layout is $WIDTH wide"; fi
  if [ "$layout" = large ]; then [ "$WIDTH" = 1266 ] || fail "large layout is $WIDTH wide"; fi
  wait_for "$layout: the login page is not drawn" 100 settled
  import -window root "$shots/real-$layout-login.png" 2>/dev/null

  xdotool mousemove $((X + new_x)) $((Y + new_y)) click 1
  wait_for "$layout: no file dialog after 新建" 100 eval 'xdotool search --onlyvisible --name "^新建数据库\$" >/dev/null'
  xdotool type --delay 20 "$root/NewExams"
  xdotool key Return
  local db="$root/newexams.edb"
  [ "$layout" = small ] && db="$root/NewExams.edb"
  wait_for "$layout: 新建 made no $db" 100 test -f "$db"
  # "是否设置软件登录密码": 确定 with 不设登录密码, once the question is there.
  wait_for "$layout: the password question did not come" 100 eval 'xdotool search --onlyvisible --name "^是否设置软件登录密码\$" >/dev/null'
  xdotool key Return
  wait_for "$layout: the password question stays" 100 eval '! xdotool search --onlyvisible --name "^是否设置软件登录密码\$" >/dev/null'
  sqlite3 "$db" 'SELECT count(*) FROM 记录' >/dev/null 2>&1 || fail "$layout: database held before the login"
  xdotool mousemove $((X + login_x)) $((Y + login_y)) click 1
  # Logged in: the program holds the database exclusively.
  wait_for "$layout: the login did not open the database" 300 holds_database "$db"
  settled
  import -window root "$shots/real-$layout-loggedin.png" 2>/dev/null
  kill -TERM $pid
  wait $pid || fail "$layout: exit code $?"
  pid=
  grep -q "sjkdz=$db" "$root/prog/工作站附属文件/set.dll" || fail "$layout: database not remembered"
  [ -z "$(sed -n 's/^dlmm=\(.*\)\r$/\1/p' "$root/prog/工作站附属文件/set.dll")" ] || fail "$layout: a password was stored"
}

# 新建 and 登录 buttons: home picture origin (2, 24) in the tab control at (4, 4).
run_layout large $((4 + 2 + 1098 + 22)) $((4 + 24 + 620 + 12)) $((4 + 2 + 1098 + 46)) $((4 + 24 + 660 + 12))
run_layout small $((4 + 2 + 838 + 22)) $((4 + 24 + 488 + 12)) $((4 + 2 + 838 + 46)) $((4 + 24 + 528 + 12))
echo "1 passed, 0 failed"
