#!/usr/bin/env bash
# private-system.sh COMMAND...: runs COMMAND in a private mount namespace in
# which /usr, /etc and /var are overlays over the machine's own folders, with
# their changes kept on a tmpfs that goes away with the namespace. What dpkg
# installs, removes and records there (files, its database, its log, the
# triggers' caches) never reaches the machine. Needs root.
set -euo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: private-system.sh COMMAND..." >&2
  exit 2
fi

# The tmpfs is mounted on an empty folder of the machine, made here and
# removed when the namespace is gone.
scratch=$(mktemp -d /tmp/zelvo-private-system.XXXXXX)
trap 'rmdir "$scratch"' EXIT

status=0
unshare --mount --fork -- /bin/bash -c '
  set -euo pipefail
  scratch=$1
  shift
  mount --make-rprivate /
  mount -t tmpfs -o mode=0700 private-system "$scratch"
  for folder in usr etc var; do
    mkdir "$scratch/$folder" "$scratch/$folder.work"
    mount -t overlay private-system \
      -o "lowerdir=/$folder,upperdir=$scratch/$folder,workdir=$scratch/$folder.work" "/$folder"
  done
  exec "$@"
' private-system "$scratch" "$@" || status=$?
exit $status
