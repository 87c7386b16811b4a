"""`zelvo_configure -c FILE` in DPDK mode: the service configuration, the
hand-over to the simulated package and the Mellanox NIC synchronisation."""

import json
import os
import shutil
import stat
from pathlib import Path

import pytest

import sandbox as sb
from qxdpdk_scenario import INTEL, MELLANOX_1, MELLANOX_2, install_simulated_package, package_calls, package_log

REBOOT_NOTICE = b"\x1b[33mYou need to reboot the system to apply the new configuration\x1b[0m\n"
SUCCESS = b"ZELVO configured successfully\n"
NOT_INSTALLED = b"QXDPDK is not installed correctly on your system\n"

ONE_MELLANOX_ONE_INTEL = """\
[zelvo_config]
dpdk_mode = True
nics = ['0000:5e:00.0', '0000:3b:00.0']
conductor_cores = [6, 2]
virtual_interface_polling_core = [5]
main_core = [1]
forbidden_cores = [0]
network_buffer_queue_depth_rx = 4096
max_rx_queues = 2
ptp_domain = 127
main_nic = 0000:5e:00.0
ptp_nic = ens1f0
timestamp_mode = hardware
use_ptp = True
"""

# Every row rewritten moves to the end of its parent; the rebuilt Ptp follows
# the template's Logger; the emptied Network/DPDK keeps only MaxRxQueues.
ONE_MELLANOX_ONE_INTEL_XML = (
    '<?xml version="1.0" ?>\n'
    "<Norq>\n"
    "   <Core>\n"
    "      <DPDK>\n"
    "         <!-- Cores that run Conductors -->\n"
    "         <ConductorCore>6</ConductorCore>\n"
    "         <ConductorCore>2</ConductorCore>\n"
    "         <VirtualInterfacePollingCore>5</VirtualInterfacePollingCore>\n"
    "         <MainCore>1</MainCore>\n"
    "      </DPDK>\n"
    "      <KernelNetworkMode>DPDK</KernelNetworkMode>\n"
    "      <NetworkBufferQueueDepthRX>4096</NetworkBufferQueueDepthRX>\n"
    "   </Core>\n"
    "   <CPU>\n"
    "      <ForbiddenCore>0</ForbiddenCore>\n"
    "   </CPU>\n"
    "   <Network>\n"
    "      <DPDK>\n"
    "         <MaxRxQueues>2</MaxRxQueues>\n"
    "      </DPDK>\n"
    "   </Network>\n"
    "   <Logger>\n"
    "      <Debug>StdOutputLog,SysLog</Debug>\n"
    "   </Logger>\n"
    "   <Ptp>\n"
    "      <LockPtpConfiguration>false</LockPtpConfiguration>\n"
    "      <DomainNumber>127</DomainNumber>\n"
    "      <InterfaceName>ens1f0</InterfaceName>\n"
    "      <TimeStamping>hardware</TimeStamping>\n"
    "   </Ptp>\n"
    "</Norq>"
)


def plan(numa_nodes):
    return "[" + ", ".join(["{'1G_pages': 0, '2M_pages': 0}"] * numa_nodes) + "]"


def service_folder(sandbox):
    for name in ("norqconfig_dpdk.xml", "config_nic_sync.py"):
        shutil.copy(sb.FIXTURES / "norq" / name, sandbox.norq / name)


def private_temp_folder(sandbox):
    """The run's temporary folder (the sandbox's own), empty before it."""
    assert list(sandbox.tmp.iterdir()) == []
    return sandbox.tmp


def prepare(sandbox, text, **scenario):
    service_folder(sandbox)
    scenario.setdefault("nics", [INTEL, MELLANOX_1, MELLANOX_2])
    install_simulated_package(sandbox, **scenario)
    (sandbox.work / "zelvo_config.cfg").write_text(text)


def run_file(sandbox, text, **scenario):
    prepare(sandbox, text, **scenario)
    return sandbox.zelvo("-c", "zelvo_config.cfg")


