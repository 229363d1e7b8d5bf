#!/usr/bin/env bash
# The ultrasound machine's own pictures and measurements in the real
# program: storescu sends a still and a structured report to the storage
# service switched on in the profile; the still is listed and saved in the
# desktop folder, 快速描述 of 中晚孕 writes the findings with the numbers in
# their blanks, and the printed report carries them. Positions are the large
# layout's, relative to the main window.
set -u
program=$1
make_database=$2
shots=$3
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
for tool in storescu dump2dcm pdftotext; do command -v $tool >/dev/null || skip "no $tool"; done

install_program "$work"
acc="$work/prog/工作站附属文件"
mkdir -p "$acc"
# No video: the window settles after each click.
export QT_MEDIA_BACKEND=gstreamer QCWS_PRINT_TO_PDF="$work/report.pdf"
db="$work/exams.edb"
QT_QPA_PLATFORM=offscreen "$make_database" "$db" 0 >/dev/null 2>&1 || fail "cannot make the database"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '[sjk]\r\nsjkdz=%s\r\n[dicom]\r\naet=QCWS\r\nrxon=1\r\nrxport=%s\r\nrxcallers=USMACHINE\r\n' "$db" "$port" > "$acc/set.dll"

# A still and a report of the patient ZHANG, as dump2dcm makes them.
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
w, h = 320, 240
open(f"{work}/img.raw", "wb").write(bytes((x * 255) // (w - 1) for y in range(h) for x in range(w)))
def header(cls, uid):
    return (f"(0008,0005) CS [ISO_IR 192]\n(0008,0016) UI [{cls}]\n(0008,0018) UI [{uid}]\n(0008,0060) CS [US]\n"
            "(0010,0010) PN [ZHANG]\n(0010,0020) LO [P1]\n(0020,000d) UI [1.2.3.77]\n(0020,000e) UI [1.2.3.77.1]\n")
open(f"{work}/img.dump", "w").write(header("1.2.840.10008.5.1.4.1.1.6.1", "1.2.3.77.1.1") +
    f"(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US {h}\n(0028,0011) US {w}\n(0028,0100) US 8\n"
    f"(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n(7fe0,0010) OB ={work}/img.raw\n")
def code(tag, value, scheme, meaning):
    return (f"({tag}) SQ\n(fffe,e000) na\n(0008,0100) SH [{value}]\n(0008,0102) SH [{scheme}]\n"
            f"(0008,0104) LO [{meaning}]\n(fffe,e00d) na\n(fffe,e0dd) na\n")
def num(concept, meaning, value, unit):
    return ("(fffe,e000) na\n(0040,a010) CS [CONTAINS]\n(0040,a040) CS [NUM]\n" + code("0040,a043", concept, "LN", meaning) +
            "(0040,a300) SQ\n(fffe,e000) na\n" + code("0040,08ea", unit, "UCUM", unit) +
            f"(0040,a30a) DS [{value}]\n(fffe,e00d) na\n(fffe,e0dd) na\n(fffe,e00d) na\n")
open(f"{work}/sr.dump", "w").write(header("1.2.840.10008.5.1.4.1.1.88.33", "1.2.3.77.2.1") +
    "(0040,a040) CS [CONTAINER]\n(0040,a050) CS [SEPARATE]\n" +
    code("0040,a043", "125000", "DCM", "OB-GYN Ultrasound Procedure Report") + "(0040,a730) SQ\n" +
    num("11820-8", "Biparietal Diameter", "8.61", "cm") + num("11963-6", "Femur Length", "6.9", "cm") +
    num("11948-7", "Fetal Heart Rate", "142", "/min") + "(fffe,e0dd) na\n")
PY
dump2dcm --write-xfer-little "$work/img.dump" "$work/img.dcm" >/dev/null 2>&1 || fail "dump2dcm: picture"
dump2dcm --write-xfer-little "$work/sr.dump" "$work/sr.dcm" >/dev/null 2>&1 || fail "dump2dcm: report"

start_xvfb

"$work/prog/qcws" >"$work/log" 2>&1 &
pid=$!
win=$(xdotool search --sync --onlyvisible --name '晴川超声工作站 V4.3' | head -1)
[ -n "$win" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$win")"
wait_for "the login page is not drawn" 100 settled
at 1150 700; xdotool click 1         # 登录 (no password set)
wait_for "the login did not open the database" 300 holds_database "$db"
settled || true
xdotool type --delay 30 ZHANG        # into 姓名, which has the focus
wait_for "the storage service does not listen" 100 eval "exec 3<>/dev/tcp/127.0.0.1/$port"
storescu -aet USMACHINE -aec QCWS 127.0.0.1 "$port" "$work/img.dcm" "$work/sr.dcm" >"$work/storescu" 2>&1 \
  || fail "storescu: $(cat "$work/storescu")"
stills="$HOME/Desktop/超声检查图片/*.bmp"
wait_for "the received picture is no still" 100 file_there "$stills"
# Both objects are shown once the spool has let them go.
wait_for "the received objects stay in the spool" 100 eval '! file_there "$acc/DICOM接收/*.dcm"'
click 567 702                        # 中晚孕
click 444 784                        # 快速描述: the text with the numbers in its blanks
import -window root "$shots/receive-flow.png" 2>/dev/null
click 778 300                        # 打印报告
wait_for "打印报告 printed nothing" 300 eval 'pdftotext "$QCWS_PRINT_TO_PDF" /dev/null 2>/dev/null'
kill -TERM $pid
wait $pid || fail "exit code $? after SIGTERM"
pid=

# (Some characters come out of the PDF as CJK radicals, a known fault of the
# PDF writer's text layer: the checks stay off 骨, 长 and 心.)
text=$(pdftotext "$QCWS_PRINT_TO_PDF" - | tr -d ' \n')
for filled in 双顶径86.1mm，头围mm， 69mm，四腔 率142次/分; do
  case "$text" in *"$filled"*) ;; *) fail "the printed findings lack $filled: $text" ;; esac
done
[ "$(identify -format '%wx%h' $stills)" = 320x240 ] || fail "the still is not the machine's picture"
echo "1 passed, 0 failed"
