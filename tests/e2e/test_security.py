"""Security of a run as root: no shell anywhere, hostile configuration values
reach the XML escaped and the child programs as single arguments, and every
temporary file is private and gone afterwards (the package's settings file
aside, which stays for the package)."""

import json
import re
import shutil

import pytest

import fault_host as fh
import hardening_rows
import sandbox as sb
from qxdpdk_scenario import MELLANOX_1, MELLANOX_2, package_calls

GROUP = "Security"
SHELLS = {"sh", "bash", "dash", "ash", "zsh", "ksh", "csh", "tcsh", "busybox"}
STRACE = shutil.which("strace")

pytestmark = pytest.mark.skipif(STRACE is None, reason="strace is needed (Debian package strace)")

TIMESTAMP = re.compile(r"^(\d+\.\d+) (.*)$")
EXECVE = re.compile(r'^execve\("((?:[^"\\]|\\.)*)", \[((?:[^"\]]|"(?:[^"\\]|\\.)*")*)\].*= 0$')
ARGUMENT = re.compile(r'"((?:[^"\\]|\\.)*)"')
CREATING_OPEN = re.compile(r'^open(?:at)?\(.*"((?:[^"\\]|\\.)*)", ([A-Z_|]*O_(?:CREAT|TMPFILE)[A-Z_|]*), (0\d+)\) = \d+')
# A call relative to an open folder, as strace -y shows it: the folder's path in <>.
AT_FOLDER = re.compile(r'^(open|mkdir)at\((\d+)<([^>]*)>, "((?:[^"\\]|\\.)*)"')
MKDIR = re.compile(r'^mkdir(?:at)?\(.*"((?:[^"\\]|\\.)*)", (0\d+)\) = 0')

DPDK_FILE = (
    "[zelvo_config]\ndpdk_mode = True\n"
    f"nics = ['{MELLANOX_1['Slot']}', '{MELLANOX_2['Slot']}']\n"
    "main_core = [2]\nconductor_cores = [3]\nptp_domain = 127\n"
    f"main_nic = {MELLANOX_1['Slot']}\nptp_nic = ens2f0\ntimestamp_mode = hardware\nuse_ptp = True\n"
)


def traced(sandbox, args, input=b""):
    """Runs the program under strace -ff; returns the run and, per process,
    its traced lines, in the order the processes made their first call (the
    program's own process first). Process ids say nothing of that order: on
    a busy machine they wrap around."""
    folder = sandbox.root / "trace"
    folder.mkdir()
    result = sandbox.run([STRACE, "-ff", "-qq", "-y", "-ttt", "-s", "65536", "-o", str(folder / "t"),
                          "-e", "trace=execve,open,openat,creat,mkdir,mkdirat",
                          str(sb.BINARY)] + list(args), input=input, timeout=120)
    timed = []
    for path in folder.iterdir():
        lines = [TIMESTAMP.match(line).groups() for line in path.read_text(errors="replace").splitlines()]
        first = float(lines[0][0]) if lines else float("inf")
        timed.append((first, int(path.suffix[1:]), [with_folder(line) for _, line in lines]))
    return result, {pid: lines for _, pid, lines in sorted(timed)}


def with_folder(line):
    """The line with a name taken in an open folder written as the folder's
    path joined with the name, as if the call had been given that path."""
    match = AT_FOLDER.match(line)
    if not match:
        return line
    call, _, folder, name = match.groups()
    joined = folder if name == "." else f"{folder}/{name}"
    return f'{call}at(AT_FDCWD, "{joined}"' + line[match.end():]


def executed(processes):
    """(program path, argv) of every successful execve, in the order of the processes."""
    runs = []
    for lines in processes.values():
        for line in lines:
            match = EXECVE.match(line)
            if match:
                argv = [bytes(a, "utf-8").decode("unicode_escape") for a in ARGUMENT.findall(match.group(2))]
                runs.append((match.group(1), argv))
    return runs


