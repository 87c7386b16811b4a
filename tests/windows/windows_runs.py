"""The whole wizard on Windows, in DPDK and in Socket mode: the answers, what
the program prints, what the stand-ins answer, and the files it writes, byte
for byte."""
import pytest

from windows_host import SAVED_HEADER, Dialogue, core_map_lines, host_adapters, logical_cpu_count, windows_path

SERVICE = "NOSTREL Norq"
NOT_CONFIGURED = "QXDPDK is not correctly configured on your system"
# What a failing check tool says, in UTF-8 beyond every code page.
CHECK_SAYS = "Hugepages: none reserved – run «qxsetup» first (ヒュージページ)"
NIC_PROMPT = "Select NICs to reserve for DPDK: "
SETUP_TOOL_SAYS = "2 NICs reserved for DPDK\r\n"

# The setup tool's settings: no section header, CRLF, a comment, and values
# that the literal notation reads (a quoted text, a hexadecimal number).
SETUP_TOOL_OUTPUT = (
    "# Written by qxconfig_setup\r\n"
    "reserved_nics = 0000:3b:00.0,0000:3b:00.1\r\n"
    "memory_channels = 0x4\r\n"
    "driver = 'netuio'\r\n"
    "hugepages = [2, 2]\r\n"
)
# The same settings in their text form.
QXDPDK_KEYS = (
    "reserved_nics = 0000:3b:00.0,0000:3b:00.1\r\n"
    "memory_channels = 4\r\n"
    "driver = netuio\r\n"
    "hugepages = [2, 2]\r\n"
)
QXCONFIG_CONF = (
    SAVED_HEADER
    + QXDPDK_KEYS
    + "\r\n"
)
DPDK_SAVED = (
    QXCONFIG_CONF[: QXCONFIG_CONF.index(QXDPDK_KEYS)]
    + "[qxdpdk_config]\r\n"
    + QXDPDK_KEYS
    + "\r\n"
    "[zelvo_config]\r\n"
    "dpdk_mode = True\r\n"
    "virtual_interface_polling_core = [1]\r\n"
    "conductor_cores = [2, 3]\r\n"
    "forbidden_cores = [0]\r\n"
    "ptp_domain = 127\r\n"
    "ptp_nic = veth1\r\n"
    "timestamp_mode = software\r\n"
    "use_ptp = True\r\n"
    "\r\n"
)
# From norqconfig_dpdk.xml of the service fixtures: the rewritten elements
# move to the end of their parents, the emptied Network/DPDK keeps the
# template's indentation before its closing tag, Ptp is rebuilt last.
DPDK_NORQCONFIG = "\r\n".join([
    '<?xml version="1.0" ?>',
    "<Norq>",
    "   <Core>",
    "      <DPDK>",
    "         <!-- Cores that run Conductors -->",
    "         <ConductorCore>2</ConductorCore>",
    "         <ConductorCore>3</ConductorCore>",
    "         <VirtualInterfacePollingCore>1</VirtualInterfacePollingCore>",
    "      </DPDK>",
    "      <KernelNetworkMode>DPDK</KernelNetworkMode>",
    "   </Core>",
    "   <CPU>",
    "      <ForbiddenCore>0</ForbiddenCore>",
    "   </CPU>",
    "   <Network>",
    "      <DPDK>",
    "         </DPDK>",
    "   </Network>",
    "   <Logger>",
    "      <Debug>StdOutputLog,DebugApiLog</Debug>",
    "   </Logger>",
    "   <Ptp>",
    "      <LockPtpConfiguration>false</LockPtpConfiguration>",
    "      <DomainNumber>127</DomainNumber>",
    "      <InterfaceName>veth1</InterfaceName>",
    "      <TimeStamping>software</TimeStamping>",
    "   </Ptp>",
    "</Norq>",
])


