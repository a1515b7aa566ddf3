#!/usr/bin/env bash
# Builds the Debian package from the build (cpack -G DEB) and checks it: exactly the installed
# files under /usr, dependencies computed from the shared libraries the programs link, no error
# or warning from lintian, a description that the AppStream record and the README share, and a
# change log whose last entry is this version.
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
# Informational tags are printed for the log (--display-info; --info would only explain the tags
# shown); they do not fail the package.
lintian --display-info --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/kelvane
flat() { tr -s '[:space:]' ' ' | sed 's/^ //; s/ $//'; }
description=$(dpkg-deb -f "$deb" Description | tail -n +2 | flat)
[[ -n $description ]] || fail "the package has no long description"
flat <"$doc/README.md" | grep -qF "$description" || fail "the README lacks the package's description: $description"
flat <"$work/root/usr/share/metainfo/org.kelvane.Kelvane.metainfo.xml" | grep -qF "<p>$description</p>" ||
  fail "the AppStream record lacks the package's description: $description"
zcat "$doc/changelog.gz" >"$work/changelog"
[[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$version" ]] ||
  fail "the change log's last entry is not version $version"
echo "package as expected"
