# Sourced. quietly LOG COMMAND...: runs the command with its output in LOG,
# and shows that output only when the command fails.
quietly() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "failed: $*" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}