def program_trace(processes):
    """The traced lines of the program's own process."""
    for lines in processes.values():
        if lines and EXECVE.match(lines[0]) and EXECVE.match(lines[0]).group(1) == str(sb.BINARY):
            return lines
    raise AssertionError("the program's own process is not in the trace")


def describe(runs):
    names = []
    for path, argv in runs:
        name = path.rsplit("/", 1)[-1]
        if name == "python3" and "-c" in argv:
            name = "python3 (package driver)"
        elif name == "python3":
            name = "python3 " + argv[1].rsplit("/", 1)[-1]
        names.append(name)
    return ", ".join(names)


SCENARIOS = [
    ("full DPDK wizard run (save, apply, reboot)", "wizard"),
    ("DPDK file run (-c) with Mellanox NIC synchronisation", "file"),
]


@pytest.mark.parametrize("what, kind", SCENARIOS, ids=[s[1] for s in SCENARIOS])
def test_no_shell_and_private_temporary_files(sandbox, what, kind):
    fh.dpdk_host(sandbox)
    # A sanitized build's leak checker cannot run under strace; other builds ignore this.
    sandbox.env["ASAN_OPTIONS"] = "detect_leaks=0"
    if kind == "wizard":
        result, processes = traced(sandbox, [], input=fh.answers())
    else:
        (sandbox.work / "in.cfg").write_text(DPDK_FILE)
        result, processes = traced(sandbox, ["-c", "in.cfg"])
    assert result.returncode == 0, result.stdout[-2000:]
    assert b"ZELVO configured successfully\n" in result.stdout
    runs = executed(processes)
    names = [path.rsplit("/", 1)[-1] for path, _ in runs]
    assert not SHELLS & set(names), runs
    expected = ["zelvo_configure", "python3", "qxconfig_apply.py", "python3"] + (["reboot"] if kind == "wizard" else [])
    assert names == expected
    assert runs[3][1][1:3] == [f"{sb.NORQ_DIR}/config_nic_sync.py", "127"]

    # Every file and folder the program itself creates is private from its first moment.
    own = program_trace(processes)
    created = [CREATING_OPEN.match(line).groups() for line in own if CREATING_OPEN.match(line)]
    folders = [MKDIR.match(line).groups() for line in own if MKDIR.match(line)]
    assert created, "the program created no file"
    assert {mode for _, _, mode in created} == {"0600"}, created
    # A named file is new (O_EXCL); an unnamed one (O_TMPFILE) is new by nature.
    assert all("O_EXCL" in flags or "O_TMPFILE" in flags for _, flags, _ in created), created
    unnamed = sorted({path for path, flags, _ in created if "O_TMPFILE" in flags})
    # The saved configuration goes to the working folder.
    assert unnamed == sorted({sb.NORQ_DIR} | ({str(sandbox.work)} if kind == "wizard" else set())), unnamed
    assert {mode for _, mode in folders} <= {"0700"}, folders

    # Afterwards: only the package's settings file stays in TMPDIR, private;
    # the package got it new and empty.
    [(settings_name, mode)] = fh.tmpdir_entries(sandbox).items()
    assert settings_name.startswith("qxconfig_") and mode == 0o600
    [save_call] = package_calls(sandbox, "save_config")
    assert (save_call["file_was_empty"], save_call["file_mode"]) == (True, "0o600")
    assert fh.stray_temp_files(sandbox.norq, sandbox.work) == []
    assert fh.leftover_processes(sandbox) == []
    temporaries = sorted({path.rsplit("/", 1)[-1][:-6] + "XXXXXX" for path, flags, _ in created if "O_CREAT" in flags})
    hardening_rows.record(
        GROUP, f"strace of a {what}", "ZELVO configured successfully", result.returncode, "new files, whole",
        f"no shell executed; programs run: {describe(runs)}. Files the program creates: "
        f"{', '.join(temporaries)}, O_CREAT|O_EXCL 0600, and {len(unnamed)} unnamed (O_TMPFILE, 0600) beside the "
        f"file{'s' if len(unnamed) > 1 else ''} it replaces; {len(folders)} folders. Left afterwards: "
        f"only the package settings file TMPDIR/qxconfig_XXXXXX, 0600, as the package expects")


