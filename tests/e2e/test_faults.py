"""Faults around a run: a full or read-only service folder, a template that is
a directory, a kill in the middle of the write, the input ending at any
question, an interrupt at a question, and programs missing or crashing.
After each, the previous norqconfig.xml and saved configuration must be byte
for byte what they were (or, where the run was meant to replace them, the
new file whole), and nothing temporary may be left behind."""

import os
import re
import shlex
import signal
import subprocess

import pexpect
import pytest

import fault_host as fh
import hardening_rows
import sandbox as sb
import stopped_program as stopped
from qxdpdk_scenario import MELLANOX_1, MELLANOX_2, package_log

GROUP = "Faults"
RED_ERROR = b"\x1b[31mERROR : "
PACKAGE_PROMPT = b"Select NICs to reserve for DPDK (comma-separated indices, empty for none): "
REBOOT_NOTICE = b"\x1b[33mYou need to reboot the system to apply the new configuration\x1b[0m\n"

DPDK_CONFIG = (
    "[zelvo_config]\ndpdk_mode = True\n"
    f"nics = ['{MELLANOX_1['Slot']}', '{MELLANOX_2['Slot']}']\n"
    "main_core = [2]\nconductor_cores = [3, 4]\nptp_domain = 127\n"
    f"main_nic = {MELLANOX_1['Slot']}\nptp_nic = ens2f0\ntimestamp_mode = hardware\nuse_ptp = True\n"
)

# A stub that records its arguments, then ends by SIGSEGV as a crashing program does.
CRASHING_STUB = """#!/usr/bin/python3
import json, os, signal, sys
with open({log!r}, "a") as log:
    log.write(json.dumps(sys.argv[1:]) + "\\n")
os.kill(os.getpid(), signal.SIGSEGV)
"""

# python3 that crashes only when it is asked to run the NIC synchronisation script.
PYTHON_CRASHING_ON_SYNC = """#!/usr/bin/python3
import os, signal, sys
if any(arg.endswith("config_nic_sync.py") for arg in sys.argv[1:]):
    os.kill(os.getpid(), signal.SIGSEGV)
os.execv("/usr/bin/python3", ["python3"] + sys.argv[1:])
"""


def large_template(routes):
    body = "".join(f'      <Route id="{i}">10.{i % 251}.{i // 251 % 251}.0/24</Route>\n' for i in range(routes))
    return f'<?xml version="1.0"?>\n<Norq>\n   <Core>\n      <KernelNetworkMode>Socket</KernelNetworkMode>\n' \
           f"   </Core>\n   <Routes>\n{body}   </Routes>\n</Norq>\n"


def saved(sandbox, text, name="in.cfg"):
    (sandbox.work / name).write_text(text)
    return name


def assert_nothing_left(sandbox, *folders):
    assert fh.stray_temp_files(sandbox.norq, sandbox.work, *folders) == []
    assert fh.tmpdir_entries(sandbox) == {}
    assert fh.leftover_processes(sandbox) == []


# --- the service folder -----------------------------------------------------

def run_on_own_norq_mount(sandbox, mount, argv, after):
    """Runs argv with the service folder on a mount of its own (`mount`: shell
    words), filled from the sandbox's service folder and copied to `after`
    when the run has ended."""
    q = shlex.quote
    script = (f"set -e; {mount}; cp -a {q(str(sandbox.norq))}/. {sb.NORQ_DIR}/; set +e; \"$@\"; status=$?; "
              f"mkdir -p {q(str(after))}; cp -a {sb.NORQ_DIR}/. {q(str(after))}/; exit $status")
    return sandbox.run(["/bin/sh", "-c", script, "sh"] + argv)


