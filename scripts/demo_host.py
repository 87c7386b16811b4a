"""The demo's private host: see scripts/demo."""

import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

import sandbox as sb  # noqa: E402
from qxdpdk_scenario import INTEL, MELLANOX_1, install_simulated_package  # noqa: E402

ETHTOOL_HARDWARE = """Time stamping parameters for {name}:
Capabilities:
	hardware-transmit
	software-transmit
	hardware-receive
	software-receive
	software-system-clock
	hardware-raw-clock
PTP Hardware Clock: 0
"""


def main():
    with tempfile.TemporaryDirectory(prefix="zelvo-demo-") as folder:
        host = sb.Sandbox(Path(folder) / "host")
        for name in ("norqconfig_socket.xml", "norqconfig_dpdk.xml", "config_nic_sync.py"):
            (host.norq / name).write_bytes((sb.FIXTURES / "norq" / name).read_bytes())
        install_simulated_package(host, nics=[INTEL, MELLANOX_1], numa_nodes=1,
                                  reserve={"prompt": "Select NICs to reserve for DPDK "
                                                     "(comma-separated indices, empty for none): "})
        host.pci({MELLANOX_1["Slot"]: ["ens1f0np0"], INTEL["Slot"]: ["eth1"]})
        host.interfaces = ["eth0", "eth1", "ens1f0np0"]
        for name in ("reboot", "systemctl"):
            host.stub(name)  # records its arguments and does nothing else
        host.stub("ethtool", default={"stdout": "Capabilities:\n\tsoftware-transmit\n\tsoftware-receive\n"},
                  by_arg={"ens1f0np0": {"stdout": ETHTOOL_HARDWARE.format(name="ens1f0np0")},
                          "eth0": {"stdout": ETHTOOL_HARDWARE.format(name="eth0")}})
        print("zelvo_configure demo: a private host with a sample service folder, a simulated QXDPDK package")
        print("(NICs: an Intel one at 0000:3b:00.0, a Mellanox one at 0000:5e:00.0 with interface ens1f0np0),")
        print("this machine's real CPUs, and reboot/systemctl that only print. Nothing outside it changes.\n")
        env = {"PATH": sb.SYSTEM_PATH}
        inner = ["env", "-i"] + [f"{k}={v}" for k, v in host.environment().items()] + [str(sb.BINARY)]
        status = subprocess.run(host.command(inner), env=env).returncode
        print(f"\n--- zelvo_configure ended with status {status} ---")
        for name in ("reboot", "systemctl"):
            for arguments in host.calls_of(name):
                print(f"(the demo's stand-in for {name} was called: {name} {' '.join(arguments)})")
        for path in sorted(host.work.iterdir()) + [host.norq / "norqconfig.xml"]:
            if path.is_file():
                print(f"\n--- {path.name} ---")
                print(path.read_text(errors="replace"))
        return status


if __name__ == "__main__":
    sys.exit(main())
