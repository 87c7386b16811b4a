"""`zelvo_preview FILE`: what applying a saved file would change, and whether
it fits the host, in the sandbox. Every run checks that the service folder is
left as it was."""

import os
import shutil
import subprocess
import tempfile
import threading
from pathlib import Path

import pytest

import sandbox as sb
from qxdpdk_scenario import INTEL, MELLANOX_1, install_simulated_package, package_calls, package_log
from test_file_run import SOCKET_OUTPUT

TODAY = "/usr/share/nostrel/norq/norqconfig.xml"
SOCKET_RECORD = "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [3, 5]\nuse_ptp = False\n"


def warning(text):
    return b"\x1b[33mWARNING : " + text.encode() + b"\x1b[0m\n"


def folder_state(folder):
    """Every file under `folder` with its bytes, mode and modification time."""
    state = {}
    for path in sorted(Path(folder).rglob("*")):
        info = path.lstat()
        state[str(path.relative_to(folder))] = (info.st_mode, info.st_mtime_ns,
                                                 path.read_bytes() if path.is_file() else None)
    return state


@pytest.fixture
def host(sandbox):
    """An 8-CPU host with one interface, eth0, a Socket template and today's
    norqconfig.xml as `zelvo_configure -c` writes it for SOCKET_RECORD."""
    sandbox.cpus(sockets=1, cores=4, threads=2)
    sandbox.interfaces = ["eth0"]
    shutil.copy(sb.FIXTURES / "norq" / "norqconfig_socket.xml", sandbox.norq)
    (sandbox.work / "applied.cfg").write_text(SOCKET_RECORD)
    applied = sandbox.zelvo("-c", "applied.cfg")
    assert applied.returncode == 0, applied.stdout
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == SOCKET_OUTPUT.encode()
    return sandbox


def preview(sandbox, text, *args, name="preview.cfg"):
    """Runs the preview on a file of `text` and checks that the service
    folder, the package's folder (when installed), the record and the
    temporary folder are left as they were."""
    (sandbox.work / name).write_text(text)
    folders = [sandbox.norq] + ([sandbox.tools] if sandbox.tools is not None else [])
    before = [folder_state(folder) for folder in folders]
    result = sandbox.preview(*args, name)
    assert [folder_state(folder) for folder in folders] == before, "the preview changed the service or package folder"
    assert (sandbox.work / name).read_text() == text
    assert list(sandbox.tmp.iterdir()) == []
    return result


def test_the_applied_file_changes_nothing(host):
    result = preview(host, SOCKET_RECORD)
    assert (result.stdout, result.stderr, result.returncode) == (f"No change to {TODAY}\n".encode(), b"", 0)


def test_another_core_list_prints_the_diff(host):
    result = preview(host, SOCKET_RECORD.replace("[3, 5]", "[3, 6]"))
    assert (result.stderr, result.returncode) == (b"", 1)
    assert result.stdout == (
        f"--- {TODAY}\n"
        f"+++ {TODAY}\n"
        "@@ -6,7 +6,7 @@\n"
        "    <CPU>\n"
        "       <!-- Logical CPUs the service must leave alone -->\n"
        "       <ForbiddenCore>3</ForbiddenCore>\n"
        "-      <ForbiddenCore>5</ForbiddenCore>\n"
        "+      <ForbiddenCore>6</ForbiddenCore>\n"
        "    </CPU>\n"
        "    <Network>\n"
        "       <ListenAddress>0.0.0.0</ListenAddress>\n").encode()


def test_the_diff_turns_todays_file_into_the_applied_one(host):
    """patch, given the printed diff, writes what zelvo_configure -c writes."""
    changed = SOCKET_RECORD.replace("use_ptp = False", "use_ptp = True\nptp_domain = 7\nptp_nic = eth0")
    result = preview(host, changed)
    assert result.returncode == 1
    patched = host.root / "patched.xml"
    subprocess.run(["patch", "-s", "-o", str(patched), str(host.norq / "norqconfig.xml")], input=result.stdout,
                   check=True)
    (host.work / "applied.cfg").write_text(changed)
    assert host.zelvo("-c", "applied.cfg").returncode == 0
    assert patched.read_bytes() == (host.norq / "norqconfig.xml").read_bytes()


