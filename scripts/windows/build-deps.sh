#!/usr/bin/env bash
# build-deps.sh DEPS_DIR
# Builds the third-party libraries of the Windows build once into
# DEPS_DIR/prefix. Each one leaves a stamp; a later run with the stamp in
# place skips it, so only the first run pays for the downloads and builds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
deps=$(cd "$1" && pwd)
prefix="$deps/prefix"
mkdir -p "$prefix"

# Bump a recipe's number when its script changes, to rebuild it.
build_once() {
  local name=$1 recipe=$2
  shift 2
  local stamp="$prefix/.built-$name-$recipe"
  [ -f "$stamp" ] && return 0
  rm -rf "$deps/work-$name"
  "$@"
  rm -rf "$deps/work-$name"
  touch "$stamp"
}

build_once nlohmann-json 1 "$here/link-nlohmann-json.sh" "$prefix"
build_once expat 2 "$here/build-expat.sh" "$deps/work-expat" "$prefix"
build_once googletest 1 "$here/build-googletest.sh" "$deps/work-googletest" "$prefix"
