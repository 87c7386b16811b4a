#!/usr/bin/env bash
# check-package-install.sh DEB: installs the package with dpkg, runs the
# installed program, finds its manual page, removes the package and checks
# that none of its files is left. It changes the system it runs on: run it
# through private-system.sh.
set -euo pipefail
deb=$1
package=$(dpkg-deb -f "$deb" Package)
fail() { echo "check-package-install: $*" >&2; exit 1; }

dpkg -i "$deb" >/dev/null
dpkg-query -W -f='${Status}' "$package" | grep -q 'ok installed' || fail "$package is not installed after dpkg -i"
help=$(/usr/sbin/zelvo_configure -h) || fail "/usr/sbin/zelvo_configure -h failed"
[[ "$help" == "usage: zelvo_configure [-h] [-c CONFIG_FILE]"* ]] || fail "unexpected help: $help"
[ "$(man -w zelvo_configure)" = /usr/share/man/man8/zelvo_configure.8.gz ] ||
  fail "the manual page is not found by man"

dpkg -r "$package" >/dev/null
left=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' |
  while read -r file; do [ ! -e "$file" ] || echo "$file"; done)
[ -z "$left" ] || fail "files left after removal: $left"
status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
case "$status" in
  "" | *" not-installed") ;;
  *) fail "$package is still known to dpkg after dpkg -r: $status" ;;
esac
echo "installed, ran /usr/sbin/zelvo_configure -h, found its manual page, removed cleanly"
