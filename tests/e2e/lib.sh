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

# Pointer positions relative to the main window's corner (X, Y from
# xdotool getwindowgeometry --shell).
at() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.2; }
click() { at "$1" "$2"; xdotool click "${3:-1}"; sleep 0.5; }
