"""A sandboxed host with a previous configuration in place, and the checks
that a failed run left it as it was.

The previous norqconfig.xml and the previous saved configuration are
distinctive bytes, compared byte for byte after the run; a private TMPDIR
shows what the run left in the host's temporary folder; a marker in the
environment finds any process of the run that outlived it.
"""

import os
import re
import shutil
import stat
from pathlib import Path

import sandbox as sb
from qxdpdk_scenario import INTEL, MELLANOX_1, MELLANOX_2, install_simulated_package

PREVIOUS_XML = b'<?xml version="1.0" ?>\n<Norq>\n   <Core>\n      <KernelNetworkMode>Previous</KernelNetworkMode>\n' \
               b'   </Core>\n</Norq>'
PREVIOUS_SAVED = b"# previous\n[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [7]\nuse_ptp = False\n\n"
SAVED_NAME = "zelvo_config.cfg"

# A hidden temporary file beside a target, as the atomic replacement makes it.
TEMP_NAME = re.compile(r"^\..+\.[A-Za-z0-9]{6}$")

# Socket mode, forbidden core 3, no PTP: a configuration every template takes.
SOCKET_CONFIG = "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [3]\nuse_ptp = False\n"


def service_folder(sandbox, *names):
    for name in names or ("norqconfig_socket.xml", "norqconfig_dpdk.xml", "config_nic_sync.py"):
        shutil.copy(sb.FIXTURES / "norq" / name, sandbox.norq / name)


def with_previous(sandbox):
    """The previous configuration of the host, and a private TMPDIR."""
    (sandbox.norq / "norqconfig.xml").write_bytes(PREVIOUS_XML)
    (sandbox.work / SAVED_NAME).write_bytes(PREVIOUS_SAVED)
    tmp = sandbox.root / "tmp"
    tmp.mkdir(mode=0o700, exist_ok=True)
    sandbox.env["TMPDIR"] = str(tmp)
    sandbox.env["ZELVO_FAULT_RUN"] = str(sandbox.root)
    return sandbox


def socket_host(sandbox):
    service_folder(sandbox)
    sandbox.cpus(sockets=1, cores=4, threads=2)
    sandbox.interfaces = ["eth0"]
    for name in ("ethtool", "reboot", "systemctl"):
        sandbox.stub(name)
    return with_previous(sandbox)


def dpdk_host(sandbox, **scenario):
    """The package with an Intel and two Mellanox NICs; the reservation asks."""
    service_folder(sandbox)
    install_simulated_package(sandbox, **dict({"nics": [INTEL, MELLANOX_1, MELLANOX_2]}, **scenario))
    sandbox.cpus(sockets=1, cores=4, threads=2)
    sandbox.pci({INTEL["Slot"]: ["ens1f0"], MELLANOX_1["Slot"]: ["ens2f0"], MELLANOX_2["Slot"]: ["ens3f0"]})
    sandbox.interfaces = ["ens1f0", "ens2f0", "ens3f0"]
    for name in ("ethtool", "reboot", "systemctl"):
        sandbox.stub(name)
    return with_previous(sandbox)


# A whole DPDK wizard run on dpdk_host: the question each answer line answers,
# as the error line names it when the input ends there.
DPDK_WIZARD = [
    ("y", 'The input ended before an answer to "Do you want to use DPDK with NORQ ? [y/N]" was given'),
    ("0,1,2", "QXDPDK call reserve_nic failed: EOFError: EOF when reading a line"),
    ("1", 'The input ended before an answer to "Please enter a logical core ID (from 0 to 7)" was given'),
    ("2", 'The input ended before an answer to "Please enter a logical core ID (from 0 to 7)" was given'),
    ("3,4", 'The input ended before an answer to '
            '"You can select multiple logical cores in a comma-separated list of ids or ranges" was given'),
    ("5", 'The input ended before an answer to '
          '"You can select multiple logical cores in a comma-separated list of ids or ranges" was given'),
    ("y", 'The input ended before an answer to "Do you want to use PTP with NORQ ? [Y/n]" was given'),
    ("127", 'The input ended before an answer to '
            '"Please enter the PTP domain of your PTP grand master (0-127) ?" was given'),
    ("0", 'The input ended before an answer to '
          '"Please enter NIC ID (from 0 to 1) of device you are receiving PTP on" was given'),
    ("", 'The input ended before an answer to "Do you want to save the configuration ? [Y/n]" was given'),
    ("", 'The input ended before an answer to "Enter filename to save configuration [zelvo_config.cfg]" was given'),
    ("y", 'The input ended before an answer to "Do you want to apply the configuration ? [Y/n]" was given'),
    ("y", 'The input ended before an answer to '
          '"Do you want to reboot the system to apply configuration ? [Y/n]" was given'),
]
SAVED_AFTER = 11    # answers after which the configuration is saved
APPLIED_AFTER = 12  # answers after which norqconfig.xml is written


def answers(count=len(DPDK_WIZARD)):
    return "".join(answer + "\n" for answer, _ in DPDK_WIZARD[:count]).encode()


# --- what the run left ------------------------------------------------------

def previous_intact(sandbox):
    return ((sandbox.norq / "norqconfig.xml").read_bytes() == PREVIOUS_XML
            and (sandbox.work / SAVED_NAME).read_bytes() == PREVIOUS_SAVED)


def stray_temp_files(*folders):
    return sorted(str(path) for folder in folders for path in Path(folder).iterdir() if TEMP_NAME.match(path.name))


def temp_files_open(pid, folder):
    """The files in `folder` that process `pid` holds open without a name
    (an O_TMPFILE file shows as "{folder}/#{inode} (deleted)") or under a
    hidden temporary name."""
    found = []
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return found
    for fd in fds:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        head, _, name = target.partition(" (deleted)")[0].rpartition("/")
        if head == folder and (name.startswith("#") or TEMP_NAME.match(name)):
            found.append(target)
    return found


def tmpdir_entries(sandbox):
    """{name: mode} of what is left in the run's TMPDIR."""
    return {path.name: stat.S_IMODE(path.lstat().st_mode) for path in (sandbox.root / "tmp").iterdir()}


def leftover_processes(sandbox):
    """Processes still running with this sandbox's marker in their environment."""
    marker = f"ZELVO_FAULT_RUN={sandbox.root}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            environment = Path(f"/proc/{entry}/environ").read_bytes().split(b"\0")
            command = Path(f"/proc/{entry}/cmdline").read_bytes().replace(b"\0", b" ")
        except OSError:
            continue
        if marker in environment:
            found.append((int(entry), command.decode(errors="replace")))
    return found


def error_lines(output):
    return [line for line in output.splitlines() if b"ERROR : " in line]


def descendants(pid):
    """Every process below `pid`, nearest first."""
    found, queue = [], [pid]
    while queue:
        current = queue.pop(0)
        try:
            children = Path(f"/proc/{current}/task/{current}/children").read_text().split()
        except OSError:
            children = []
        for child in map(int, children):
            found.append(child)
            queue.append(child)
    return found


def program_pid(root_pid, program=sb.BINARY):
    """The pid of `program` running below `root_pid`, or None."""
    for pid in descendants(root_pid):
        try:
            if os.readlink(f"/proc/{pid}/exe") == str(program):
                return pid
        except OSError:
            continue
    return None
