"""zelvo_preview.exe under wine: the diff, the qxconfig.conf lines of a DPDK
file and the host checks, with the service folder left as it was.

Run by scripts/test-windows, with the wine prefix started and
ZELVO_WINDOWS_BUILD_DIR naming the windows build folder.
"""
import re
import shutil
import subprocess

import pytest

from test_entry_windows import SOCKET_RECORD, TEMPLATES
from windows_host import BUILD_DIR, SAVED_HEADER, run, windows_path

PREVIEW = BUILD_DIR / "zelvo_preview.exe"

DPDK_RECORD = """\
[qxdpdk_config]
reserved_nics = Ethernet 1,Ethernet 2
huge_pages = 4

[zelvo_config]
dpdk_mode = True
virtual_interface_polling_core = [1]
conductor_cores = [2, 64]
use_ptp = False
"""

QXCONFIG_LINES = (
    "QXDPDK settings file {path} would hold:\r\n"
    + SAVED_HEADER
    + "reserved_nics = Ethernet 1,Ethernet 2\r\n"
    "huge_pages = 4\r\n"
    "\r\n"
)


def preview(*args):
    if not PREVIEW.exists():
        pytest.skip(f"{PREVIEW} is not built")
    return subprocess.run(["wine", str(PREVIEW), *args], capture_output=True, timeout=120, stdin=subprocess.DEVNULL)


def folder_state(folder):
    return {str(path.relative_to(folder)): (path.stat().st_mtime_ns, path.read_bytes())
            for path in sorted(folder.rglob("*")) if path.is_file()}


@pytest.fixture
def service(tmp_path, install_key):  # noqa: F811
    install = tmp_path / "Zelvo Suite"
    folder = install / "norq"
    folder.mkdir(parents=True)
    for name in ("norqconfig_socket.xml", "norqconfig_dpdk.xml"):
        shutil.copy(TEMPLATES / name, folder)
    install_key(windows_path(install))
    return folder


def test_a_dpdk_file_shows_the_diff_and_the_qxconfig_lines_and_writes_nothing(service, tmp_path):
    record = tmp_path / "dpdk.cfg"
    record.write_text(DPDK_RECORD)
    before = folder_state(service)

    result = preview(str(record))
    assert (result.returncode, result.stderr) == (1, b"")
    out = result.stdout.decode()
    diff, _, rest = out.partition("QXDPDK settings file")
    today = windows_path(service / "norqconfig.xml")
    assert diff.startswith(f"--- {today}\r\n+++ {today}\r\n@@ -0,0 +1,")
    assert "+      <KernelNetworkMode>DPDK</KernelNetworkMode>\r\n" in diff
    assert "+      <Debug>StdOutputLog,DebugApiLog</Debug>\r\n" in diff
    assert diff.endswith("+</NorqConfig>\r\n\\ No newline at end of file\r\n")
    assert "\r\r" not in out
    qxconfig_lines = QXCONFIG_LINES.format(path=windows_path(service / "qxconfig.conf"))
    summary = "QXDPDK settings file" + rest
    assert summary.startswith(qxconfig_lines)
    warning = summary[len(qxconfig_lines):]
    assert re.fullmatch(r"WARNING : core 64 in conductor_cores is not a logical CPU of this host \(0 to \d+\)\r\n",
                        warning)
    assert folder_state(service) == before, "the preview changed the service folder"

    assert preview("--strict", str(record)).returncode == 2
    assert folder_state(service) == before


def test_the_applied_file_changes_nothing_and_output_is_written(service, tmp_path):
    record = tmp_path / "zelvo_config.cfg"
    record.write_text(SOCKET_RECORD)
    applied = run("-c", str(record))
    assert applied.returncode == 0, applied.stdout
    before = folder_state(service)

    result = preview(str(record), "--output", str(tmp_path / "new.xml"))
    today = windows_path(service / "norqconfig.xml")
    assert (result.stdout, result.stderr, result.returncode) == (f"No change to {today}\r\n".encode(), b"", 0)
    assert (tmp_path / "new.xml").read_bytes() == (service / "norqconfig.xml").read_bytes()
    assert folder_state(service) == before


def test_without_the_install_key_it_is_trouble(tmp_path):
    record = tmp_path / "zelvo_config.cfg"
    record.write_text(SOCKET_RECORD)
    result = preview(str(record))
    assert (result.stdout, result.returncode) == (
        b"ERROR : Could not find the registry key SOFTWARE\\Nostrel\\ZelvoSuite\r\n", 2)


def default_route_interface():
    """The Linux interface of the default route, which wine shows as an adapter of that name."""
    shown = subprocess.run(["ip", "-o", "-4", "route", "show", "default"], capture_output=True, text=True).stdout.split()
    return shown[shown.index("dev") + 1] if "dev" in shown else None


def test_a_reserved_nic_that_holds_the_default_route_is_warned_about(service, tmp_path):
    adapter = default_route_interface()
    if adapter is None:
        pytest.skip("this host has no IPv4 default route for wine to show")
    record = tmp_path / "dpdk.cfg"
    record.write_text(DPDK_RECORD.replace("Ethernet 1,Ethernet 2", f"Ethernet 9,{adapter}")
                      .replace("[2, 64]", "[2]"))
    line = (f"WARNING : NIC {adapter} ({adapter}) holds the default route: "
            "after the reboot this host may be unreachable\r\n")
    result = preview(str(record))
    assert (result.returncode, result.stderr) == (1, b""), result.stdout
    assert result.stdout.decode().endswith("\r\n\r\n" + line), result.stdout
    assert preview("--strict", str(record)).returncode == 2
