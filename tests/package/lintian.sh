#!/usr/bin/env bash
# lintian on the package: no errors; the warnings are printed for the record.
# Then what the package holds and asks for, the menu entry and the AppStream
# entry. Arguments: the packages' folder, the source tree, the build tree.
set -u
deb=$(ls "$1"/1/qcws_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: no package in $1/1"; exit 1; }
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
report=$(lintian --tag-display-limit 0 "$deb" 2>&1)
echo "$report"
errors=$(grep -c '^E: ' <<<"$report")
warnings=$(grep -c '^W: ' <<<"$report")
echo "lintian: $errors errors, $warnings warnings"
[ "$errors" = 0 ] || { echo "FAIL: lintian reports errors"; exit 1; }
# The contents: the program, the menu entry, icons, AppStream, help, docs.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/qcws ./usr/share/applications/qcws.desktop \
         ./usr/share/icons/hicolor/scalable/apps/qcws.svg ./usr/share/icons/hicolor/48x48/apps/qcws.png \
         ./usr/share/icons/hicolor/256x256/apps/qcws.png ./usr/share/metainfo/qcws.metainfo.xml \
         ./usr/share/qcws/help/large/晴川超声工作站使用帮助.chm ./usr/share/qcws/help/small/晴川超声工作站使用帮助.chm \
         ./usr/share/doc/qcws/copyright ./usr/share/doc/qcws/changelog.Debian.gz ./usr/share/man/man1/qcws.1.gz; do
  grep -qxF "$f" <<<"$contents" || { echo "FAIL: $f is not in the package"; exit 1; }
done
fields=$(dpkg-deb -f "$deb" Version Depends Recommends)
echo "$fields"
grep -q '^Depends: .*libqt6widgets6' <<<"$fields" || { echo "FAIL: Depends lacks the Qt libraries"; exit 1; }
grep -q '^Depends: .*libsqlite3-0' <<<"$fields" || { echo "FAIL: Depends lacks SQLite"; exit 1; }
grep -q '^Recommends: .*fcitx5-frontend-qt6' <<<"$fields" || { echo "FAIL: no Recommends for the input method"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$2/src/resources/desktop/qcws.desktop" || { echo "FAIL: desktop file"; exit 1; }
fi
if command -v appstreamcli >/dev/null; then
  # The screenshot is the installed file, where AppStream would like a web
  # address: the one error let through.
  appstream=$(appstreamcli validate --no-net "$3/install-files/qcws.metainfo.xml" 2>&1)
  echo "$appstream"
  grep '^E: ' <<<"$appstream" | grep -v 'web-url-expected file:///usr/share/qcws/screenshots/' | grep -q . \
    && { echo "FAIL: AppStream entry"; exit 1; }
fi
echo "1 passed, 0 failed"
