"""`zelvo_preview` on a DPDK record whose NIC carries the host's own traffic,
on real interfaces, addresses and routes in the sandbox's network namespace:
the PCI tree links 0000:3b:00.0 to eth0 and 0000:3b:00.1 to eth1, both veth
interfaces that are up; eth1 always holds the default route and never goes
to DPDK, so only eth0's state decides."""

import shlex
import shutil
import subprocess

import pytest

import sandbox as sb
from qxdpdk_scenario import INTEL, install_simulated_package

RECORD = """\
[zelvo_config]
dpdk_mode = True
nics = ['0000:3b:00.0']
conductor_cores = [2]
virtual_interface_polling_core = [3]
main_core = [1]
use_ptp = False
"""

SUFFIX = ": after the reboot this host may be unreachable"
NIC = "NIC 0000:3b:00.0 (eth0) "


def warning(text):
    return b"\x1b[33mWARNING : " + text.encode() + b"\x1b[0m\n"


def kernel_has(kind, *link_args):
    """Whether this kernel makes links of `kind` (bond, vlan: modules a kernel may lack)."""
    made = subprocess.run(["unshare", "--net", "--fork", "sh", "-ec",
                           "ip link add lower0 type veth peer name lower1; "
                           + shlex.join(["ip", "link", "add", *link_args, "name", "probe0", "type", kind])],
                          capture_output=True)
    return made.returncode == 0


def ip(*args):
    return ["ip", *args]


def up(*names):
    return [ip("link", "set", name, "up") for name in names]


# Older kernels enslave only interfaces that are down.
BOND = [ip("link", "set", "eth0", "down"), ip("link", "set", "eth2", "down"), ip("link", "add", "bond0", "type", "bond"),
        ip("link", "set", "eth0", "master", "bond0"),
        ip("link", "set", "eth2", "master", "bond0")]

CASES = {
    "default route": ([ip("route", "add", "default", "dev", "eth0", "metric", "5")], {},
                      NIC + "holds the default route"),
    "IPv6 default route": ([ip("-6", "route", "add", "default", "dev", "eth0")], {},
                           NIC + "holds the IPv6 default route"),
    "plain address": ([ip("addr", "add", "10.1.2.3/24", "dev", "eth0")], {},
                      NIC + "holds an address with a route"),
    "link-local only": ([ip("addr", "add", "169.254.3.3/16", "dev", "eth0"),
                         ip("addr", "add", "fe80::5/64", "dev", "eth0", "nodad")], {}, None),
    "bridge port": ([ip("link", "add", "br0", "type", "bridge"), ip("link", "set", "eth0", "master", "br0"),
                     *up("br0"), ip("addr", "add", "10.1.2.3/24", "dev", "br0")], {},
                    NIC + "is under br0, which holds an address with a route"),
    "macvlan on the NIC": ([ip("link", "add", "link", "eth0", "name", "mv0", "type", "macvlan"), *up("mv0"),
                            ip("-6", "route", "add", "default", "dev", "mv0")], {},
                           NIC + "is under mv0, which holds the IPv6 default route"),
    "bond member": ([*BOND, *up("bond0"), ip("addr", "add", "10.1.2.3/24", "dev", "bond0")], {},
                    NIC + "is under bond0, which holds an address with a route"),
    "VLAN on the NIC": ([ip("link", "add", "link", "eth0", "name", "eth0.100", "type", "vlan", "id", "100"),
                         *up("eth0.100"), ip("route", "add", "default", "dev", "eth0.100", "metric", "5")], {},
                        NIC + "is under eth0.100, which holds the default route"),
    "SSH session address": ([ip("addr", "add", "10.1.2.3/24", "dev", "eth0", "noprefixroute")],
                            {"SSH_CONNECTION": "192.0.2.9 50022 10.1.2.3 22"}, NIC + "carries the current SSH session"),
    "none": ([], {"SSH_CONNECTION": "192.0.2.9 50022 192.0.2.7 22"}, None),
}

NEEDS = {"bond member": ("bond",), "VLAN on the NIC": ("vlan", "link", "lower0", "id", "5")}


@pytest.fixture
def host(sandbox):
    sandbox.cpus(sockets=1, cores=4, threads=2)
    sandbox.pci({"0000:3b:00.0": ["eth0"], "0000:3b:00.1": ["eth1"]})
    sandbox.interfaces = ["eth0", "eth1", "eth2"]
    sandbox.network = [*up("eth0", "eth1", "eth2"), *[ip("-n", "peers", "link", "set", f"peer{i}", "up")
                                                      for i in range(3)],
                       ip("addr", "add", "192.0.2.7/24", "dev", "eth1"),
                       ip("route", "add", "default", "via", "192.0.2.1", "dev", "eth1")]
    shutil.copy(sb.FIXTURES / "norq" / "norqconfig_dpdk.xml", sandbox.norq)
    install_simulated_package(sandbox, nics=[INTEL], numa_nodes=1)
    (sandbox.work / "record.cfg").write_text(RECORD)
    return sandbox


@pytest.mark.parametrize("case", CASES)
def test_a_nic_that_carries_the_hosts_traffic_is_one_warning(host, case):
    commands, env, message = CASES[case]
    if case in NEEDS and not kernel_has(*NEEDS[case]):
        pytest.skip(f"this kernel makes no {NEEDS[case][0]} interfaces")
    host.network += commands + (up("eth0") if case == "bond member" else [])
    host.env.update(env)
    result = host.preview("record.cfg")
    assert (result.stderr, result.returncode) == (b"", 1), result.stdout
    # After the diff: the hand-over, then the warnings, byte for byte.
    summary = (b"QXDPDK would receive:\n  Mellanox NICs: none\n  Other NICs: 0000:3b:00.0\n"
               b"  Isolated cores: [2, 3, 1]\n  NUMA nodes: 1\n")
    assert result.stdout[result.stdout.index(b"QXDPDK would receive:"):] == (
        summary + (warning(message + SUFFIX) if message else b""))


def test_strict_makes_the_warning_trouble_and_the_file_run_says_nothing(host):
    host.network += [ip("route", "add", "default", "dev", "eth0", "metric", "5")]
    line = warning(NIC + "holds the default route" + SUFFIX)
    result = host.preview("--strict", "record.cfg")
    assert (result.stderr, result.returncode) == (b"", 2)
    assert result.stdout.endswith(line)
    # In Socket mode the NIC stays with the kernel: nothing to warn about.
    (host.work / "socket.cfg").write_text(RECORD.replace("dpdk_mode = True", "dpdk_mode = False"))
    (host.norq / "norqconfig_socket.xml").write_bytes((sb.FIXTURES / "norq" / "norqconfig_socket.xml").read_bytes())
    result = host.preview("--strict", "socket.cfg")
    assert (b"WARNING" in result.stdout, result.returncode) == (False, 1)
    # The file run applies the DPDK record as ever, without a word about it.
    applied = host.zelvo("-c", "record.cfg")
    assert applied.returncode == 0, applied.stdout
    assert b"unreachable" not in applied.stdout
