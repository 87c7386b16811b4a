"""The simulated QXDPDK package (tests/fixtures/qxdpdk) in a sandbox.

install_simulated_package(sandbox, nics=[...], numa_nodes=2, reserve={...},
apply={"status": 1, "stderr": "..."}, ...) puts the package at its fixed
folder with its marker, writes the scenario (keys as qxsim_scenario.py lists
them) and puts qxconfig_apply.py first on PATH. Every import and call of the
package, and every run of qxconfig_apply.py, is logged; package_calls()
reads that log back.
"""

import json
import shutil

import sandbox as sb

SIMULATED_PACKAGE = sb.FIXTURES / "qxdpdk"

INTEL = {"Slot": "0000:3b:00.0", "Vendor_str": "Intel Corporation", "Device": "Ethernet Controller X710"}
MELLANOX_1 = {"Slot": "0000:5e:00.0", "Vendor_str": "Mellanox Technologies", "Device": "MT27800 ConnectX-5"}
MELLANOX_2 = {"Slot": "0000:af:00.0", "Vendor_str": "Mellanox Technologies", "Device": "MT28908 ConnectX-6"}


def install_simulated_package(sandbox, **scenario):
    tools = sandbox.install_package(SIMULATED_PACKAGE)
    scenario_file = tools / "scenario.json"
    scenario_file.write_text(json.dumps(dict(scenario, log=str(_log(sandbox)))))
    shutil.copy2(tools / "qxconfig_apply.py", sandbox.bin / "qxconfig_apply.py")
    # The copy on PATH no longer sits beside the scenario.
    sandbox.env["QXSIM_SCENARIO"] = str(scenario_file)
    return tools


def package_log(sandbox):
    log = _log(sandbox)
    if not log.exists():
        return []
    return [json.loads(line) for line in log.read_text().splitlines()]


def package_calls(sandbox, name):
    """The logged calls of `name` (reserve_nic, save_config, qxconfig_apply...)."""
    return [entry for entry in package_log(sandbox) if entry.get("event") == "call" and entry.get("call") == name]


def _log(sandbox):
    return sandbox.calls / "qxdpdk.jsonl"
