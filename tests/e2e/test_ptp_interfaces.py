"""The wizard's PTP interface choice on real interfaces of the sandbox, with
answers piped in: the list shown, the timestamping probe through ethtool, and
the Mellanox case, where the interface comes from the NIC's PCI address."""

import shutil

import pytest

import sandbox as sb
import wizard_host as wh
from qxdpdk_scenario import INTEL, MELLANOX_1, MELLANOX_2, install_simulated_package, package_calls

ETHTOOL = sb.FIXTURES / "ethtool"
# Created in this order; the kernel lists them after lo, and veth3 is left out.
INTERFACES = ["eth0", "veth3", "br-veth0", "ens1f0"]

SAVED_HEADER = wh.SAVED_HEADER


def title(text, underline):
    return f"\n\x1b[33m{text}\x1b[0m\n\x1b[34m{underline * len(text)}\x1b[0m\n"


def nics_list(names):
    rows = "".join(f"{index:<5} {name:<20}\n" for index, name in enumerate(names))
    return "Index Available Networks  \n=========================\n" + rows


def ptp_dialogue(sandbox, domain, nic_choice, probe_line, dpdk_mode):
    """Everything printed from the PTP title to the end of the run, when the
    configuration is saved to the default file and neither applied nor
    followed by a restart."""
    restart = "reboot the system" if dpdk_mode else "restart norq service"
    return (
        title("PTP configuration", "-")
        + "Do you want to use PTP with NORQ ? [Y/n] \n"
        + "Please enter the PTP domain of your PTP grand master (0-127) ? "
        + title("PTP NIC selection", "-")
        + nic_choice
        + probe_line
        + "Do you want to save the configuration ? [Y/n] \n"
        + f"Enter filename to save configuration [zelvo_config.cfg]: Config saved to {sandbox.work}/zelvo_config.cfg\n"
        + "Do you want to apply the configuration ? [Y/n] \n"
        + f"DPDK mode: {dpdk_mode}\n"
        + f"Do you want to {restart} to apply configuration ? [Y/n] \n"
    )


def answers(*lines):
    return "".join(line + "\n" for line in lines).encode()


# PTP yes, the domain, the pick, save to the default file, no apply, no restart.
def ptp_answers(domain, pick):
    return ("yes", str(domain), str(pick), "yes", "", "no", "no")


def prepare_host(sandbox):
    shutil.copy(sb.FIXTURES / "norq" / "norqconfig_dpdk.xml", sandbox.norq)
    sandbox.cpus(sockets=1, cores=2, threads=2)
    sandbox.interfaces = list(INTERFACES)
    sandbox.stub("reboot")
    sandbox.stub("systemctl")


def stub_ethtool(sandbox):
    sandbox.stub("ethtool", default={"stdout": (ETHTOOL / "new_software_only.txt").read_text()},
                 by_arg={"ens1f0": {"stdout": (ETHTOOL / "new_hardware.txt").read_text()}})


def ptp_output(result):
    out = result.stdout.decode()
    return out[out.index(title("PTP configuration", "-")):]


@pytest.mark.parametrize("pick, name, mode, probed", [
    (3, "ens1f0", "hardware", [["-T", "ens1f0"]]),
    (1, "eth0", "software", [["-T", "eth0"]]),
    (2, "br-veth0", "software", []),
    (4, "veth0", "software", []),
])
def test_dpdk_interface_list_and_timestamp_probe(sandbox, pick, name, mode, probed):
    prepare_host(sandbox)
    stub_ethtool(sandbox)
    # One non-Mellanox NIC in DPDK: one virtual interface, veth0, ends the list.
    install_simulated_package(sandbox, nics=[INTEL, MELLANOX_1], reserve={"slots": [INTEL["Slot"]]})
    # DPDK yes, polling core 1, conductor core 2, no forbidden core.
    result = sandbox.zelvo(input=answers("yes", "1", "2", "", *ptp_answers(42, pick)))
    assert (result.stderr, result.returncode) == (b"", 0)
    nic_choice = (nics_list(["lo", "eth0", "br-veth0", "ens1f0", "veth0"])
                  + "Please enter NIC ID (from 0 to 4) of device you are receiving PTP on : ")
    assert ptp_output(result) == ptp_dialogue(sandbox, 42, nic_choice, "", dpdk_mode=True)
    assert sandbox.calls_of("ethtool") == probed
    assert (sandbox.work / "zelvo_config.cfg").read_text() == SAVED_HEADER + (
        "dpdk_mode = True\n"
        "nics = ['0000:3b:00.0']\n"
        "virtual_interface_polling_core = [1]\n"
        "conductor_cores = [2]\n"
        "ptp_domain = 42\n"
        f"ptp_nic = {name}\n"
        f"timestamp_mode = {mode}\n"
        "use_ptp = True\n"
        "\n")
    assert sandbox.calls_of("reboot") == []


