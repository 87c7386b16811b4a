"""Stop the program at a chosen system call, look at it there, then kill it.

A kill aimed at a moment must land at that moment whatever the machine's
load: the program runs under strace, which sends it SIGSTOP as its n-th call
of a system call returns (`strace -e inject=CALL:signal=SIGSTOP:when=N`).
The test then finds it frozen exactly there, checks what it holds open, and
sends SIGKILL. Which calls a run makes, and in which order, comes from one
traced run of the same command left alone (traced_calls).
"""

import os
import re
import signal
import subprocess
import time

import fault_host
import sandbox as sb

STRACE = "/usr/bin/strace"

# name(arguments) = result, as strace writes a finished call.
CALL_LINE = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)")
STOPPED = "--- stopped by SIGSTOP ---"
ENDED = re.compile(r"^\+\+\+ (exited with|killed by) ")

# The number of the read system call on this machine.
READ_CALL = {"x86_64": 0, "aarch64": 63}.get(os.uname().machine, 0)

# A wait for an event gives up only after a minute: it catches a hang, it
# does not time the program.
HANG = 60


def wait_for(condition, what, timeout=HANG):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        assert time.monotonic() < deadline, what
        time.sleep(0.001)


def reading_stdin(pid):
    """True while process `pid` waits in a read of its standard input."""
    try:
        fields = open(f"/proc/{pid}/syscall").read().split()
    except OSError:
        return False
    return len(fields) > 1 and fields[0] == str(READ_CALL) and fields[1] == "0x0"


def wait_for_a_reader(pid):
    """Waits until `pid` or a process below it waits in a read of its
    standard input (a question is on the screen and its reader waits)."""
    wait_for(lambda: any(reading_stdin(p) for p in [pid] + fault_host.descendants(pid)),
             "nothing ever read the answer")


def aim_at(calls, index):
    """(name, n) that stops a run at its call `index` (0-based) of `calls`,
    a traced run's calls: that call is the n-th of its name (strace counts
    each system call's invocations apart)."""
    name = calls[index][0]
    return name, sum(1 for call in calls[:index + 1] if call[0] == name)


def traced_calls(sandbox, argv, calls="all", name="reference"):
    """The system calls of one run of `argv` in the sandbox left alone, as
    (name, arguments, result) in order; `calls` is strace's trace set. The
    run must succeed."""
    log = sandbox.root / f"{name}.strace"
    result = sandbox.run([STRACE, "-q", "-o", str(log), "-e", f"trace={calls}", "--"] + list(argv), timeout=HANG * 2)
    assert result.returncode == 0, (result.stdout[-2000:], result.stderr[-2000:])
    found = []
    for line in log.read_text(errors="replace").splitlines():
        match = CALL_LINE.match(line)
        if match:
            found.append(match.groups())
    return found


class StoppedProgram:
    """`argv` started in the sandbox under strace, which freezes the program
    with SIGSTOP once its `nth` call of `call` (a system call's name) has
    returned. `pid` is the program's own process."""

    def __init__(self, sandbox, argv, call, nth, program=sb.BINARY, name="stopped"):
        self.log = sandbox.root / f"{name}-{nth}.strace"
        self.process = sandbox.popen(
            [STRACE, "-q", "-o", str(self.log), "-e", f"trace={call}",
             "-e", f"inject={call}:signal=SIGSTOP:when={nth}", "--"] + list(argv),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = wait_for(lambda: self._program_pid(program), "the program never started")

    def _program_pid(self, program):
        pid = fault_host.program_pid(self.process.pid, program)
        if pid is None and self.process.poll() is not None:
            raise AssertionError("the run ended before the program could be found")
        return pid

    def _outcome(self):
        try:
            lines = self.log.read_text(errors="replace").splitlines()
        except FileNotFoundError:
            return None
        if STOPPED in lines:
            return "stopped"
        if any(ENDED.match(line) for line in lines):
            return "ended"
        return None

    def wait_stopped(self):
        """True once the program is frozen at the chosen call; False when it
        ended without reaching it."""
        return wait_for(self._outcome, "the program neither stopped nor ended within a minute") == "stopped"

    def kill(self):
        """SIGKILL to the program, and the whole run waited for."""
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait(timeout=HANG)