def nic_sync_calls(sandbox):
    log = sandbox.norq / "config_nic_sync.calls"
    return [json.loads(line) for line in log.read_text().splitlines()] if log.exists() else []


def test_settings_go_to_the_package_and_its_apply_tool(sandbox):
    temp = private_temp_folder(sandbox)
    result = run_file(sandbox, ONE_MELLANOX_ONE_INTEL, numa_nodes=2)
    assert (result.stdout, result.stderr, result.returncode) == (REBOOT_NOTICE + SUCCESS, b"", 0)
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == ONE_MELLANOX_ONE_INTEL_XML.encode()

    calls = [entry["call"] for entry in package_log(sandbox) if entry["event"] == "call"]
    assert calls == ["get_nic_list", "get_numa_entries", "save_config", "qxconfig_apply"]
    # One new file, private, handed empty to save_config and then to the tool.
    [settings_file] = [str(path) for path in temp.iterdir()]
    [save] = package_calls(sandbox, "save_config")
    assert save["repr"] == (
        f"[(['0000:3b:00.0'], ['0000:5e:00.0'], ('1G', {plan(2)}), [6, 2, 5, 1]), {settings_file!r}]")
    assert (save["file_was_empty"], save["file_mode"]) == (True, "0o600")
    assert stat.S_IMODE(os.stat(settings_file).st_mode) == 0o600
    [apply] = package_calls(sandbox, "qxconfig_apply")
    assert apply["args"] == ["-s", settings_file]
    assert apply["settings"] == Path(settings_file).read_text()
    # One Mellanox NIC alone needs no synchronisation.
    assert nic_sync_calls(sandbox) == []


@pytest.mark.parametrize("main_nic, others", [
    (MELLANOX_1["Slot"], [MELLANOX_2["Slot"]]),
    (MELLANOX_2["Slot"], [MELLANOX_1["Slot"]]),
], ids=["main first", "main second"])
def test_two_mellanox_nics_with_ptp_are_synchronised(sandbox, main_nic, others):
    text = (
        "[zelvo_config]\ndpdk_mode = True\n"
        f"nics = ['{MELLANOX_2['Slot']}', '{INTEL['Slot']}', '{MELLANOX_1['Slot']}']\n"
        "main_core = [1]\nconductor_cores = [2, 3]\n"
        f"ptp_domain = 24\nmain_nic = {main_nic}\nptp_nic = ens1f0\ntimestamp_mode = hardware\nuse_ptp = True\n")
    temp = private_temp_folder(sandbox)
    result = run_file(sandbox, text)
    # The script's own output is discarded.
    assert (result.stdout, result.stderr, result.returncode) == (REBOOT_NOTICE + SUCCESS, b"", 0)
    assert nic_sync_calls(sandbox) == [["24", main_nic] + others]
    [settings_file] = [str(path) for path in temp.iterdir()]
    [save] = package_calls(sandbox, "save_config")
    assert save["repr"] == (
        f"[(['{INTEL['Slot']}'], ['{MELLANOX_1['Slot']}', '{MELLANOX_2['Slot']}'], ('1G', {plan(1)}), [2, 3, 1]), "
        f"{settings_file!r}]")


def test_failing_apply_tool_is_reported_after_the_file_is_written(sandbox):
    result = run_file(sandbox, ONE_MELLANOX_ONE_INTEL, numa_nodes=2,
                      apply={"status": 1, "stderr": "qxconfig_apply: no hugepages\n"})
    assert result.returncode == 1
    assert result.stdout == (
        b"\x1b[31mERROR : Failed to apply the QXDPDK configuration - qxconfig_apply.py exited with status 1\x1b[0m\n"
        + REBOOT_NOTICE
        + b"\x1b[31mERROR : Error during ZELVO configuration\x1b[0m\n")
    # The tool's error output reaches the operator.
    assert result.stderr == b"qxconfig_apply: no hugepages\n"
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == ONE_MELLANOX_ONE_INTEL_XML.encode()
    assert len(package_calls(sandbox, "qxconfig_apply")) == 1