def socket_saved(nic):
    return (QXCONFIG_CONF[: QXCONFIG_CONF.index(QXDPDK_KEYS)]
            + "[zelvo_config]\r\n"
            "dpdk_mode = False\r\n"
            "ptp_domain = 0\r\n"
            f"ptp_nic = {nic}\r\n"
            "timestamp_mode = software\r\n"
            "use_ptp = True\r\n"
            "\r\n")


def socket_norqconfig(nic):
    """From norqconfig_socket.xml: the queue depths are cleared, Debug moves
    behind Level, the template's Ptp (attribute and comment included) gives
    way to a new one at the end."""
    return "\r\n".join([
        '<?xml version="1.0" ?>',
        "<Norq>",
        "   <Core>",
        "      <KernelNetworkMode>Socket</KernelNetworkMode>",
        "   </Core>",
        "   <CPU>",
        "      <!-- Logical CPUs the service must leave alone -->",
        "   </CPU>",
        "   <Network>",
        "      <ListenAddress>0.0.0.0</ListenAddress>",
        "   </Network>",
        "   <Logger>",
        "      <Level>Info</Level>",
        "      <Debug>StdOutputLog,DebugApiLog</Debug>",
        "   </Logger>",
        "   <Ptp>",
        "      <LockPtpConfiguration>false</LockPtpConfiguration>",
        "      <DomainNumber>0</DomainNumber>",
        f"      <InterfaceName>{nic}</InterfaceName>",
        "      <TimeStamping>software</TimeStamping>",
        "   </Ptp>",
        "</Norq>",
    ])


def stopped_query(state):
    return f"SERVICE_NAME: {SERVICE}\r\n        TYPE               : 10  WIN32_OWN_PROCESS\r\n" \
           f"        STATE              : {state}\r\n"


def needs_four_cpus():
    if logical_cpu_count() < 4:
        pytest.skip("the answers need at least 4 logical CPUs, and wine shows this host's")


def wizard_head(dialogue, dpdk_answer):
    """Up to the answer to the DPDK question."""
    dialogue.line("Loading WMI")
    dialogue.title("ZELVO Configuration Wizard", "#")
    dialogue.title("ZELVO mode configuration")
    dialogue.question("Do you want to use DPDK with NORQ ? [y/N] ", dpdk_answer)


def _core_row(dialogue, name, description, reserved, answer, single, selected):
    last = logical_cpu_count() - 1
    dialogue.title(name, "-")
    dialogue.line(description)
    dialogue.lines(core_map_lines(reserved))
    if single:
        dialogue.prompt(f"Please enter a logical core ID (from 1 to {last}) : ", answer)
    else:
        dialogue.line(f"Please enter logical cores ID(s) (from 1 to {last})")
        dialogue.prompt("You can select multiple logical cores in a comma-separated list of ids or ranges: ", answer)
    count = len(selected)
    plural = "s" if count > 1 else ""
    dialogue.line(f"You have selected {count} logical core{plural}: [{', '.join(map(str, selected))}]")


def _nic_list(dialogue, names, answer):
    dialogue.title("PTP NIC selection", "-")
    dialogue.line("Index Available Networks  ")
    dialogue.line("=" * 25)
    for index, name in enumerate(names):
        dialogue.line(f"{index:<5} {name:<20}")
    dialogue.prompt(f"Please enter NIC ID (from 0 to {len(names) - 1}) of device you are receiving PTP on : ", answer)


def dpdk_core_rows(dialogue):
    """The DPDK mode's core questions: 1, then 2 and 3, then 0 forbidden."""
    dialogue.title("ZELVO parameters configuration")
    _core_row(dialogue, "Virtual Interface Polling Core",
              "CPU core that will be reserved and used by NORQ to communicate with the Virtual Interface."
              " This core cannot be core 0.", (), "1", True, [1])
    _core_row(dialogue, "Conductor Cores",
              "CPU Core(s) that will be able to run Conductors (see documentation about Conductor).",
              (1,), "2,3", False, [2, 3])
    _core_row(dialogue, "Forbidden Cores", "CPU core(s) that will be ignored by NORQ. This is optional.",
              (1, 2, 3), "0", False, [0])


