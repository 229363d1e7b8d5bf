#!/usr/bin/env bash
# Chinese input through a real ibus daemon with the pinyin engine, on a real
# X server: runs the given test program in the daemon's D-Bus session.
# Exits 77 (reported by CTest as skipped) with the reason when the input
# method cannot be started here; never passes without typing.
set -u
program=$1
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for tool in Xvfb dbus-run-session ibus-daemon ibus xdotool; do
  command -v $tool >/dev/null || skip "$tool is not installed (scripts/packages.txt lists it)"
done
[ -x /usr/libexec/ibus-engine-libpinyin ] || skip "the pinyin engine (ibus-libpinyin) is not installed"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

start_xvfb 1920x1080x24 || skip "Xvfb did not start"

cat > "$work/session.sh" <<'SESSION'
set -u
ibus-daemon --panel=disable --emoji-extension=disable --desktop=xvfb --replace --daemonize >"$TMPDIR/ibus.log" 2>&1
for _ in $(seq 100); do
  a=$(ibus address 2>/dev/null) && [ -n "$a" ] && [ "$a" != "(null)" ] && break
  sleep 0.1
done
engine=
for _ in $(seq 10); do
  # The setting may report a failure and still take effect: ask back.
  ibus engine libpinyin >/dev/null 2>&1
  engine=$(ibus engine 2>/dev/null)
  [ "$engine" = libpinyin ] && break
  sleep 1
done
if [ "$engine" != libpinyin ]; then
  echo "SKIP: the ibus daemon with the libpinyin engine could not be started here"
  sed 's/^/  ibus: /' "$TMPDIR/ibus.log" | tail -5
  exit 77
fi
QT_IM_MODULE=ibus QT_QPA_PLATFORM=xcb "$@"
SESSION
dbus-run-session -- bash "$work/session.sh" "$@"