@pytest.mark.parametrize("extra, message", [
    ("forbidden_cores = [2, 64]", "core 64 in forbidden_cores is not a logical CPU of this host (0 to 7)"),
    ("forbidden_cores = [3]\nconductor_cores = [3]",
     "core 3 is in both conductor_cores and forbidden_cores, which the wizard keeps apart"),
    ("forbidden_cores = [2, 2]", "core 2 is in forbidden_cores more than once, which the wizard never writes"),
    ("nics = ['0000:3b:00.0', '0000:99:00.0']", "'0000:99:00.0' in nics is not a PCI device of this host"),
    ("use_ptp = True\nptp_domain = 0\nptp_nic = eth9", "'eth9' in ptp_nic is not a network interface of this host"),
], ids=["cpu", "two keys", "one key twice", "pci", "interface"])
def test_each_misfit_is_one_warning_and_strict_makes_it_trouble(host, extra, message):
    host.pci({"0000:3b:00.0": ["eth0"]})
    record = "[zelvo_config]\ndpdk_mode = False\n" + extra + "\n"
    if "use_ptp" not in extra:
        record += "use_ptp = False\n"
    # Today's file is what this record gives, so only the warning remains.
    (host.work / "applied.cfg").write_text(record)
    assert host.zelvo("-c", "applied.cfg").returncode == 0
    expected = f"No change to {TODAY}\n".encode() + warning(message)
    result = preview(host, record)
    assert (result.stdout, result.stderr, result.returncode) == (expected, b"", 0)
    result = preview(host, record, "--strict")
    assert (result.stdout, result.stderr, result.returncode) == (expected, b"", 2)


@pytest.mark.parametrize("text, name, line", [
    ("[s]\na = 1\ngarbage\n", "x.cfg",
     b"ERROR : Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  3]: 'garbage\\n'"),
    (None, "absent.cfg", b"ERROR : Config file 'absent.cfg' not found."),
    ("[zelvo_config]\nuse_ptp = False\n", "x.cfg", b"ERROR : ZELVO mode cannot be found in config"),
], ids=["malformed", "missing", "no mode"])
def test_an_unusable_file_is_trouble_with_the_file_runs_error_line(host, text, name, line):
    before = folder_state(host.norq)
    if text is not None:
        (host.work / name).write_text(text)
    result = host.preview(name)
    assert (result.stdout, result.stderr, result.returncode) == (b"\x1b[31m" + line + b"\x1b[0m\n", b"", 2)
    # The file run prints the same line.
    assert host.zelvo("-c", name).stdout == result.stdout
    assert folder_state(host.norq) == before


@pytest.mark.parametrize("no_color, coloured", [(None, True), ("", True), ("1", False), ("false", False)],
                         ids=["unset", "empty", "1", "any other text"])
def test_no_color_leaves_out_every_escape_and_nothing_else(host, no_color, coloured):
    def shown(stdout):
        return stdout if coloured else stdout.replace(b"\x1b[31m", b"").replace(b"\x1b[33m", b"").replace(b"\x1b[0m", b"")
    if no_color is not None:
        host.env["NO_COLOR"] = no_color
    # An error line over two lines, from both programs.
    (host.work / "x.cfg").write_text("[s]\na = 1\ngarbage\n")
    line = b"ERROR : Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  3]: 'garbage\\n'"
    for result in (host.preview("x.cfg"), host.zelvo("-c", "x.cfg")):
        assert result.stdout == shown(b"\x1b[31m" + line + b"\x1b[0m\n")
    # A warning of the preview.
    record = SOCKET_RECORD.replace("[3, 5]", "[3, 64]")
    result = preview(host, record)
    assert result.stdout.endswith(shown(warning("core 64 in forbidden_cores is not a logical CPU of this host (0 to 7)")))
    assert (b"\x1b" in result.stdout) == coloured


