#!/usr/bin/env bash
# check-rpm-install.sh RPM: installs the package with rpm --root into an
# empty root on a tmpfs of a private mount namespace (nothing reaches the
# machine, whose rpm database is not used), checks that the root then holds
# no shared libraries, runs the installed programs there
# (check-installed-programs.sh), reads the manual pages with man, removes
# the package with rpm -e and checks that none of its files is left. Needs root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rpm_file=$(realpath "$1")
scratch=$(mktemp -d /tmp/zelvo-rpm-root.XXXXXX)
trap 'rmdir "$scratch"' EXIT

unshare --mount --fork -- /bin/bash -s "$here" "$rpm_file" "$scratch" <<'CHECK'
set -euo pipefail
here=$1 rpm_file=$2 root=$3
fail() { echo "check-rpm-install: $*" >&2; exit 1; }
mount --make-rprivate /
mount -t tmpfs -o mode=0755 rpm-root "$root"
package=$(rpm -qp --qf '%{NAME}' "$rpm_file")

rpm --root "$root" --initdb
rpm --root "$root" --force-debian -i "$rpm_file" || fail "rpm -i failed"
rpm --root "$root" -q "$package" >/dev/null || fail "$package is not installed after rpm -i"
[ "$(rpm --root "$root" -q --licensefiles "$package")" = /usr/share/doc/$package/THIRD_PARTY_NOTICES ] ||
  fail "the package marks no THIRD_PARTY_NOTICES as its licence"

# The root holds the package's files and rpm's database, no library.
libraries=$(cd "$root" && find . \( -name '*.so' -o -name '*.so.*' -o -name 'ld-linux*' \) -print)
[ -z "$libraries" ] || fail "the private root holds libraries: $libraries"
for folder in lib lib64 usr/lib usr/lib64; do
  [ ! -e "$root/$folder" ] || fail "the private root holds /$folder"
done

mkdir -p "$root/sys" "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount -t proc proc "$root/proc"
"$here/check-installed-programs.sh" "$root"
umount "$root/sys" "$root/proc"

for program in zelvo_configure zelvo_preview; do
  page=$(man -l "$root/usr/share/man/man8/$program.8.gz" 2>&1) || fail "man $program failed"
  grep -q '^NAME' <<<"$page" || fail "man $program shows no NAME section"
done

files=$(rpm --root "$root" -ql "$package")
rpm --root "$root" --force-debian -e "$package" || fail "rpm -e failed"
! rpm --root "$root" -q "$package" >/dev/null 2>&1 || fail "$package is still installed after rpm -e"
left=$(while read -r file; do [ ! -f "$root$file" ] || echo "$file"; done <<<"$files")
[ -z "$left" ] || fail "files left after removal: $left"
umount "$root"
echo "rpm --root: installed into an empty root, ran the programs there, read both manual pages, removed cleanly"
CHECK
