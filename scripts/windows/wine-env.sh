# Sourced by the Windows test scripts, with $root the repository.
# Every wine call of the tests uses one private prefix under build/, never
# the user's own, and keeps quiet.
export WINEPREFIX="$root/build/wine-prefix"
export WINEDEBUG=-all
# No Mono or Gecko download prompts while the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Starts a persistent wineserver and boots the prefix (creating it on the
# first run). Without a running server every wine call starts its own, pays
# seconds for it, and leaves it holding the caller's output pipes open. The
# server's and the boot's standard streams go nowhere for the same reason.
# A server already running for the prefix (an earlier run's) is kept.
start_wine() {
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1 || echo "wine: a server is already running for $WINEPREFIX; using it"
  wine wineboot </dev/null >/dev/null 2>&1 || { echo "wine: wineboot failed in $WINEPREFIX" >&2; return 1; }
}

# Ends the wineserver of this prefix and the wine processes it serves (the
# server saves the registry as it goes), and waits for it to be gone.
stop_wine() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
}

# Removes the product's install keys from the prefix, which a test run that
# was cut short may have left there; the tests expect none.
remove_install_keys() {
  local key
  for key in 'HKLM\SOFTWARE\Nostrel' 'HKLM\SOFTWARE\WOW6432Node\Nostrel'; do
    wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
  done
}
