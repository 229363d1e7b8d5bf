# Sourced by the end-to-end scripts: a scratch folder removed on exit with
# whatever they started, their own X server, and a portable install of the
# program with a home of its own.
#
# Sets work (the scratch folder); the scripts keep the program's process id
# in pid and the X server's in xvfb, both killed on exit.
work=$(mktemp -d)
pid=
xvfb=
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
e2e_cleanup() {
  for p in ${pid:-} ${xvfb:-}; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap e2e_cleanup EXIT

# start_xvfb [screen]: an X server on a free display (1280x1024x24 unless
# told), DISPLAY pointed at it and Qt told to use it. Returns 1 when it does
# not tell its display.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb
  [ -s "$work/display" ]
}

# install_program root: copies $program to root/prog/qcws, an empty program
# folder, and points HOME, TMPDIR and XDG_RUNTIME_DIR below root/home.
install_program() {
  local root=$1
  mkdir -p "$root/prog" "$root/home/run"
  chmod 700 "$root/home/run"
  cp "$program" "$root/prog/qcws"
  export HOME="$root/home" TMPDIR="$root/home" XDG_RUNTIME_DIR="$root/home/run"
}

# wait_for what tries command...: the command again every 0.1 s until it
# succeeds, at most tries times; the test fails, saying what, when it never does.
wait_for() {
  local what=$1 tries=$2
  shift 2
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}

# A digest of what window $win (the main window) shows now.
window_image() { import -window "$win" rgb:- 2>/dev/null | md5sum; }
# changed digest: the window no longer shows the picture of that digest.
changed() { [ "$(window_image)" != "$1" ]; }
# settled: the window shows the same picture twice in a row, 0.1 s apart:
# what a click or a key started is drawn. False after 5 s of changes
# (running video never settles).
settled() {
  local a b
  a=$(window_image)
  for _ in $(seq 50); do
    sleep 0.1
    b=$(window_image)
    [ "$a" = "$b" ] && return 0
    a=$b
  done
  return 1
}
# holds_database db: the program has the database open - exclusively, so
# the sqlite3 shell cannot read it.
holds_database() { ! sqlite3 "$1" 'SELECT count(*) FROM 记录' >/dev/null 2>&1; }
# file_there glob: some file matches.
file_there() { compgen -G "$1" >/dev/null; }

# Pointer positions relative to the main window's corner (X, Y from
# xdotool getwindowgeometry --shell). A click waits until the window shows
# its effect: it changes (within 2 s: a click on a control that draws
# nothing new waits that long) and then settles.
at() { xdotool mousemove $((X + $1)) $((Y + $2)); }
click() {
  local before
  at "$1" "$2"
  before=$(window_image)
  xdotool click "${3:-1}"
  for _ in $(seq 20); do changed "$before" && break; sleep 0.1; done
  settled || true
}
