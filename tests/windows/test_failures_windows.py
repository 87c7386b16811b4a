"""The failure paths of the Windows runs under wine: the install key, the
package's check and setup tools, the settings file and sc, each with
stand-ins that fail as the case says."""
import re

import pytest

from windows_host import MISSING_KEY_LINE, Dialogue, unix_path
from windows_runs import (CHECK_SAYS, DPDK_NORQCONFIG, DPDK_SAVED, NOT_CONFIGURED, dpdk_core_rows, needs_four_cpus,
                          stopped_query, wizard_head)

SETUP_FAILED = "ERROR : Could not generate DPDK config - "


def settings_file(host):
    """The settings file the setup tool was asked to write."""
    [call] = host.calls("qxconfig_setup")
    return call["args"][1]


def could_not_read(host):
    return f"{SETUP_FAILED}Could not read {settings_file(host)}"


# Interactive DPDK runs that end before the wizard is done, with status 1:
# (case, how the stand-ins behave, whether the core questions come first,
# the lines that end the output given the host after the run).
WIZARD_STOPS = [
    ("check tool fails",
     lambda host: host.answer("qxcheck_config", stdout=CHECK_SAYS, status=1),
     False, lambda host: [CHECK_SAYS, NOT_CONFIGURED]),
    ("check tool missing",
     lambda host: (host.norq / "qxcheck_config.exe").unlink(),
     False, lambda host: ["QXDPDK is not installed correctly on your system - "
                          f"{host.norq_name}\\qxcheck_config.exe: command not found"]),
    ("setup tool fails",
     lambda host: host.answer("qxconfig_setup", stdout="No NIC could be reserved\r\n", status=2),
     True, lambda host: ["No NIC could be reserved", f"{SETUP_FAILED}qxconfig_setup.exe ended with status 2"]),
    ("setup tool writes a malformed file",
     lambda host: host.answer("qxconfig_setup", output_file="reserved_nics = 0000:3b:00.0\r\ngarbage\r\n"),
     True, lambda host: [f"ERROR : Parsing config file '{settings_file(host)}': Source contains parsing errors: "
                         f"{settings_file(host)!r}", "\t[line  2]: 'garbage\\n'", could_not_read(host)]),
    ("setup tool writes no file",
     lambda host: None,
     True, lambda host: [f"ERROR : Config file '{settings_file(host)}' not found.", could_not_read(host)]),
]


@pytest.mark.parametrize("case, prepare, core_questions, last_lines", WIZARD_STOPS, ids=[r[0] for r in WIZARD_STOPS])
def test_a_failing_package_tool_ends_the_wizard_with_status_1(host, case, prepare, core_questions, last_lines):
    needs_four_cpus()
    prepare(host)
    dialogue = Dialogue()
    wizard_head(dialogue, "y")
    if core_questions:
        dpdk_core_rows(dialogue)

    # More answers than the run takes: it must stop by itself.
    result = host.run(stdin=dialogue.answers() + b"y\n127\n0\ny\n\ny\ny\n")

    expected = dialogue.stdout().decode() + "".join(line + "\r\n" for line in last_lines(host))
    assert result.stdout.decode() == expected
    assert result.returncode == 1
    assert sorted(p.name for p in host.norq.iterdir() if p.suffix != ".exe") == [
        "norqconfig_dpdk.xml", "norqconfig_socket.xml"]
    assert list(host.work.iterdir()) == [] and host.calls("sc") == []
    if host.calls("qxconfig_setup"):
        assert not unix_path(settings_file(host)).parent.exists(), "the temporary folder is removed"


def test_setup_tool_missing_from_the_service_folder_fails_through_the_shell(host):
    needs_four_cpus()
    (host.norq / "qxconfig_setup.exe").unlink()
    dialogue = Dialogue()
    wizard_head(dialogue, "y")
    dpdk_core_rows(dialogue)

    result = host.run(stdin=dialogue.answers() + b"y\n")

    assert result.returncode == 1
    # The status is the shell's own for a command it cannot find.
    tail = result.stdout.decode()[len(dialogue.stdout().decode()):]
    assert re.fullmatch(re.escape(SETUP_FAILED) + r"qxconfig_setup\.exe ended with status [1-9][0-9]*\r\n", tail)
    assert result.stdout.startswith(dialogue.stdout())


