#!/usr/bin/env bash
# build-expat.sh WORK_DIR PREFIX
# Fetches Debian's expat source package through a private apt state (the
# system's apt configuration and lists are not touched), unpacks it with
# Debian's patches applied, cross-builds the static library for Windows and
# installs it into PREFIX.
# The version is pinned to that of the installed libexpat1-dev, the expat the
# Linux programs are linked with (EXPAT_SOURCE_VERSION overrides it). When
# the mirror no longer has that version, the newest older one that downloads
# is built, with a warning that names it; EXPAT_SOURCE_STRICT=1 makes that a
# failure instead. PREFIX/share/expat-source-version records what was built.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/quiet.sh"
mkdir -p "$1" "$2"
work=$(cd "$1" && pwd)  # apt takes relative Dir:: paths from /
prefix=$(cd "$2" && pwd)

apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$work/src"
"$here/apt-source-list.sh" > "$apt_dir/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root"
)

echo "expat: reading the Debian source index"
quietly "$work/apt-update.log" apt-get "${apt_options[@]}" update

pinned=${EXPAT_SOURCE_VERSION:-$(dpkg-query -W -f='${Version}' libexpat1-dev)}
[ -n "$pinned" ] || { echo "expat: no pinned version: install libexpat1-dev or set EXPAT_SOURCE_VERSION" >&2; exit 1; }
# The pinned version first, then the listed ones no newer than it, newest
# first; a version whose files are gone from the mirror is skipped.
mapfile -t versions < <(printf '%s\n' "$pinned"; apt-cache "${apt_options[@]}" showsrc expat |
  sed -n 's/^Version: //p' | sort -u | sort -r -V |
  while read -r listed; do dpkg --compare-versions "$listed" lt "$pinned" && echo "$listed"; done)

unpacked=""
for version in "${versions[@]}"; do
  if [ "$version" != "$pinned" ] && [ "${EXPAT_SOURCE_STRICT:-0}" = 1 ]; then
    echo "expat: the pinned source package $pinned could not be downloaded (EXPAT_SOURCE_STRICT=1)" >&2
    exit 1
  fi
  download="$work/src/$version"
  rm -rf "$download"
  mkdir -p "$download"
  if (cd "$download" && apt-get "${apt_options[@]}" source --download-only -qq "expat=$version" >/dev/null 2>&1); then
    # dpkg-source applies debian/patches/series while it unpacks; apt has
    # already checked the files against the signed index.
    (cd "$download" && quietly "$work/unpack.log" dpkg-source --no-check -x ./*.dsc expat)
    unpacked="$download/expat"
    if [ "$version" = "$pinned" ]; then
      echo "expat: using source package $version"
    else
      echo "expat: WARNING: the pinned source package $pinned (the expat of the Linux programs) could not" \
        "be downloaded; building the older $version instead, so the Windows programs contain expat $version" >&2
    fi
    break
  fi
  echo "expat: source package $version could not be downloaded, trying an older one"
done
[ -n "$unpacked" ] || { echo "expat: no source package from $pinned down could be downloaded" >&2; exit 1; }

# The release tarball keeps the CMake project either at the top or in expat/.
source_dir="$unpacked"
[ -f "$source_dir/CMakeLists.txt" ] || source_dir="$unpacked/expat"

# Debian builds with autoconf, whose config header defines XML_DTD and
# XML_NS as 1; its security patches test "XML_DTD == 1", while the CMake
# template of this release defines them empty. Give them the same value.
sed -i -e 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' \
  -e 's/^#cmakedefine XML_NS$/#cmakedefine XML_NS 1/' "$source_dir/expat_config.h.cmake"

quietly "$work/configure.log" cmake -S "$source_dir" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DEXPAT_SHARED_LIBS=OFF \
  -DEXPAT_BUILD_TOOLS=OFF \
  -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF \
  -DEXPAT_BUILD_DOCS=OFF \
  -DEXPAT_BUILD_FUZZERS=OFF
quietly "$work/build.log" cmake --build "$work/build"
quietly "$work/install.log" cmake --install "$work/build"
mkdir -p "$prefix/share"
echo "$version" > "$prefix/share/expat-source-version"
echo "expat: installed into $prefix"