@pytest.mark.parametrize("routes, template_size_range, mount_size, row", [
    # the whole output fails in its first write
    (140, (6000, 8192), "16k", "Service folder on a full file system (16 KiB tmpfs, 7 KiB template)"),
    # the output is written in pieces and the file system fills after some of them
    (6600, (280_000, 330_000), "512k", "Service folder filling up while a 300 KiB template's output is written (512 KiB tmpfs)"),
])
def test_full_file_system_keeps_the_previous_file(sandbox, routes, template_size_range, mount_size, row):
    fh.with_previous(sandbox)
    (sandbox.norq / "norqconfig_socket.xml").write_text(large_template(routes))
    template_size = (sandbox.norq / "norqconfig_socket.xml").stat().st_size
    # the template and the old file fit; the new file does not
    assert template_size_range[0] < template_size < template_size_range[1]
    cfg = saved(sandbox, fh.SOCKET_CONFIG)
    after = sandbox.root / "after"
    result = run_on_own_norq_mount(sandbox, f"mount -t tmpfs -o size={mount_size},mode=0755 full {sb.NORQ_DIR}",
                                   [str(sb.BINARY), "-c", cfg], after)
    message = (b"\x1b[31mERROR : Could not write '/usr/share/nostrel/norq/norqconfig.xml': "
               b"No space left on device\x1b[0m\n")
    assert (result.stdout, result.stderr, result.returncode) == (message, b"", 1)
    assert (after / "norqconfig.xml").read_bytes() == fh.PREVIOUS_XML
    assert sorted(path.name for path in after.iterdir()) == ["norqconfig.xml", "norqconfig_socket.xml"]
    assert_nothing_left(sandbox)
    hardening_rows.record(GROUP, row, hardening_rows.first_line(result.stdout), result.returncode, "yes",
                          "no temporary file left")


def test_read_only_service_folder(sandbox):
    fh.socket_host(sandbox)
    cfg = saved(sandbox, fh.SOCKET_CONFIG)
    result = sandbox.run(["/bin/sh", "-c", f'mount -o remount,bind,ro {sb.NORQ_DIR} && exec "$@"', "sh",
                          str(sb.BINARY), "-c", cfg])
    message = (b"\x1b[31mERROR : Could not write '/usr/share/nostrel/norq/norqconfig.xml': "
               b"Read-only file system\x1b[0m\n")
    assert (result.stdout, result.stderr, result.returncode) == (message, b"", 1)
    assert fh.previous_intact(sandbox)
    assert_nothing_left(sandbox)
    hardening_rows.record(GROUP, "Read-only service folder (bind mount remounted ro)",
                          hardening_rows.first_line(result.stdout), result.returncode, "yes")


def test_template_replaced_by_a_directory(sandbox):
    fh.socket_host(sandbox)
    os.remove(sandbox.norq / "norqconfig_socket.xml")
    (sandbox.norq / "norqconfig_socket.xml").mkdir()
    result = sandbox.zelvo("-c", saved(sandbox, fh.SOCKET_CONFIG))
    message = (b"\x1b[31mERROR : Could not read template '/usr/share/nostrel/norq/norqconfig_socket.xml': "
               b"Is a directory\x1b[0m\n")
    assert (result.stdout, result.stderr, result.returncode) == (message, b"", 1)
    assert fh.previous_intact(sandbox)
    assert_nothing_left(sandbox)
    hardening_rows.record(GROUP, "Template replaced by a directory", hardening_rows.first_line(result.stdout),
                          result.returncode, "yes")


# --- SIGKILL while the output is written --------------------------------------

# Where the output file goes while it is written: a file without a name
# (O_TMPFILE) or under a hidden temporary name in the service folder.
TEMP_OPEN = re.compile(r"O_TMPFILE|/\.norqconfig\.xml\.")
KILLS = 50


def writes_to_the_temporary_file(calls):
    """The numbers (1-based, among all write calls) of the writes that went
    to the temporary output file."""
    numbers, temp_fd, writes = [], None, 0
    for name, arguments, result in calls:
        if name in ("open", "openat") and TEMP_OPEN.search(arguments) and result.isdigit():
            temp_fd = result
        elif name == "close" and arguments == temp_fd:
            temp_fd = None
        elif name == "write":
            writes += 1
            if temp_fd is not None and arguments.split(",", 1)[0] == temp_fd:
                numbers.append(writes)
    return numbers


def after_the_kill(path, before, new, folder, names):
    """What a killed run left: the file at `path` as "old", "new" or "broken",
    and whether `folder` no longer holds just `names` (names beyond them are
    removed again, so that the next run starts from the same folder)."""
    now = path.read_bytes()
    outcome = "old" if now == before else "new" if now == new else "broken"
    left = sorted(entry.name for entry in folder.iterdir())
    for name in set(left) - set(names):
        os.remove(folder / name)
    return outcome, left != names


