#!/usr/bin/env bash
# Builds the Debian package from the build (cpack -G DEB) and checks it: exactly the installed
# files under /usr, and dependencies computed from the shared libraries the programs link.
#   check_deb.sh BUILD_DIR VERSION "PACKAGE..." (the packages it must depend on)
set -euo pipefail
build=$1
version=$2
read -r -a expected <<<"$3"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
shopt -s nullglob
packages=("$work"/*.deb)
((${#packages[@]} == 1)) || fail "expected one .deb, found ${#packages[@]}"
deb=${packages[0]}
echo "package: $(basename "$deb")"
dpkg-deb -c "$deb"

diff -u "$here/installed_files.txt" \
  <(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the package's files differ from tests/install/installed_files.txt"
[[ $(dpkg-deb -f "$deb" Package) == kelvane ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in "${expected[@]}"; do
  grep -qE "(^|, )${library//./\\.}( |,|\$)" <<<"$depends" || fail "Depends lacks $library"
done
echo "package as expected"