def test_a_template_that_does_not_parse_is_trouble(host):
    (host.norq / "norqconfig_socket.xml").write_text("<Norq><Core></Norq>")
    result = preview(host, SOCKET_RECORD)
    assert result.returncode == 2
    assert result.stdout == (
        b"\x1b[31mERROR : Could not read template '/usr/share/nostrel/norq/norqconfig_socket.xml': "
        b"mismatched tag at line 1, column 15\x1b[0m\n")
    (host.work / "applied.cfg").write_text(SOCKET_RECORD)
    assert host.zelvo("-c", "applied.cfg").stdout == result.stdout


def test_a_missing_template_stops_as_the_application_would(host):
    (host.norq / "norqconfig_socket.xml").unlink()
    result = preview(host, SOCKET_RECORD, "--output", str(host.root / "new.xml"))
    assert (result.stdout, result.returncode) == (
        b"\x1b[31mERROR : Could not read template '/usr/share/nostrel/norq/norqconfig_socket.xml': "
        b"No such file or directory\x1b[0m\n", 2)
    assert not (host.root / "new.xml").exists()
    (host.work / "applied.cfg").write_text(SOCKET_RECORD)
    assert host.zelvo("-c", "applied.cfg").stdout == result.stdout


def test_the_edits_error_lines_become_warnings(host):
    """A template with two Core elements: the application prints an error
    line for each value it cannot replace there, and goes on."""
    template = (sb.FIXTURES / "norq" / "norqconfig_socket.xml").read_text()
    (host.norq / "norqconfig_socket.xml").write_text(template.replace("</Norq>", "   <Core/>\n</Norq>"))
    result = preview(host, SOCKET_RECORD)
    (host.work / "applied.cfg").write_text(SOCKET_RECORD)
    applied = host.zelvo("-c", "applied.cfg").stdout.splitlines(keepends=True)
    errors = [line for line in applied if line.startswith(b"\x1b[31mERROR : ")]
    assert errors and set(errors) == {b"\x1b[31mERROR : Multiple tags for ./Core\x1b[0m\n"}
    assert b"ERROR" not in result.stdout.replace(b'"ERROR : Multiple', b"")
    assert result.stdout.endswith(warning(
        "the template '/usr/share/nostrel/norq/norqconfig_socket.xml' has more than one ./Core: applying this "
        f'file would print "ERROR : Multiple tags for ./Core" {len(errors)} times'))
    assert result.returncode == 1


@pytest.mark.parametrize("case, name", [
    ("an endless device", "/dev/zero"),
    ("a sparse file past 64 MiB", "huge.cfg"),
])
def test_a_file_past_64_mib_is_the_file_runs_error_line(host, case, name):
    if name == "huge.cfg":
        with open(host.work / name, "wb") as out:
            out.write(SOCKET_RECORD.encode())
            out.truncate((64 << 20) + 1)
    before = folder_state(host.norq)
    result = host.preview(name)
    assert (result.stdout, result.stderr, result.returncode) == (
        f"\x1b[31mERROR : Reading config file '{name}': larger than the limit of 64 MiB\x1b[0m\n".encode(), b"", 2)
    assert host.zelvo("-c", name).stdout == result.stdout
    assert folder_state(host.norq) == before


def test_a_fifo_below_the_limit_is_read(host):
    fifo = host.work / "fifo.cfg"
    os.mkfifo(fifo)
    writer = threading.Thread(target=lambda: fifo.write_text(SOCKET_RECORD))
    writer.start()
    try:
        result = host.preview("fifo.cfg")
    finally:
        if writer.is_alive():  # the preview never opened the FIFO: let the writer go
            os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))
        writer.join(timeout=60)
    assert (result.stdout, result.stderr, result.returncode) == (f"No change to {TODAY}\n".encode(), b"", 0)


