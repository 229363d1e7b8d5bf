#!/usr/bin/env bash
# The package on this machine as an IT department uses it: apt-get install,
# the program started from /usr/bin by an ordinary user on an X server of
# its own, logged in, one examination filed; the second build installed over
# it (the user's files and database kept and used); apt-get remove, after
# which the user's files are still there and nothing of the package is left
# in /usr. Needs root; one run at a time on a machine.
# Arguments: the packages' folder (1/ and 2/), the database generator.
set -u
packages=$1
make_database=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" = 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
command -v apt-get >/dev/null && command -v runuser >/dev/null || { echo "SKIP: no apt-get or runuser"; exit 77; }
deb1=$(ls "$packages"/1/qcws_*.deb 2>/dev/null | head -1)
deb2=$(ls "$packages"/2/qcws_*.deb 2>/dev/null | head -1)
[ -n "$deb1" ] && [ -n "$deb2" ] || fail "the two packages are not there"

exec 9>/var/lock/qcws-package-test.lock
flock 9

user=nobody
home=$(mktemp -d /tmp/qcws-package-home.XXXXXX)
cleanup() {
  dpkg-query -W -f='${Status}' qcws 2>/dev/null | grep -q 'install ok installed' && apt-get remove -y -qq qcws >/dev/null 2>&1
  rm -rf "$home"
}
trap cleanup EXIT
chown "$user" "$home"
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "$@"
}

# The user's database, made beforehand, and the settings naming it, where
# the installed program keeps its working files.
acc="$home/.local/share/qcws/qcws/工作站附属文件"
db="$home/exams.edb"
QT_QPA_PLATFORM=offscreen "$make_database" "$db" 0 >/dev/null 2>&1 || fail "cannot make the database"
mkdir -p "$acc"
printf '[sjk]\r\nsjkdz=%s\r\n' "$db" > "$acc/set.dll"
chown -R "$user" "$home"
exams() { sqlite3 "$db" "SELECT count(*) FROM \"记录\" WHERE \"图片索引\" < 4"; }
as_user() {
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home" LANG=C.UTF-8 \
    bash "$here/file-one-examination.sh" "$1"
}

apt_get install "$deb1" || fail "apt-get install $deb1"
[ -x /usr/bin/qcws ] || fail "no /usr/bin/qcws"
[ -f /usr/share/applications/qcws.desktop ] || fail "no menu entry"
as_user first || fail "the installed program (first build)"
[ "$(exams)" = 1 ] || fail "$(exams) examinations filed, not 1"
[ ! -e /usr/bin/工作站附属文件 ] || fail "the installed program made its folder in /usr/bin"
settings=$(cat "$acc/set.dll")

apt_get install "$deb2" || fail "apt-get install $deb2 (the upgrade)"
[ "$(dpkg-query -W -f='${Version}' qcws)" = "$(dpkg-deb -f "$deb2" Version)" ] || fail "not upgraded"
[ "$(exams)" = 1 ] || fail "the upgrade changed the database"
grep -q "sjkdz=$db" "$acc/set.dll" || fail "the upgrade lost the settings"
as_user upgraded || fail "the upgraded program"
[ "$(exams)" = 2 ] || fail "$(exams) examinations after filing with the upgraded program, not 2"

installed=$(dpkg-query -L qcws)
apt_get remove qcws || fail "apt-get remove"
dpkg-query -W -f='${Status}' qcws 2>/dev/null | grep -q 'install ok installed' && fail "still installed"
left=
while read -r f; do
  [ -f "$f" ] || [ -L "$f" ] && left="$left $f"
done <<<"$installed"
[ -z "$left" ] || fail "left in /usr:$left"
[ ! -e /usr/bin/qcws ] || fail "/usr/bin/qcws is still there"
[ -f "$acc/set.dll" ] && [ "$(exams)" = 2 ] || fail "the user's files are gone"
[ -f "$acc/个人模板.txt" ] && [ -f "$acc/个人备注.txt" ] || fail "the user's personal files are gone"
echo "1 passed, 0 failed"
