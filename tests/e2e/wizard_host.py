"""A sandboxed host for wizard runs: a service folder with the sample
templates, a CPU tree, interfaces, stubs for ethtool, reboot and systemctl, and
optionally the simulated package. Also drives the wizard through a terminal."""

import re

import pexpect

import sandbox as sb
from qxdpdk_scenario import install_simulated_package

RESERVE_PROMPT = "Select NICs to reserve for DPDK (comma-separated indices, empty for none): "

ETHTOOL_HARDWARE = (
    "Time stamping parameters for {name}:\nCapabilities:\n\thardware-transmit\n\tsoftware-transmit\n"
    "\thardware-receive\n\tsoftware-receive\n\tsoftware-system-clock\n\thardware-raw-clock\n"
    "PTP Hardware Clock: 0\nHardware Transmit Timestamp Modes:\n\toff\n\ton\n"
    "Hardware Receive Filter Modes:\n\tnone\n\tall\n"
)

# The prompts the wizard and its package stop at, in the order they come.
DPDK_QUESTION = "Do you want to use DPDK with NORQ ? [y/N] \r\n"
ONE_CORE = re.escape("Please enter a logical core ID (from ") + r"\d+ to \d+\) : "
CORES = re.escape("You can select multiple logical cores in a comma-separated list of ids or ranges: ")
PTP_QUESTION = "Do you want to use PTP with NORQ ? [Y/n] \r\n"
DOMAIN = re.escape("Please enter the PTP domain of your PTP grand master (0-127) ? ")
NIC_INDEX = re.escape("of device you are receiving PTP on : ")
SAVE_QUESTION = "Do you want to save the configuration ? [Y/n] \r\n"
FILE_NAME = re.escape("Enter filename to save configuration [zelvo_config.cfg]: ")
APPLY_QUESTION = "Do you want to apply the configuration ? [Y/n] \r\n"
REBOOT_QUESTION = "Do you want to reboot the system to apply configuration ? [Y/n] \r\n"
RESTART_QUESTION = "Do you want to restart norq service to apply configuration ? [Y/n] \r\n"


def prepare(sandbox, nics=None, interfaces=("eth0",), with_package=True, **scenario):
    for name in ("norqconfig_socket.xml", "norqconfig_dpdk.xml", "config_nic_sync.py"):
        (sandbox.norq / name).write_bytes((sb.FIXTURES / "norq" / name).read_bytes())
    sandbox.cpus(sockets=1, cores=4, threads=2)
    sandbox.interfaces = list(interfaces)
    sandbox.stub("ethtool", default={"stdout": ETHTOOL_HARDWARE.format(name="eth0")})
    sandbox.stub("reboot")
    sandbox.stub("systemctl")
    if with_package:
        scenario.setdefault("reserve", {"prompt": RESERVE_PROMPT})
        install_simulated_package(sandbox, nics=nics or [], **scenario)
    return sandbox


def expect_prompt(child, prompt):
    """Waits for a prompt: a regular expression when it holds an escape, else literal text."""
    if "\\" in prompt:
        child.expect(prompt)
    else:
        child.expect_exact(prompt)


def drive(child, steps):
    """Answers each (prompt, answer) in turn."""
    for prompt, answer in steps:
        expect_prompt(child, prompt)
        child.sendline(answer)


def transcript(child, sandbox):
    """What the operator saw, with line ends as in a file and the run's own
    folder written as {work}."""
    text = child.logfile_read.getvalue().decode()
    return text.replace("\r\n", "\n").replace(str(sandbox.work), "{work}")