def test_output_receives_what_the_application_writes(host):
    changed = SOCKET_RECORD.replace("[3, 5]", "[1, 2]")
    result = preview(host, changed, "--output", str(host.root / "new.xml"))
    assert result.returncode == 1
    assert result.stdout.splitlines()[:2] == [f"--- {TODAY}".encode(), f"+++ {host.root / 'new.xml'}".encode()]
    (host.work / "applied.cfg").write_text(changed)
    assert host.zelvo("-c", "applied.cfg").returncode == 0
    assert (host.root / "new.xml").read_bytes() == (host.norq / "norqconfig.xml").read_bytes()


def test_an_output_naming_the_record_or_the_service_folder_is_refused(host):
    host.pci({})
    (host.work / "good.cfg").write_text(SOCKET_RECORD.replace("[3, 5]", "[1, 2]"))
    folder = "--output may not name a file of the service folder '/usr/share/nostrel/norq': "
    rows = [
        ("good.cfg", "--output may not name the configuration file: 'good.cfg'"),
        (TODAY, folder + f"'{TODAY}'"),
        ("/usr/share/nostrel/norq/norqconfig_socket.xml", folder + "'/usr/share/nostrel/norq/norqconfig_socket.xml'"),
        ("/usr/share/nostrel/norq/new.xml", folder + "'/usr/share/nostrel/norq/new.xml'"),
    ]
    record = (host.work / "good.cfg").read_bytes()
    for output, message in rows:
        before = folder_state(host.norq)
        result = host.preview("--output", output, "good.cfg")
        assert (result.stdout, result.stderr, result.returncode) == (
            b"\x1b[31mERROR : " + message.encode() + b"\x1b[0m\n", b"", 2), output
        assert folder_state(host.norq) == before
        assert (host.work / "good.cfg").read_bytes() == record
    assert (host.norq / "norqconfig.xml").read_bytes() == SOCKET_OUTPUT.encode()


def test_strict_trouble_writes_no_output(host):
    result = preview(host, SOCKET_RECORD.replace("[3, 5]", "[3, 64]"), "--strict", "--output",
                     str(host.root / "new.xml"))
    assert result.returncode == 2
    assert result.stdout.endswith(warning("core 64 in forbidden_cores is not a logical CPU of this host (0 to 7)"))
    assert not (host.root / "new.xml").exists()


def test_an_unwritable_output_is_trouble(host):
    result = preview(host, SOCKET_RECORD, "--output", str(host.root / "absent" / "new.xml"))
    assert result.returncode == 2
    assert result.stdout.endswith(
        f"\x1b[31mERROR : Could not write '{host.root / 'absent' / 'new.xml'}': No such file or directory"
        "\x1b[0m\n".encode())


def test_no_root_rights_are_needed(host):
    if shutil.which("setpriv") is None:
        pytest.skip("setpriv is needed to drop root")
    # A folder that an unprivileged user can reach, for the program and the file.
    folder = Path(tempfile.mkdtemp(prefix="zelvo-unprivileged-"))
    try:
        os.chmod(folder, 0o755)
        shutil.copy2(sb.PREVIEW, folder / "zelvo_preview")
        (folder / "changed.cfg").write_text(SOCKET_RECORD.replace("[3, 5]", "[3]"))
        os.chmod(folder / "changed.cfg", 0o644)
        before = folder_state(host.norq)
        result = host.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                           str(folder / "zelvo_preview"), str(folder / "changed.cfg")])
        assert (result.stderr, result.returncode) == (b"", 1)
        assert b"-      <ForbiddenCore>5</ForbiddenCore>\n" in result.stdout.splitlines(keepends=True)
        assert folder_state(host.norq) == before
    finally:
        shutil.rmtree(folder)


DPDK_RECORD = """\
[zelvo_config]
dpdk_mode = True
nics = ['0000:5e:00.0', '0000:3b:00.0', '0000:99:00.0']
conductor_cores = [6, 2]
virtual_interface_polling_core = [5]
main_core = [1]
ptp_domain = 127
ptp_nic = veth0
timestamp_mode = software
use_ptp = True
"""