def test_without_the_install_key_the_dpdk_wizard_ends_naming_it(host_without_key):
    dialogue = Dialogue()
    wizard_head(dialogue, "y")
    result = host_without_key.run(stdin=dialogue.answers() + b"1\n")
    assert result.stdout == dialogue.stdout() + (MISSING_KEY_LINE + "\r\n").encode()
    assert result.returncode == 1
    assert host_without_key.calls("qxcheck_config") == []


OLD_SETTINGS = b"reserved_nics = old\r\n"


def make_read_only(path):
    path.write_bytes(OLD_SETTINGS)
    path.chmod(0o444)  # wine shows a file without write permission as read-only


# File runs of the DPDK record that fail: (case, how the host is changed (no
# value: no install key), the lines after "Loading WMI", norqconfig.xml and
# qxconfig.conf afterwards).
FILE_RUN_FAILURES = [
    ("no install key", None, lambda host: [MISSING_KEY_LINE], None, None),
    ("check tool fails", lambda host: host.answer("qxcheck_config", stdout=CHECK_SAYS, status=3),
     lambda host: [CHECK_SAYS, NOT_CONFIGURED], None, None),
    ("read-only qxconfig.conf", lambda host: make_read_only(host.norq / "qxconfig.conf"),
     lambda host: [f"ERROR : Permission denied to write to file '{host.norq_name}\\qxconfig.conf'.",
                   "ERROR : Failed to apply the QXDPDK configuration - the settings could not be written to "
                   f"'{host.norq_name}\\qxconfig.conf'",
                   "ERROR : Error during ZELVO configuration"],
     DPDK_NORQCONFIG.encode(), OLD_SETTINGS),
]


def content(path):
    return path.read_bytes() if path.exists() else None


@pytest.mark.parametrize("case, prepare, lines, norqconfig, qxconfig", FILE_RUN_FAILURES,
                         ids=[r[0] for r in FILE_RUN_FAILURES])
def test_a_failing_dpdk_file_run_ends_with_status_1(request, case, prepare, lines, norqconfig, qxconfig):
    host = request.getfixturevalue("host_without_key" if prepare is None else "host")
    if prepare:
        prepare(host)
    (host.work / "dpdk.cfg").write_bytes(DPDK_SAVED.encode())

    result = host.run("-c", "dpdk.cfg")

    assert result.stdout.decode() == "Loading WMI\r\n" + "".join(line + "\r\n" for line in lines(host))
    assert result.returncode == 1
    assert content(host.norq / "norqconfig.xml") == norqconfig
    assert content(host.norq / "qxconfig.conf") == qxconfig
    assert host.calls("qxconfig_setup") == [] and host.calls("sc") == []


def test_failing_sc_commands_change_nothing_and_only_the_query_errors_show(host):
    host.answer("sc", call=1, stdout="[SC] OpenService FAILED 1060\r\n", stderr="stop failed\r\n", status=1060)
    host.answer("sc", call=2, stdout=stopped_query("1  STOPPED"), stderr="query complains\r\n", status=1)
    host.answer("sc", call=3, stdout="[SC] StartService FAILED 1056\r\n", stderr="start failed\r\n", status=1056)
    # Socket mode, no core, no PTP, nothing saved or applied, restart.
    result = host.run(stdin=b"n\n\nn\nn\nn\ny\n")
    assert result.stdout.endswith(b"DPDK mode: False\r\n"
                                  b"Do you want to restart norq service to apply configuration ? [Y/n] \r\n"
                                  b"The NOSTREL Norq service has been stopped.\r\n")
    assert result.returncode == 0
    assert result.stderr == b"query complains\r\n"
    assert [call["args"][0] for call in host.calls("sc")] == ["stop", "query", "start"]
