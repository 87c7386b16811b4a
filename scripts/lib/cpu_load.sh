# start_cpu_load N: N CPU hogs (stress-ng --cpu N) in the background, in a
# process group of their own, until stop_cpu_load ends the whole group and
# waits for it. Callers set a trap so that every way out stops the load.
cpu_load_pid=

start_cpu_load() {
  # Not a job-control shell: the background child is no group leader, so
  # setsid makes it one without forking, and $! is stress-ng itself.
  setsid stress-ng --cpu "$1" --quiet </dev/null &
  cpu_load_pid=$!
  # The group exists once setsid has run: only then can a signal reach all of it.
  until [ "$(ps -o pgid= -p "$cpu_load_pid" | tr -d ' ')" = "$cpu_load_pid" ]; do
    kill -0 "$cpu_load_pid" 2>/dev/null || { echo "stress-ng did not start" >&2; return 1; }
    sleep 0.05
  done
  echo "CPU load: stress-ng --cpu $1 (process group $cpu_load_pid)"
}

stop_cpu_load() {
  [ -n "$cpu_load_pid" ] || return 0
  kill -TERM "$cpu_load_pid" 2>/dev/null || true
  kill -TERM -- "-$cpu_load_pid" 2>/dev/null || true
  wait "$cpu_load_pid" 2>/dev/null || true
  # Workers that outlived their parent.
  kill -KILL -- "-$cpu_load_pid" 2>/dev/null || true
  echo "CPU load stopped"
  cpu_load_pid=
}