def test_without_ethtool_the_probe_says_why_and_answers_software(sandbox):
    prepare_host(sandbox)
    # Socket mode (no package); nothing but the reboot and systemctl stubs on PATH.
    sandbox.path = str(sandbox.bin)
    # Forbidden core 3, then PTP on ens1f0.
    result = sandbox.zelvo(input=answers("3", *ptp_answers(0, 3)))
    assert (result.stderr, result.returncode) == (b"", 0)
    nic_choice = (nics_list(["lo", "eth0", "br-veth0", "ens1f0"])
                  + "Please enter NIC ID (from 0 to 3) of device you are receiving PTP on : ")
    assert ptp_output(result) == ptp_dialogue(
        sandbox, 0, nic_choice, "Error: ethtool: command not found\n", dpdk_mode=False)
    assert (sandbox.work / "zelvo_config.cfg").read_text() == SAVED_HEADER + (
        "dpdk_mode = False\n"
        "forbidden_cores = [3]\n"
        "ptp_domain = 0\n"
        "ptp_nic = ens1f0\n"
        "timestamp_mode = software\n"
        "use_ptp = True\n"
        "\n")
    assert sandbox.calls_of("systemctl") == []


def test_mellanox_nic_gives_its_interface_and_hardware_without_a_probe(sandbox):
    prepare_host(sandbox)
    stub_ethtool(sandbox)
    # The offered list holds both Mellanox NICs, the reserved one second.
    sandbox.pci({MELLANOX_1["Slot"]: ["ens2f0"], MELLANOX_2["Slot"]: ["ens1f0"], INTEL["Slot"]: ["eth0"]})
    install_simulated_package(sandbox, nics=[INTEL, MELLANOX_1, MELLANOX_2], reserve={"slots": [MELLANOX_2["Slot"]]})
    # DPDK yes, main core 0 (allowed with Mellanox NICs), conductor cores 1-2, no forbidden core.
    result = sandbox.zelvo(input=answers("yes", "0", "1-2", "", *ptp_answers(127, 1)))
    assert (result.stderr, result.returncode) == (b"", 0)
    nic_choice = (
        "NIC where you receive PTP. This is mandatory for narrow linear traffic shaping profile with mellanox NICs.\n"
        "Index  Slot           Vendor_str             Device\n"
        "0      0000:5e:00.0   Mellanox Technologies  MT27800 ConnectX-5\n"
        "1      0000:af:00.0   Mellanox Technologies  MT28908 ConnectX-6\n"
        "Please enter NIC ID (from 0 to 1) of device you are receiving PTP on : ")
    assert ptp_output(result) == ptp_dialogue(sandbox, 127, nic_choice, "", dpdk_mode=True)
    [shown] = package_calls(sandbox, "disp_nic_list")
    assert shown["args"] == [[MELLANOX_1, MELLANOX_2]]
    assert sandbox.calls_of("ethtool") == []
    assert (sandbox.work / "zelvo_config.cfg").read_text() == SAVED_HEADER + (
        "dpdk_mode = True\n"
        "nics = ['0000:af:00.0']\n"
        "main_core = [0]\n"
        "conductor_cores = [1, 2]\n"
        "ptp_domain = 127\n"
        "main_nic = 0000:af:00.0\n"
        "ptp_nic = ens1f0\n"
        "timestamp_mode = hardware\n"
        "use_ptp = True\n"
        "\n")
