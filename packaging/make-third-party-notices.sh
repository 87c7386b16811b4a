#!/usr/bin/env bash
# make-third-party-notices.sh > packaging/THIRD_PARTY_NOTICES
# Assembles the notices of the third-party code that the shipped programs
# link statically, from the copyright files of the Debian packages that
# provide it on the build machine and the licence texts in
# /usr/share/common-licenses. Run it again when a component's package
# changes; the output is committed and shipped in every artifact.
set -euo pipefail

version_of() { dpkg-query -W -f='${Version}' "$1"; }
doc() {
  local file="/usr/share/doc/$1/copyright"
  [ -r "$file" ] || { echo "make-third-party-notices: $file is missing (install $1)" >&2; exit 1; }
  cat "$file"
}
rule() { printf '\n%s\n%s\n\n' "$1" "$(printf '%*s' "${#1}" '' | tr ' ' '=')"; }

cat <<TEXT
Third-party software in zelvo_configure and zelvo_preview
=========================================================

The programs are linked statically: the components below are part of the
executables themselves. Each is named with the programs that contain it,
its licence, and its copyright and licence notices as its Debian package
states them (Debian 12 package and version in brackets).

1. Expat, the XML parser: all programs (Linux and Windows).
   MIT licence. [libexpat1-dev $(version_of libexpat1-dev)]
2. JSON for Modern C++ (nlohmann-json): all programs.
   MIT licence. [nlohmann-json3-dev $(version_of nlohmann-json3-dev)]
3. The GCC runtime libraries, libstdc++ and libgcc: all programs.
   GPL-3.0-or-later with the GCC Runtime Library Exception 3.1, which
   permits shipping them inside a program under any licence.
   [gcc-12-base $(version_of gcc-12-base); gcc-mingw-w64-base $(version_of gcc-mingw-w64-base) for Windows]
4. The GNU C Library (glibc): the Linux programs.
   LGPL-2.1-or-later, with parts under the other licences listed in its
   notice. [libc6-dev $(version_of libc6-dev)]
   As section 6 of the GNU Lesser General Public License asks of a program
   linked statically with the library, the object files of zelvo_configure
   and zelvo_preview, from which they can be linked again with a modified
   GNU C Library, are available on request from the maintainers named in
   the package.
5. The mingw-w64 runtime and winpthreads: the Windows programs.
   ZPL-2.1, MIT and the other licences listed in its notice.
   [mingw-w64-x86-64-dev $(version_of mingw-w64-x86-64-dev)]

The full texts of the GNU General Public License version 3 and the GNU
Lesser General Public License version 2.1 close this file.
TEXT

rule "1. Expat"
doc libexpat1-dev
rule "2. JSON for Modern C++ (nlohmann-json)"
doc nlohmann-json3-dev
rule "3. The GCC runtime libraries (libstdc++, libgcc)"
doc gcc-12-base
rule "4. The GNU C Library"
doc libc6-dev
rule "5. The mingw-w64 runtime and winpthreads"
doc mingw-w64-x86-64-dev
rule "GNU General Public License, version 3"
cat /usr/share/common-licenses/GPL-3
rule "GNU Lesser General Public License, version 2.1"
cat /usr/share/common-licenses/LGPL-2.1