# --- hostile values -------------------------------------------------------------

MAIN_NIC = "$(touch {work}/pwned) `touch {work}/pwned2` \"q\" 'q' <in >{work}/out | x"
MAIN_NIC_NEXT = "& reboot; ../../../../etc/passwd"
PTP_NIC = "<b>&amp;\"'</b> $(reboot); ../../../etc"
TEMPLATE = '<?xml version="1.0"?>\n<Norq>\n   <Core/>\n</Norq>\n'


def test_hostile_values_are_escaped_and_passed_as_single_arguments(sandbox):
    fh.dpdk_host(sandbox)
    (sandbox.norq / "norqconfig_dpdk.xml").write_text(TEMPLATE)
    main_nic = MAIN_NIC.format(work=sandbox.work)
    (sandbox.work / "in.cfg").write_text(
        "[zelvo_config]\ndpdk_mode = True\n"
        f"nics = ['{MELLANOX_1['Slot']}', '{MELLANOX_2['Slot']}']\nmain_core = [2]\nconductor_cores = [3]\n"
        "ptp_domain = '1; reboot'\n"
        f"main_nic = {main_nic}\n  {MAIN_NIC_NEXT}\n"
        f"ptp_nic = {PTP_NIC}\ntimestamp_mode = $(reboot)\nuse_ptp = True\n")
    result = sandbox.zelvo("-c", "in.cfg")
    assert (result.returncode, result.stderr) == (0, b"")
    assert result.stdout == (b"\x1b[33mYou need to reboot the system to apply the new configuration\x1b[0m\n"
                             b"ZELVO configured successfully\n")
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == (
        '<?xml version="1.0" ?>\n<Norq>\n   <Core>\n      <KernelNetworkMode>DPDK</KernelNetworkMode>\n'
        "      <DPDK>\n         <ConductorCore>3</ConductorCore>\n         <MainCore>2</MainCore>\n"
        "      </DPDK>\n   </Core>\n   <Ptp>\n      <LockPtpConfiguration>false</LockPtpConfiguration>\n"
        "      <DomainNumber>1; reboot</DomainNumber>\n"
        "      <InterfaceName>&lt;b&gt;&amp;amp;&quot;'&lt;/b&gt; $(reboot); ../../../etc</InterfaceName>\n"
        "      <TimeStamping>$(reboot)</TimeStamping>\n   </Ptp>\n   <Logger>\n"
        "      <Debug>StdOutputLog,SysLog</Debug>\n   </Logger>\n</Norq>").encode()
    # The synchronisation script got each value as one argument, line break included.
    calls = [json.loads(line) for line in (sandbox.norq / "config_nic_sync.calls").read_text().splitlines()]
    assert calls == [["1; reboot", main_nic + "\n" + MAIN_NIC_NEXT, MELLANOX_1["Slot"], MELLANOX_2["Slot"]]]
    assert sandbox.calls_of("reboot") == []
    # Nothing was run, written or reached through the values.
    assert sorted(p.name for p in sandbox.work.iterdir()) == sorted([fh.SAVED_NAME, "in.cfg"])
    assert sorted(p.name for p in sandbox.norq.iterdir()) == sorted(
        ["config_nic_sync.calls", "config_nic_sync.py", "norqconfig.xml", "norqconfig_dpdk.xml",
         "norqconfig_socket.xml"])
    assert (sandbox.work / fh.SAVED_NAME).read_bytes() == fh.PREVIOUS_SAVED
    hardening_rows.record(
        GROUP, "Values holding quotes, $(...), backquotes, ;, &, |, <, >, a line break and ../ (-c run)",
        hardening_rows.first_line(result.stdout), result.returncode, "new norqconfig.xml, whole",
        "XML bytes escaped (&amp; &lt; &gt; &quot;); config_nic_sync.py received the domain and main_nic each "
        "as one argument, line break included; nothing executed, no file created outside the service folder")
