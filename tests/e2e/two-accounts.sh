#!/usr/bin/env bash
# Two accounts of one computer, each with its own copy of the program, share
# one temporary folder: either starts while the other runs and after it has
# quit; a second start within one account still only asks its running copy.
# Run as root: the two accounts are nobody and daemon, through runuser.
set -u
program=$1
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[ "$(id -u)" = 0 ] || skip "needs root to start the program as two accounts"
command -v runuser >/dev/null || skip "runuser is not installed"
export QT_QPA_PLATFORM=offscreen QT_MEDIA_BACKEND=gstreamer
chmod 755 "$work"
shared="$work/tmp"
mkdir -m 1777 "$shared"
started=()
trap 'for p in "${started[@]}"; do kill -9 "$p" 2>/dev/null; done; e2e_cleanup' EXIT

# as user command...: the command as that account, with its own home, no
# runtime folder and the shared temporary folder, so both accounts' locks
# stand side by side there.
as() {
  local user=$1
  shift
  runuser -u "$user" -- env -u XDG_RUNTIME_DIR HOME="$work/$user/home" TMPDIR="$shared" "$@"
}

# start user: the account's own portable install, started in the background;
# runner[user] is runuser's process id, program[user] the program's own.
declare -A runner program
start() {
  local user=$1 root="$work/$1"
  mkdir -p "$root/prog" "$root/home"
  cp "$program_file" "$root/prog/qcws"
  chown -R "$user" "$root"
  rm -f "$root/pid"
  as "$user" sh -c 'echo $$ > "$0/pid"; exec "$0/prog/qcws"' "$root" >"$root/log" 2>&1 &
  runner[$user]=$!
  started+=($!)
  for _ in $(seq 100); do [ -s "$root/pid" ] && break; sleep 0.05; done
  program[$user]=$(cat "$root/pid")
  started+=(${program[$user]})
}

# up user: the account's copy made its scratch database within 30 s and runs.
up() {
  local acc="$work/$1/prog/工作站附属文件"
  for _ in $(seq 300); do
    kill -0 "${program[$1]}" 2>/dev/null || return 1
    [ -f "$acc/临时库.edt" ] && return 0
    sleep 0.1
  done
  return 1
}

# stop user: SIGTERM to the account's program; runuser hands on its exit code.
stop() {
  kill -TERM "${program[$1]}"
  wait "${runner[$1]}"
}

program_file=$program
start nobody
up nobody || fail "nobody's copy did not come up: $(cat "$work/nobody/log")"
start daemon
up daemon || fail "daemon's copy did not come up while nobody's runs: $(cat "$work/daemon/log")"

# Within one account, one copy: the second start ends at once with 0.
as nobody timeout 20 "$work/nobody/prog/qcws" >/dev/null 2>&1
rc=$?
[ $rc = 0 ] || fail "nobody's second start exited with $rc"
kill -0 "${program[nobody]}" 2>/dev/null || fail "nobody's first copy died when the second started"

stop nobody || fail "nobody's copy did not exit with 0 after SIGTERM"
stop daemon || fail "daemon's copy did not exit with 0 after SIGTERM"
locks=$(ls "$shared" | grep -c '^qcwlock-')
[ "$locks" = 2 ] || fail "expected one lock file per account in the shared folder, found: $(ls "$shared")"

# After both quit, each starts again, the other account's lock file still there.
for user in daemon nobody; do
  start "$user"
  up "$user" || fail "$user's copy did not come up again after both quit: $(cat "$work/$user/log")"
  stop "$user" || fail "$user's copy did not exit with 0 after SIGTERM"
done
echo "1 passed, 0 failed"
