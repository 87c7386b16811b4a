#!/usr/bin/env bash
# check-installed-programs.sh ROOT: runs the installed programs of the root
# folder ROOT (chroot; ROOT is / for the machine itself) as an operator
# would: zelvo_configure -h, a -c run of a saved Socket-mode file against
# the sample template, and zelvo_preview on the same file, which must find
# nothing left to change. ROOT needs /sys and /proc mounted. It writes the
# service folder /usr/share/nostrel/norq of ROOT: run it in a private root or
# through private-system.sh.
set -euo pipefail
root=$(realpath "$1")
repo=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "check-installed-programs: $*" >&2; exit 1; }
norq=/usr/share/nostrel/norq

# The saved file goes in a private folder of the root's /tmp, removed on exit.
mkdir -p "$root$norq" "$root/tmp"
work_dir=$(mktemp -d "$root/tmp/zelvo-installed-check.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
work=${work_dir#"${root%/}"}
cp "$repo/tests/fixtures/norq/norqconfig_socket.xml" "$root$norq/"
printf '[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [1]\nuse_ptp = False\n' > "$root$work/zelvo_config.cfg"
in_root() { chroot "$root" "$@"; }

help=$(in_root /usr/sbin/zelvo_configure -h) || fail "zelvo_configure -h failed"
[[ "$help" == "usage: zelvo_configure [-h] [-c CONFIG_FILE]"* ]] || fail "unexpected help: $help"
help=$(in_root /usr/sbin/zelvo_preview -h) || fail "zelvo_preview -h failed"
[[ "$help" == "usage: zelvo_preview [-h] [--output PATH] [--strict] CONFIG_FILE"* ]] ||
  fail "unexpected help: $help"

said=$(in_root /usr/sbin/zelvo_configure -c "$work/zelvo_config.cfg" 2>&1) ||
  fail "zelvo_configure -c failed: $said"
[ "$said" = "ZELVO configured successfully" ] || fail "unexpected output of the -c run: $said"
grep -q '<ForbiddenCore>1</ForbiddenCore>' "$root$norq/norqconfig.xml" ||
  fail "the -c run did not write the forbidden core into $norq/norqconfig.xml"

status=0
said=$(in_root /usr/sbin/zelvo_preview "$work/zelvo_config.cfg" 2>&1) || status=$?
[ "$status" = 0 ] || fail "zelvo_preview exited with $status after the -c run: $said"
[ "$said" = "No change to $norq/norqconfig.xml" ] || fail "unexpected preview: $said"

echo "ran zelvo_configure -h, a -c run and zelvo_preview on the saved file"
