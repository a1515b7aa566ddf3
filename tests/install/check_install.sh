#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with the prefix /usr, as a package would, and checks
# the tree: exactly the expected files, programs that run, a desktop entry and an AppStream record
# that validate, the icon at every size, and an installed copy that keeps its files in the user's
# configuration folder.
#   check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
root=$work/root
diff -u "$here/installed_files.txt" <(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the installed files differ from tests/install/installed_files.txt"

[[ $("$root/usr/bin/kelvane" --version) == "Kelvane $version" ]] || fail "kelvane --version"
[[ $("$root/usr/bin/kelvane-render" --version) == "kelvane-render $version" ]] || fail "kelvane-render --version"
"$root/usr/bin/kelvane-render" --help | grep -q 'kelvane-render stretch' || fail "kelvane-render --help"

entry=$root/usr/share/applications/org.kelvane.Kelvane.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Icon=org.kelvane.Kelvane' "$entry" || fail "the desktop entry's icon"
grep -qx 'Exec=kelvane' "$entry" || fail "the desktop entry's Exec"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.kelvane.Kelvane.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate"

for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/org.kelvane.Kelvane.png
  [[ $(identify -format '%m %wx%h' "$icon") == "PNG ${size}x${size}" ]] || fail "icon $size: $(identify "$icon")"
done
grep -q '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">' \
  "$root/usr/share/icons/hicolor/scalable/apps/org.kelvane.Kelvane.svg" || fail "the scalable icon"

# The installed copy started by a user: its folder is no place for the user's files (the
# superuser could write there), so the program folder is $XDG_CONFIG_HOME/kelvane/. The program
# makes that folder first thing; then it is stopped (without a tray it would wait on an error box).
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
env -i PATH="$PATH" HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen KELVANE_DESKTOP=memory LANG=ja_JP.UTF-8 "$root/usr/bin/kelvane" >/dev/null 2>&1 &
program=$!
for _ in $(seq 100); do [[ -d $work/config/kelvane ]] && break; sleep 0.1; done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[[ -d $work/config/kelvane ]] || fail "the installed copy did not take \$XDG_CONFIG_HOME/kelvane/ for its files"
diff -u "$here/installed_files.txt" <(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the installed copy wrote into its own tree"
echo "installed tree as expected"
