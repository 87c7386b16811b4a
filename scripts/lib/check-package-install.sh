#!/usr/bin/env bash
# check-package-install.sh DEB: installs the package as the README says (apt
# install ./FILE, then dpkg -i), and after each install runs the installed
# programs (-h, a -c run and the preview: check-installed-programs.sh), reads
# their manual pages with man, removes the package with dpkg -r and checks
# that none of its files is left. It changes the system it runs on: run it
# through private-system.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
package=$(dpkg-deb -f "$deb" Package)
fail() { echo "check-package-install: $*" >&2; exit 1; }

install_with() {
  case "$1" in
    apt) (cd "$(dirname "$deb")" && DEBIAN_FRONTEND=noninteractive apt install -y -qq "./$(basename "$deb")") \
           >/dev/null 2>&1 || fail "apt install ./$(basename "$deb") failed" ;;
    dpkg) dpkg -i "$deb" >/dev/null || fail "dpkg -i failed" ;;
  esac
}

for installer in apt dpkg; do
  install_with "$installer"
  dpkg-query -W -f='${Status}' "$package" | grep -q 'ok installed' ||
    fail "$package is not installed after the $installer install"
  "$here/check-installed-programs.sh" / >/dev/null
  for program in zelvo_configure zelvo_preview; do
    [ "$(man -w "$program")" = "/usr/share/man/man8/$program.8.gz" ] ||
      fail "the manual page $program(8) is not found by man"
    # Not on a terminal, man prints the page without a pager.
    page=$(man "$program" 2>&1) || fail "man $program failed"
    grep -q '^NAME' <<<"$page" || fail "man $program shows no NAME section"
  done

  dpkg -r "$package" >/dev/null
  left=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' |
    while read -r file; do [ ! -e "$file" ] || echo "$file"; done)
  [ -z "$left" ] || fail "files left after removal: $left"
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    "" | *" not-installed") ;;
    *) fail "$package is still known to dpkg after dpkg -r: $status" ;;
  esac
  echo "$installer: installed, ran zelvo_configure -h, a -c run and zelvo_preview, read both manual pages, removed cleanly"
done
