#!/usr/bin/env bash
# Checks the manual pages that the build installs: each renders without a warning from man, and
# each names every option that its program's --help lists in the page's language (and
# kelvane-render's every command).
#   check_manuals.sh PAGES_DIR KELVANE KELVANE_RENDER (the built pages, then the two programs)
set -euo pipefail
pages=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

declare -A programs=([kelvane]=$2 [kelvane-render]=$3)
for name in kelvane kelvane-render; do
  for language in en ja; do
    page=$pages/${name}.1.gz
    locale=C.UTF-8
    usage_locale=en_US.UTF-8  # the programs speak Japanese under C
    if [[ $language == ja ]]; then
      page=$pages/ja/${name}.1.gz
      locale=ja_JP.UTF-8
      usage_locale=ja_JP.UTF-8
    fi
    usage=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=$usage_locale "${programs[$name]}" --help)
    words=$(grep -oE -- '--[a-z][a-z-]*' <<<"$usage" | sort -u)
    if [[ $name == kelvane-render ]]; then
      words+=$'\n'$(grep -oE 'kelvane-render [a-z]+' <<<"$usage" | cut -d' ' -f2 | sort -u)
    fi
    [[ -f $page ]] || fail "no page $page"
    LANG=$locale LC_ALL= MANWIDTH=80 man --warnings -l "$page" >"$work/text" 2>"$work/warnings" ||
      fail "man could not render $page"
    [[ ! -s $work/warnings ]] || fail "$page: $(cat "$work/warnings")"
    [[ -s $work/text ]] || fail "$page renders empty"
    # The source as written, with troff's escaped minus signs as plain hyphens.
    source=$(zcat "$page" | sed 's/\\-/-/g')
    for word in $words; do
      grep -qF -- "$word" <<<"$source" || fail "$page does not name $word, which $name --help lists"
    done
    echo "$page: renders cleanly and names $(wc -w <<<"$words") options and commands"
  done
done