def spread(count, first, last):
    """`count` numbers spread evenly from `first` to `last`."""
    return [first + (last - first) * i // (count - 1) for i in range(count)]


def test_sigkill_while_writing_leaves_the_old_or_the_new_file_whole(sandbox):
    fh.with_previous(sandbox)
    # A sanitized build's leak checker cannot run under strace; other builds ignore this.
    sandbox.env["ASAN_OPTIONS"] = "detect_leaks=0"
    (sandbox.norq / "norqconfig_socket.xml").write_text(large_template(60_000))  # about 3 MB out
    configs = [saved(sandbox, fh.SOCKET_CONFIG, "a.cfg"),
               saved(sandbox, fh.SOCKET_CONFIG.replace("[3]", "[5]"), "b.cfg")]
    target = sandbox.norq / "norqconfig.xml"
    names = sorted(path.name for path in sandbox.norq.iterdir())
    # Each configuration's new file, from a run left alone, and the calls it made.
    expected, all_calls, temp_writes = {}, {}, {}
    for cfg in configs:
        argv = [str(sb.BINARY), "-c", cfg]
        all_calls[cfg] = stopped.traced_calls(sandbox, argv, "all", f"all-{cfg}")
        expected[cfg] = target.read_bytes()
        temp_writes[cfg] = writes_to_the_temporary_file(
            stopped.traced_calls(sandbox, argv, "open,openat,close,write", f"writes-{cfg}"))
        assert target.read_bytes() == expected[cfg]
        assert len(temp_writes[cfg]) >= 10, temp_writes[cfg]
    assert expected[configs[0]] != expected[configs[1]] and len(expected[configs[0]]) > 2_500_000

    # Half the kills at system calls spread over the whole run (from the one
    # after execve to the one before exit_group); the other half at writes
    # spread over the temporary file's writes, each checked to be frozen with
    # the temporary file open before it is killed.
    aims = []
    for i in range(KILLS // 2):
        cfg = configs[i % 2]
        call, nth = stopped.aim_at(all_calls[cfg], spread(KILLS // 2, 1, len(all_calls[cfg]) - 2)[i])
        aims.append((cfg, call, nth, False))
    for i in range(KILLS // 2):
        cfg = configs[i % 2]
        writes = temp_writes[cfg]
        aims.append((cfg, "write", writes[spread(KILLS // 2, 0, len(writes) - 1)[i]], True))

    outcomes = {"old": 0, "new": 0, "broken": 0}
    kills_leaving_files = kills_while_writing = kills_after_the_end = 0
    for attempt, (cfg, call, nth, into_the_write) in enumerate(aims):
        before = target.read_bytes()
        run = stopped.StoppedProgram(sandbox, [str(sb.BINARY), "-c", cfg], call, nth, name=f"kill-{attempt}")
        if not run.wait_stopped():
            kills_after_the_end += 1
        elif fh.temp_files_open(run.pid, sb.NORQ_DIR):
            kills_while_writing += 1
        else:
            assert not into_the_write, f"write {nth} of {cfg} was not a write to the temporary file"
        run.kill()
        outcome, left_a_file = after_the_kill(target, before, expected[cfg], sandbox.norq, names)
        outcomes[outcome] += 1
        if into_the_write:
            assert outcome == "old", f"a kill inside the write left the {outcome} file"
        kills_leaving_files += left_a_file

    assert fh.leftover_processes(sandbox) == []
    hardening_rows.record(
        GROUP, f"SIGKILL at chosen system calls while writing a 3 MB norqconfig.xml ({KILLS} runs)",
        "(killed: nothing)", "SIGKILL", f"yes: always old or new whole ({outcomes['old']} old, {outcomes['new']} new)"
        if not outcomes["broken"] else f"NO: {outcomes['broken']} of {KILLS} kills left a broken norqconfig.xml",
        f"{kills_while_writing} kills came while the temporary file was open, each frozen there first "
        f"(SIGSTOP at a chosen call); {kills_leaving_files} of {KILLS} left another file in the service folder "
        "(the temporary file has no name until it is complete: O_TMPFILE, then linkat and rename)")
    assert outcomes["broken"] == 0, outcomes
    assert kills_leaving_files == 0
    assert kills_after_the_end == 0
    assert kills_while_writing >= KILLS // 2, "every kill aimed at the write must find it writing"


# --- a kill aimed at the in-place write of a bind-mounted file -------------------

def open_for_writing(pid, path):
    """Whether process `pid` holds `path` open for writing."""
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") != path:
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                flags = int(info.read().split("flags:")[1].split()[0], 8)
        except (OSError, IndexError, ValueError):
            continue
        if flags & os.O_ACCMODE in (os.O_WRONLY, os.O_RDWR):
            return True
    return False


# The calls of an in-place write that are made while the target is open for
# writing and nothing else makes: making room, and each piece of the copy.
IN_PLACE_CALLS = "fallocate,pwrite64"


def test_sigkill_during_an_in_place_write_leaves_no_file_behind(sandbox):
    fh.with_previous(sandbox)
    # A sanitized build's leak checker cannot run under strace; other builds ignore this.
    sandbox.env["ASAN_OPTIONS"] = "detect_leaks=0"
    (sandbox.norq / "norqconfig_socket.xml").write_text(large_template(60_000))  # about 3 MB out
    configs = [saved(sandbox, fh.SOCKET_CONFIG, "a.cfg"),
               saved(sandbox, fh.SOCKET_CONFIG.replace("[3]", "[5]"), "b.cfg")]
    # The service's file is another file bind-mounted over norqconfig.xml:
    # no rename can replace it, so it is written in place.
    source = sandbox.root / "bound" / "norqconfig.xml"
    source.parent.mkdir()
    source.write_bytes(fh.PREVIOUS_XML)
    inside = f"{sb.NORQ_DIR}/norqconfig.xml"
    names = sorted(path.name for path in sandbox.norq.iterdir())

    def argv(cfg):
        return ["/bin/sh", "-c", f'mount --bind {shlex.quote(str(source))} {inside} && exec "$@"',
                "sh", str(sb.BINARY), "-c", cfg]

    # What each run writes, and the calls of its in-place write, from one
    # traced run of each left alone.
    expected, write_calls, previous = {}, {}, {}
    for cfg in configs:
        previous[cfg] = source.read_bytes()
        write_calls[cfg] = stopped.traced_calls(sandbox, argv(cfg), IN_PLACE_CALLS, f"in-place-{cfg}")
        expected[cfg] = source.read_bytes()
        assert [call for call in write_calls[cfg] if call[0] == "pwrite64"], "the run writes in place"
    assert expected[configs[0]] != expected[configs[1]] and len(expected[configs[0]]) > 2_500_000

    # Half the kills land at the in-place write's calls, spread over them;
    # the other half at system calls spread over the whole run.
    all_calls = {cfg: stopped.traced_calls(sandbox, argv(cfg), "all", f"all-{cfg}") for cfg in configs}
    # The shell that mounts the file makes calls too: aim only after it has
    # become the program.
    program_start = {cfg: max(i for i, c in enumerate(calls) if c[0] == "execve") + 1
                     for cfg, calls in all_calls.items()}
    runs = 100
    outcomes = {"old": 0, "new": 0, "broken": 0}
    broken_outside_write = stray = in_write = aimed_in_write = 0
    for attempt in range(runs):
        cfg = configs[attempt % 2]
        aimed = attempt % 4 < 2
        calls = write_calls[cfg] if aimed else all_calls[cfg]
        i = attempt // 4 * 2 + attempt % 2
        call, nth = stopped.aim_at(calls, spread(runs // 2, 0, len(calls) - 1)[i] if aimed
                                   else spread(runs // 2, program_start[cfg], len(calls) - 2)[i])
        # The file each run replaces is the one its traced run replaced, so
        # that the run makes the same calls (room is made only for a longer file).
        source.write_bytes(previous[cfg])
        before = source.read_bytes()
        run = stopped.StoppedProgram(sandbox, argv(cfg), call, nth, name=f"in-place-kill-{attempt}")
        writing = run.wait_stopped() and open_for_writing(run.pid, inside)
        run.kill()
        in_write += writing
        aimed_in_write += aimed and writing
        outcome, left_a_file = after_the_kill(source, before, expected[cfg], sandbox.norq, names)
        outcomes[outcome] += 1
        broken_outside_write += outcome == "broken" and not writing
        stray += left_a_file

    assert fh.leftover_processes(sandbox) == []
    hardening_rows.record(
        GROUP, f"SIGKILL during the in-place write of a bind-mounted 3 MB norqconfig.xml ({runs} runs)",
        "(killed: nothing)", "SIGKILL",
        f"{outcomes['old']} old, {outcomes['new']} new, {outcomes['broken']} broken",
        f"half the kills frozen first (SIGSTOP) at the in-place write's own calls (fallocate, each pwrite), "
        f"half at system calls spread over the run: {in_write} of {runs} stopped the program "
        f"inside the in-place write, {outcomes['broken']} left a broken file ({broken_outside_write} of them outside "
        f"the write; the whole output is made before the file is opened, then copied in one pass), {stray} of "
        f"{runs} left another file in the service folder")
    assert stray == 0, "no kill leaves a file behind"
    assert broken_outside_write == 0, outcomes
    assert aimed_in_write == runs // 2, "every kill aimed at the write must find it writing"


# --- the input ends at a question ----------------------------------------------

@pytest.mark.parametrize("count", range(len(fh.DPDK_WIZARD) + 1))
def test_input_closed_at_every_question(sandbox, count):
    fh.dpdk_host(sandbox)
    result = sandbox.zelvo(input=fh.answers(count))
    complete = count == len(fh.DPDK_WIZARD)
    if complete:
        assert (result.returncode, fh.error_lines(result.stdout)) == (0, [])
    else:
        expected = RED_ERROR + fh.DPDK_WIZARD[count][1].encode() + b"\x1b[0m"
        assert result.returncode == 1
        [line] = fh.error_lines(result.stdout)
        # The package's own prompt is left open: its error line follows on that line.
        assert line in (expected, PACKAGE_PROMPT + expected)
        assert result.stdout.rstrip(b"\n").endswith(expected)
    assert result.stderr == b""
    saved_now = (sandbox.work / fh.SAVED_NAME).read_bytes()
    xml_now = (sandbox.norq / "norqconfig.xml").read_bytes()
    if count >= fh.SAVED_AFTER:
        assert saved_now.startswith(b"# =======================\n# ZELVO configuration file\n")
        assert b"dpdk_mode = True\n" in saved_now and saved_now.endswith(b"use_ptp = True\n\n")
    else:
        assert saved_now == fh.PREVIOUS_SAVED
    if count >= fh.APPLIED_AFTER:
        assert xml_now.startswith(b'<?xml version="1.0" ?>\n<Norq>\n') and xml_now.endswith(b"</Norq>")
        assert b"<KernelNetworkMode>DPDK</KernelNetworkMode>" in xml_now
        # The package's settings file stays, as the package expects; it is private.
        [(name, mode)] = fh.tmpdir_entries(sandbox).items()
        assert name.startswith("qxconfig_") and mode == 0o600
    else:
        assert xml_now == fh.PREVIOUS_XML
        assert fh.tmpdir_entries(sandbox) == {}
    assert fh.stray_temp_files(sandbox.norq, sandbox.work) == []
    assert fh.leftover_processes(sandbox) == []
    package_pids = {entry["pid"] for entry in package_log(sandbox) if entry.get("module") != "qxconfig_apply.py"}
    if count >= 1:
        assert package_pids, "the package never ran"
    assert not [pid for pid in package_pids if os.path.exists(f"/proc/{pid}")]
    answered = f"after {count} answer{'s' if count != 1 else ''}"
    hardening_rows.record(
        GROUP, f"Input closed {answered} of a DPDK wizard run",
        hardening_rows.first_line(result.stdout) if not complete else "(no error)", result.returncode,
        "yes" if count < fh.SAVED_AFTER else ("saved file new, norqconfig.xml yes" if count < fh.APPLIED_AFTER
                                              else "new (both written whole)"),
        "package co-process gone; TMPDIR empty" if count < fh.APPLIED_AFTER
        else "package co-process gone; TMPDIR holds only the package settings file (0600), left for the package")


# --- SIGINT and SIGTERM at a question -----------------------------------------------

QUESTION_POINTS = [
    # (where, answers typed before, what is on the screen then)
    ("the DPDK question", [], "Do you want to use DPDK with NORQ ? [y/N] "),
    ("the package's NIC question (co-process reading)", ["y"], PACKAGE_PROMPT.decode()),
    ("a core question", ["y", "0,1,2"], "Please enter a logical core ID (from 0 to 7) : "),
    ("the file-name question", [a for a, _ in fh.DPDK_WIZARD[:10]], "Enter filename to save configuration [zelvo_config.cfg]: "),
]


@pytest.mark.parametrize("signal_number", [signal.SIGINT, signal.SIGTERM], ids=["SIGINT", "SIGTERM"])
@pytest.mark.parametrize("where, typed, screen", QUESTION_POINTS, ids=[p[0] for p in QUESTION_POINTS])
def test_interrupt_at_a_question(sandbox, signal_number, where, typed, screen):
    fh.dpdk_host(sandbox)
    child = sandbox.spawn()
    for answer in typed:
        child.sendline(answer)
    child.expect_exact(screen)
    stopped.wait_for_a_reader(child.pid)
    if signal_number == signal.SIGINT:
        child.sendintr()  # Ctrl-C: the whole foreground group, package included
    else:
        os.kill(fh.program_pid(child.pid), signal.SIGTERM)
    child.expect(pexpect.EOF)
    after = child.before
    child.close()
    assert child.exitstatus == 128 + signal_number
    # Nothing is printed after the signal; the terminal echoes the Ctrl-C itself.
    assert after.replace(b"^C", b"").strip() == b""
    assert fh.previous_intact(sandbox)
    assert_nothing_left(sandbox)
    hardening_rows.record(
        GROUP, f"{signal.Signals(signal_number).name} at {where}", "(nothing)",
        child.exitstatus, "yes", "nothing written; no temporary file; no python3 left")


# --- programs missing or crashing ------------------------------------------------------

def python_link(sandbox):
    os.symlink("/usr/bin/python3", sandbox.bin / "python3")


def only_sandbox_bin(sandbox):
    """PATH holds the stub folder alone: a program not stubbed there is missing."""
    sandbox.path = str(sandbox.bin)


SOCKET_PTP_ANSWERS = b"\ny\n5\n1\n\n\ny\ny\n"  # no cores, PTP domain 5 on eth0, save, apply, restart


def missing_python(sandbox):
    only_sandbox_bin(sandbox)
    return ["-c", saved(sandbox, DPDK_CONFIG)], b""


def crashing_python(sandbox):
    sandbox.stub("python3", script=CRASHING_STUB.format(log=str(sandbox.calls / "python3.log")))
    return ["-c", saved(sandbox, DPDK_CONFIG)], b""


def python_crashing_on_sync(sandbox):
    sandbox.stub("python3", script=PYTHON_CRASHING_ON_SYNC)
    return ["-c", saved(sandbox, DPDK_CONFIG)], b""


def missing_apply_tool(sandbox):
    os.remove(sandbox.bin / "qxconfig_apply.py")
    return ["-c", saved(sandbox, DPDK_CONFIG)], b""


def crashing_apply_tool(sandbox):
    sandbox.stub("qxconfig_apply.py", script=CRASHING_STUB.format(log=str(sandbox.calls / "apply.log")))
    return ["-c", saved(sandbox, DPDK_CONFIG)], b""


def missing_ethtool(sandbox):
    os.remove(sandbox.bin / "ethtool")
    only_sandbox_bin(sandbox)
    return [], SOCKET_PTP_ANSWERS


def crashing_ethtool(sandbox):
    sandbox.stub("ethtool", script=CRASHING_STUB.format(log=str(sandbox.calls / "ethtool.log")))
    return [], SOCKET_PTP_ANSWERS


def missing_reboot(sandbox):
    os.remove(sandbox.bin / "reboot")
    python_link(sandbox)
    only_sandbox_bin(sandbox)
    return [], fh.answers()


def crashing_reboot(sandbox):
    sandbox.stub("reboot", script=CRASHING_STUB.format(log=str(sandbox.calls / "reboot.log")))
    return [], fh.answers()


def missing_systemctl(sandbox):
    os.remove(sandbox.bin / "systemctl")
    only_sandbox_bin(sandbox)
    return [], SOCKET_PTP_ANSWERS


NOT_INSTALLED = b"QXDPDK is not installed correctly on your system\n"
SYNC_FAILED = (REBOOT_NOTICE + RED_ERROR + b"Failed to configure mellanox NIC sync - {reason}\x1b[0m\n"
               + RED_ERROR + b"Error during ZELVO configuration\x1b[0m\n")
APPLY_FAILED = (RED_ERROR + b"Failed to apply the QXDPDK configuration - {reason}\x1b[0m\n" + REBOOT_NOTICE
                + RED_ERROR + b"Error during ZELVO configuration\x1b[0m\n")

# (case, host, setup, status, expected output (whole, or its tail for wizard runs), what stays)
PROGRAM_CASES = [
    ("python3 missing (DPDK file run)", "dpdk", missing_python, 1, NOT_INSTALLED, "previous"),
    ("python3 crashes with SIGSEGV loading the package", "dpdk", crashing_python, 1,
     RED_ERROR + b"Could not load the QXDPDK package: the package process was ended by signal 11\x1b[0m\n",
     "previous"),
    ("python3 crashes with SIGSEGV running config_nic_sync.py", "dpdk", python_crashing_on_sync, 1,
     SYNC_FAILED.replace(b"{reason}", b"python3 exited with status 139"), "new"),
    ("qxconfig_apply.py missing", "dpdk", missing_apply_tool, 1,
     APPLY_FAILED.replace(b"{reason}", b"qxconfig_apply.py: command not found"), "new"),
    ("qxconfig_apply.py crashes with SIGSEGV", "dpdk", crashing_apply_tool, 1,
     APPLY_FAILED.replace(b"{reason}", b"qxconfig_apply.py exited with status 139"), "new"),
    ("ethtool missing (PTP on eth0, wizard)", "socket", missing_ethtool, 0, None, "new"),
    ("ethtool crashes with SIGSEGV (wizard)", "socket", crashing_ethtool, 0, None, "new"),
    ("reboot missing (DPDK wizard, reboot answered yes)", "dpdk", missing_reboot, 0,
     b"System will reboot...\n" + RED_ERROR + b"Could not run 'reboot': reboot: command not found\x1b[0m\n", "new"),
    ("reboot crashes with SIGSEGV (DPDK wizard)", "dpdk", crashing_reboot, 0, b"System will reboot...\n", "new"),
    ("systemctl missing (Socket wizard, restart answered yes)", "socket", missing_systemctl, 0,
     b"Restarting norq service...\n" + RED_ERROR + b"Could not run 'systemctl': systemctl: command not found"
     b"\x1b[0m\n", "new"),
]


@pytest.mark.parametrize("case, host, setup, status, expected, stays", PROGRAM_CASES, ids=[c[0] for c in PROGRAM_CASES])
def test_program_missing_or_crashing(sandbox, case, host, setup, status, expected, stays):
    if host == "dpdk":
        fh.dpdk_host(sandbox)
    else:
        fh.socket_host(sandbox)
    args, answers = setup(sandbox)
    result = sandbox.zelvo(*args, input=answers)
    assert (result.returncode, result.stderr) == (status, b"")
    if expected is not None and args:
        assert result.stdout == expected
    elif expected is not None:
        assert result.stdout.endswith(expected)
    xml_now = (sandbox.norq / "norqconfig.xml").read_bytes()
    if stays == "previous":
        assert fh.previous_intact(sandbox)
    else:
        assert xml_now.startswith(b'<?xml version="1.0" ?>\n<Norq>\n') and xml_now.endswith(b"</Norq>")
    if "ethtool" in case:
        # The probe fails plainly and the interface is taken as software-timestamped.
        if "missing" in case:
            assert b"PTP on : Error: ethtool: command not found\n" in result.stdout
            assert fh.error_lines(result.stdout) == []
        else:
            assert fh.error_lines(result.stdout) == [] and sandbox.calls_of("ethtool") == [["-T", "eth0"]]
        assert b"timestamp_mode = software\n" in (sandbox.work / fh.SAVED_NAME).read_bytes()
    assert fh.stray_temp_files(sandbox.norq, sandbox.work) == []
    assert fh.leftover_processes(sandbox) == []
    printed = hardening_rows.first_line(result.stdout if args else (expected or b"(nothing)"))
    if "ethtool" in case:
        printed = "Error: ethtool: command not found (plain line)" if "missing" in case else "(nothing)"
    intact = "yes" if stays == "previous" else ("new norqconfig.xml, whole (written before the failing step)"
                                                if args else "new files, whole (saved and applied before)")
    hardening_rows.record(GROUP, case, printed, result.returncode, intact)
