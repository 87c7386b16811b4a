#!/usr/bin/env bash
# build-googletest.sh WORK_DIR PREFIX
# Cross-builds GoogleTest and GoogleMock for Windows from the sources Debian
# ships in /usr/src/googletest and installs them into PREFIX.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/quiet.sh"
mkdir -p "$1" "$2"
work=$(cd "$1" && pwd)
prefix=$(cd "$2" && pwd)

quietly "$work/configure.log" cmake -S /usr/src/googletest -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_GMOCK=ON \
  -DINSTALL_GTEST=ON \
  -DBUILD_SHARED_LIBS=OFF
quietly "$work/build.log" cmake --build "$work/build"
quietly "$work/install.log" cmake --install "$work/build"
echo "googletest: installed into $prefix"