def prepare_dpdk(host):
    """The stand-ins of a whole DPDK run: the check passes, the setup tool
    asks for the NICs and writes its settings, the service reports one
    STOP_PENDING before STOPPED."""
    host.answer("qxconfig_setup", ask=NIC_PROMPT, stdout=SETUP_TOOL_SAYS, output_file=SETUP_TOOL_OUTPUT)
    host.answer("sc", call=2, stdout=stopped_query("3  STOP_PENDING"))
    host.answer("sc", stdout=stopped_query("1  STOPPED"))


def dpdk_dialogue(host, file_name=""):
    """The whole DPDK run: cores 1, then 2 and 3, then 0 forbidden; NICs 0,1
    for the setup tool; PTP on domain 127 over veth1; saved under
    `file_name` (relative: in the service folder), applied, service restarted."""
    dialogue = Dialogue()
    wizard_head(dialogue, "y")
    dpdk_core_rows(dialogue)
    dialogue.prompt(NIC_PROMPT, "0,1")
    dialogue.parts.append(("out", SETUP_TOOL_SAYS))
    dialogue.title("PTP configuration", "-")
    dialogue.question("Do you want to use PTP with NORQ ? [Y/n] ", "y")
    dialogue.prompt("Please enter the PTP domain of your PTP grand master (0-127) ? ", "127")
    names = host_adapters() + ["veth0", "veth1"]
    _nic_list(dialogue, names, str(len(names) - 1))
    dialogue.question("Do you want to save the configuration ? [Y/n] ", "y")
    dialogue.prompt("Enter filename to save configuration [zelvo_config.cfg]: ", file_name)
    dialogue.line(f"Config saved to {host.norq_name}\\{file_name or 'zelvo_config.cfg'}")
    dialogue.question("Do you want to apply the configuration ? [Y/n] ", "y")
    dialogue.line(f"Config saved to {host.norq_name}\\qxconfig.conf")
    dialogue.line("ZELVO configured successfully")
    dialogue.line("DPDK mode: True")
    dialogue.question("Do you want to restart norq service to apply configuration ? [Y/n] ", "y")
    dialogue.line(f"Waiting for the {SERVICE} service to be stopped...")
    dialogue.line(f"The {SERVICE} service has been stopped.")
    return dialogue


def socket_dialogue(host):
    """The whole Socket run: no forbidden core, PTP on domain 0 over the
    first adapter, saved as socket.cfg in the working folder, applied,
    service restarted (already stopped at the first poll)."""
    dialogue = Dialogue()
    wizard_head(dialogue, "n")
    dialogue.title("ZELVO parameters configuration")
    _core_row(dialogue, "Forbidden Cores", "CPU core(s) that will be ignored by NORQ. This is optional.",
              (), "", False, [])
    dialogue.title("PTP configuration", "-")
    dialogue.question("Do you want to use PTP with NORQ ? [Y/n] ", "")
    dialogue.prompt("Please enter the PTP domain of your PTP grand master (0-127) ? ", "0")
    _nic_list(dialogue, host_adapters(), "0")
    dialogue.question("Do you want to save the configuration ? [Y/n] ", "yes")
    dialogue.prompt("Enter filename to save configuration [zelvo_config.cfg]: ", "socket.cfg")
    dialogue.line(f"Config saved to {windows_path(host.work)}\\socket.cfg")
    dialogue.question("Do you want to apply the configuration ? [Y/n] ", "y")
    dialogue.line("ZELVO configured successfully")
    dialogue.line("DPDK mode: False")
    dialogue.question("Do you want to restart norq service to apply configuration ? [Y/n] ", "Y")
    dialogue.line(f"The {SERVICE} service has been stopped.")
    return dialogue