def test_dpdk_mode_shows_the_hand_over_and_hands_nothing_over(sandbox):
    sandbox.cpus(sockets=1, cores=4, threads=2)
    sandbox.pci({"0000:5e:00.0": ["ens1f0"], "0000:3b:00.0": ["ens2f0"]})
    shutil.copy(sb.FIXTURES / "norq" / "norqconfig_dpdk.xml", sandbox.norq)
    shutil.copy(sb.FIXTURES / "norq" / "config_nic_sync.py", sandbox.norq)
    install_simulated_package(sandbox, nics=[INTEL, MELLANOX_1], numa_nodes=2)
    sandbox.stub("qxconfig_apply.py")  # records any run

    result = preview(sandbox, DPDK_RECORD)
    assert (result.stderr, result.returncode) == (b"", 1)
    summary_and_warning = (
        b"QXDPDK would receive:\n"
        b"  Mellanox NICs: 0000:5e:00.0\n"
        b"  Other NICs: 0000:3b:00.0\n"
        b"  Isolated cores: [6, 2, 5, 1]\n"
        b"  NUMA nodes: 2\n"
        + warning("'0000:99:00.0' in nics is not a PCI device of this host"))
    # There is no norqconfig.xml yet: the whole new file is added.
    diff, _, rest = result.stdout.partition(b"QXDPDK would receive:\n")
    assert b"QXDPDK would receive:\n" + rest == summary_and_warning
    assert diff.startswith(f"--- {TODAY}\n+++ {TODAY}\n@@ -0,0 +1,27 @@\n".encode())
    assert b"+      <KernelNetworkMode>DPDK</KernelNetworkMode>\n" in diff.splitlines(keepends=True)
    assert not (sandbox.norq / "norqconfig.xml").exists()

    # Loading the package wrote no byte code beside its modules.
    assert list(sandbox.tools.rglob("__pycache__")) == []
    calls = [entry["call"] for entry in package_log(sandbox) if entry["event"] == "call"]
    assert calls == ["get_nic_list", "get_numa_entries"]
    assert package_calls(sandbox, "save_config") == []
    assert sandbox.calls_of("qxconfig_apply.py") == []

    # Without nics the application's hand-over would fail, and there is no
    # virtual interface for the PTP interface either.
    result = preview(sandbox, "\n".join(line for line in DPDK_RECORD.splitlines() if not line.startswith("nics")))
    assert result.stdout.endswith(
        warning("no NICs are selected ('nics' is missing): the hand-over to QXDPDK would fail")
        + warning("'veth0' in ptp_nic is not a network interface of this host"))
    assert b"QXDPDK would receive" not in result.stdout
    assert [entry["call"] for entry in package_log(sandbox) if entry["event"] == "call"] == calls
    assert sandbox.calls_of("qxconfig_apply.py") == []


def test_dpdk_mode_without_the_package_stops_as_the_application_would(sandbox):
    sandbox.cpus(sockets=1, cores=4, threads=2)
    sandbox.pci({"0000:5e:00.0": [], "0000:3b:00.0": [], "0000:99:00.0": []})
    shutil.copy(sb.FIXTURES / "norq" / "norqconfig_dpdk.xml", sandbox.norq)
    result = preview(sandbox, DPDK_RECORD, "--output", str(sandbox.root / "new.xml"))
    assert (result.stdout, result.stderr, result.returncode) == (
        b"QXDPDK is not installed correctly on your system\n", b"", 2)
    assert not (sandbox.root / "new.xml").exists()
    (sandbox.work / "applied.cfg").write_text(DPDK_RECORD)
    applied = sandbox.zelvo("-c", "applied.cfg")
    assert (applied.stdout, applied.returncode) == (result.stdout, 1)
    assert not (sandbox.norq / "norqconfig.xml").exists()
