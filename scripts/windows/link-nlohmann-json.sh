#!/usr/bin/env bash
# link-nlohmann-json.sh PREFIX
# nlohmann-json is header-only: PREFIX gets a link to Debian's headers and a
# copy of its CMake package files, which locate the headers relative to
# themselves, so the cross build never searches /usr/include.
set -euo pipefail
prefix=$1
mkdir -p "$prefix/include" "$prefix/share/cmake"
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
rm -rf "$prefix/share/cmake/nlohmann_json"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/nlohmann_json"
echo "nlohmann-json: linked into $prefix"
