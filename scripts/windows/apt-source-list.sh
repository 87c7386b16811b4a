#!/usr/bin/env bash
# Prints a one-line-style apt list of deb-src entries made from the Debian
# archives the system's own apt sources name (deb822 debian.sources, else
# the classic sources.list), so source packages come from the same mirrors.
set -euo pipefail

deb822=/etc/apt/sources.list.d/debian.sources
classic=/etc/apt/sources.list

if [ -r "$deb822" ]; then
  # One stanza per paragraph; continuation lines (inline keys) are skipped.
  awk '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && uris != "" && suites != "") {
        n = split(uris, u, " "); m = split(suites, s, " ")
        for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) {
          opts = signed != "" ? "[signed-by=" signed "] " : ""
          print "deb-src " opts u[i] " " s[j] " " comps
        }
      }
      types = uris = suites = comps = signed = ""
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { next }
    {
      key = tolower($1); sub(/:$/, "", key)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (key == "types") types = value
      else if (key == "uris") uris = value
      else if (key == "suites") suites = value
      else if (key == "components") comps = value
      else if (key == "signed-by" && value ~ /^\//) signed = value
    }
    END { flush() }
  ' "$deb822"
elif [ -r "$classic" ]; then
  sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$classic"
else
  echo "no apt sources found in $deb822 or $classic" >&2
  exit 1
fi
