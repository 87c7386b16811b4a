"""The sandbox itself: the program's fixed paths are fixtures inside it, and
nothing of it is visible on the host afterwards."""

import os
import subprocess

import sandbox as sb


def test_fixed_paths_hold_the_fixtures_inside_and_nothing_outside(sandbox):
    sandbox.add_template("norqconfig_socket.xml", "<Norq/>\n")
    sandbox.install_package()
    (sandbox.tools / "qxtools.py").write_text("# simulated\n")
    sandbox.cpus(sockets=2, cores=2, threads=2, kernel_max=63)
    sandbox.pci({"0000:3b:00.0": ["ens1f0"]})
    sandbox.interfaces = ["eth0", "veth3"]
    probe = (
        f"cat {sb.NORQ_DIR}/norqconfig_socket.xml; ls {sb.TOOLS_DIR}; test -e {sb.MARKER} && echo marker; "
        "cat /sys/devices/system/cpu/kernel_max; cat /sys/devices/system/cpu/cpu7/topology/physical_package_id; "
        "ls /sys/bus/pci/devices/0000:3b:00.0/net; ls /sys/class/net; echo > /usr/share/nostrel/norq/written"
    )
    result = sandbox.run(["/bin/sh", "-c", probe])
    assert result.returncode == 0, result.stderr
    lines = result.stdout.decode().splitlines()
    assert lines[:6] == ["<Norq/>", "qxtools.py", "marker", "63", "1", "ens1f0"]
    assert sorted(lines[6:]) == ["eth0", "lo", "veth3"]
    # What the run wrote to the service folder is the test's to read.
    assert (sandbox.norq / "written").exists()
    # The host has none of it.
    assert not os.path.exists("/usr/share/nostrel")
    assert not os.path.exists(sb.MARKER)
    host_links = subprocess.run(["ip", "-o", "link"], capture_output=True, text=True).stdout
    assert "veth3" not in host_links


def test_interfaces_come_in_the_requested_order(sandbox):
    sandbox.interfaces = ["veth3", "eth0", "br-veth0", "ens1f0"]
    result = sandbox.run(["/bin/sh", "-c", "ip -o link show | cut -d: -f2"])
    names = [line.strip().split("@")[0] for line in result.stdout.decode().splitlines()]
    assert names == ["lo", "veth3", "eth0", "br-veth0", "ens1f0"]


def test_stubs_record_their_arguments_and_answer(sandbox):
    sandbox.stub("ethtool", default={"stdout": "none\n"}, by_arg={"eth0": {"stdout": "clock\n", "status": 3}})
    result = sandbox.run(["/bin/sh", "-c", "ethtool -T eth0; echo $?; ethtool -T eth1"])
    assert result.stdout == b"clock\n3\nnone\n"
    assert sandbox.calls_of("ethtool") == [["-T", "eth0"], ["-T", "eth1"]]