def test_failing_save_config_stops_the_hand_over_before_the_apply_tool(sandbox):
    result = run_file(sandbox, ONE_MELLANOX_ONE_INTEL,
                      **{"raise": {"save_config": ["OSError", "disk full"]}})
    assert (result.stdout, result.stderr, result.returncode) == (
        b"\x1b[31mERROR : QXDPDK call save_config failed: OSError: disk full\x1b[0m\n"
        b"\x1b[31mERROR : Failed to apply the QXDPDK configuration - the package's save_config call failed\x1b[0m\n"
        b"\x1b[31mERROR : Error during ZELVO configuration\x1b[0m\n", b"", 1)
    assert len(package_calls(sandbox, "save_config")) == 1
    assert package_calls(sandbox, "qxconfig_apply") == []
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == ONE_MELLANOX_ONE_INTEL_XML.encode()


def test_without_python3_on_path_the_package_is_not_installed_correctly(sandbox):
    prepare(sandbox, ONE_MELLANOX_ONE_INTEL)
    # Only the stub folder, which holds qxconfig_apply.py and no interpreter.
    sandbox.path = str(sandbox.bin)
    result = sandbox.zelvo("-c", "zelvo_config.cfg")
    assert (result.stdout, result.stderr, result.returncode) == (NOT_INSTALLED, b"", 1)
    assert not (sandbox.norq / "norqconfig.xml").exists()


@pytest.mark.parametrize("scenario, removed", [
    ({"missing_dependency": {"qxconfig_setup": "qxhugepages"}}, None),
    ({}, "qxutils.py"),
], ids=["a module's dependency is missing", "qxutils is missing"])
def test_a_missing_module_means_not_installed_correctly(sandbox, scenario, removed):
    prepare(sandbox, ONE_MELLANOX_ONE_INTEL, **scenario)
    if removed:
        (sandbox.tools / removed).unlink()
    result = sandbox.zelvo("-c", "zelvo_config.cfg")
    assert (result.stdout, result.stderr, result.returncode) == (NOT_INSTALLED, b"", 1)
    assert not (sandbox.norq / "norqconfig.xml").exists()
    assert package_calls(sandbox, "save_config") == []


def test_hand_written_text_and_tuple_are_applied_like_lists(sandbox):
    text = (
        "[zelvo_config]\ndpdk_mode = True\n"
        "nics = 0000:3b:00.0,0000:af:00.0\n"
        "conductor_cores = 2, 3\n"
        "virtual_interface_polling_core = [1]\n"
        "use_ptp = False\n")
    temp = private_temp_folder(sandbox)
    result = run_file(sandbox, text)
    assert (result.stdout, result.stderr, result.returncode) == (REBOOT_NOTICE + SUCCESS, b"", 0)
    [save] = package_calls(sandbox, "save_config")
    [settings_file] = [str(path) for path in temp.iterdir()]
    assert save["repr"] == f"[(['0000:3b:00.0'], ['0000:af:00.0'], ('1G', {plan(1)}), [2, 3, 1]), {settings_file!r}]"
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == (
        '<?xml version="1.0" ?>\n'
        "<Norq>\n"
        "   <Core>\n"
        "      <DPDK>\n"
        "         <!-- Cores that run Conductors -->\n"
        "         <ConductorCore>2</ConductorCore>\n"
        "         <ConductorCore>3</ConductorCore>\n"
        "         <VirtualInterfacePollingCore>1</VirtualInterfacePollingCore>\n"
        "      </DPDK>\n"
        "      <KernelNetworkMode>DPDK</KernelNetworkMode>\n"
        "   </Core>\n"
        "   <CPU/>\n"
        "   <Network>\n"
        "      <DPDK>\n"
        "         </DPDK>\n"
        "   </Network>\n"
        "   <Logger>\n"
        "      <Debug>StdOutputLog,SysLog</Debug>\n"
        "   </Logger>\n"
        "</Norq>").encode()
