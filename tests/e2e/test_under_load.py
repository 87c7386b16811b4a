"""`scripts/test --under-load` starts CPU hogs beside the run and stops every
one of them on each way out: a failing step, SIGTERM and Ctrl-C. The runs
here end at their first build step, a stand-in for cmake, so the hogs live
for a moment only."""

import os
import re
import shutil
import signal
import subprocess
import threading
import time

import pytest

import sandbox as sb

pytestmark = pytest.mark.skipif(shutil.which("stress-ng") is None, reason="stress-ng is needed (Debian package stress-ng)")

STARTED = re.compile(rb"CPU load: stress-ng --cpu (\d+) \(process group (\d+)\)\n")


def group_members(group):
    members = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                fields = open(f"/proc/{entry}/stat").read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                continue
            if int(fields[2]) == group and fields[0] not in "ZX":
                members.append(int(entry))
    return members


def start_run(tmp_path, cmake_body):
    """scripts/test --under-load in a session of its own, with a stand-in
    for cmake first on PATH: its first build step does `cmake_body`."""
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    (bin_dir / "cmake").write_text("#!/bin/sh\n" + cmake_body + "\n")
    (bin_dir / "cmake").chmod(0o755)
    env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}")
    return subprocess.Popen([str(sb.REPO / "scripts" / "test"), "--under-load"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env, start_new_session=True)


def read_until(process, pattern):
    seen = b""
    while not (match := pattern.search(seen)):
        line = process.stdout.readline()
        assert line, seen.decode(errors="replace")
        seen += line
    return match


def wait_gone(group):
    """Waits (a minute at most: only a hang gets there) until no process of `group` is left."""
    deadline = time.monotonic() + 60
    while group_members(group) and time.monotonic() < deadline:
        time.sleep(0.05)
    return group_members(group)


# (how the run ends, what the first build step does, status, signal to the script's group)
ENDINGS = [
    ("a failing step", "echo 'cmake: failed' >&2; exit 3", 3, None),
    ("SIGTERM", "echo cmake-started >&2; exec sleep 600", 143, signal.SIGTERM),
    ("Ctrl-C", "echo cmake-started >&2; exec sleep 600", 130, signal.SIGINT),
]


@pytest.mark.parametrize("ending, cmake_body, status, signal_number", ENDINGS, ids=[e[0] for e in ENDINGS])
def test_under_load_starts_twice_the_cores_in_hogs_and_always_stops_them(tmp_path, ending, cmake_body, status,
                                                                         signal_number):
    process = start_run(tmp_path, cmake_body)
    # Only a hang lasts this long: the run is killed, and the reads below see its end.
    watchdog = threading.Timer(120, os.killpg, (process.pid, signal.SIGKILL))
    watchdog.start()
    try:
        started = read_until(process, STARTED)
        hogs, group = int(started.group(1)), int(started.group(2))
        assert hogs == 2 * os.cpu_count()
        assert group_members(group), "no hog is running"
        if signal_number is not None:
            read_until(process, re.compile(b"cmake-started\n"))
            os.killpg(process.pid, signal_number)  # as a terminal sends it: the script and its build step
        rest = process.communicate(timeout=300)[0]
    finally:
        watchdog.cancel()
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    assert process.returncode == status, rest.decode(errors="replace")
    assert rest.endswith(b"CPU load stopped\n"), rest.decode(errors="replace")
    assert wait_gone(group) == []
