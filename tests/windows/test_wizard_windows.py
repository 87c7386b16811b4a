"""The whole Windows wizard under wine, answers piped: DPDK and Socket mode
through save, apply and the service restart, and the file run of what they
saved, with stand-ins for the package's tools and for sc."""
from windows_host import host_adapters, unix_path, windows_path
from windows_runs import (DPDK_NORQCONFIG, DPDK_SAVED, QXCONFIG_CONF, dpdk_dialogue, needs_four_cpus,
                          prepare_dpdk, socket_dialogue, socket_norqconfig, socket_saved)

SERVICE_CALLS = [["stop", "NOSTREL Norq"], ["query", "NOSTREL Norq"], ["query", "NOSTREL Norq"],
                 ["start", "NOSTREL Norq"]]


def test_whole_dpdk_run_saves_applies_and_restarts_the_service(host):
    needs_four_cpus()
    prepare_dpdk(host)
    dialogue = dpdk_dialogue(host)

    result = host.run(stdin=dialogue.answers())

    assert result.stdout.decode() == dialogue.stdout().decode()
    assert (result.returncode, result.stderr) == (0, b"")
    # The service folder became the working folder: the default name lands there.
    assert (host.norq / "zelvo_config.cfg").read_bytes() == DPDK_SAVED.encode()
    assert (host.norq / "norqconfig.xml").read_bytes() == DPDK_NORQCONFIG.encode()
    assert (host.norq / "qxconfig.conf").read_bytes() == QXCONFIG_CONF.encode()
    assert list(host.work.iterdir()) == []

    # The check ran in the wizard and again in the application.
    assert host.calls("qxcheck_config") == [{"cwd": host.norq_name, "args": [], "answer": None}] * 2
    [setup] = host.calls("qxconfig_setup")
    assert setup["cwd"] == host.norq_name
    assert setup["answer"] == "0,1", "the tool read its own line from the shared input, and only that"
    option, settings_file, silent = setup["args"]
    assert (option, silent) == ("--output-file", "--zelvo-silent")
    assert settings_file.endswith("\\qxtempconf.conf")
    assert not unix_path(settings_file).parent.exists(), "the temporary folder is removed"
    assert [call["args"] for call in host.calls("sc")] == SERVICE_CALLS
    assert {call["cwd"] for call in host.calls("sc")} == {host.norq_name}


def test_a_variable_name_in_the_temporary_folder_reaches_the_setup_tool_unchanged(host, temp_folder):
    """The shell expands %NAME% even inside quotes; USERNAME is defined."""
    needs_four_cpus()
    prepare_dpdk(host)
    folder = host.scenario.parent / "a%USERNAME%b 100%"
    folder.mkdir()
    temp_folder(windows_path(folder))
    dialogue = dpdk_dialogue(host)

    result = host.run(stdin=dialogue.answers())

    assert (result.returncode, result.stderr) == (0, b"")
    assert result.stdout.decode() == dialogue.stdout().decode()
    [setup] = host.calls("qxconfig_setup")
    option, settings_file, silent = setup["args"]
    assert (option, silent) == ("--output-file", "--zelvo-silent")
    assert settings_file.lower().startswith((windows_path(folder) + "\\zelvo-qxdpdk-").lower())
    assert settings_file.endswith("\\qxtempconf.conf")
    assert (host.norq / "qxconfig.conf").read_bytes() == QXCONFIG_CONF.encode()
    assert list(folder.iterdir()) == [], "the temporary folder is removed"


def test_whole_socket_run_saves_applies_and_restarts_the_service(host):
    host.answer("sc", stdout="SERVICE_NAME: NOSTREL Norq\r\n        STATE              : 1  STOPPED\r\n")
    dialogue = socket_dialogue(host)
    nic = host_adapters()[0]

    result = host.run(stdin=dialogue.answers())

    assert result.stdout.decode() == dialogue.stdout().decode()
    assert (result.returncode, result.stderr) == (0, b"")
    assert (host.work / "socket.cfg").read_bytes() == socket_saved(nic).encode()
    assert (host.norq / "norqconfig.xml").read_bytes() == socket_norqconfig(nic).encode()
    assert not (host.norq / "qxconfig.conf").exists()
    assert host.calls("qxcheck_config") == [] and host.calls("qxconfig_setup") == []
    # Stopped at the first poll: the start follows at once.
    assert [call["args"] for call in host.calls("sc")] == [SERVICE_CALLS[0], SERVICE_CALLS[1], SERVICE_CALLS[3]]
    assert {call["cwd"] for call in host.calls("sc")} == {windows_path(host.work)}


def test_file_run_of_a_dpdk_record_writes_both_files_and_restarts_nothing(host):
    (host.work / "dpdk.cfg").write_bytes(DPDK_SAVED.encode())

    result = host.run("-c", "dpdk.cfg")

    assert result.stdout == (f"Loading WMI\r\nConfig saved to {host.norq_name}\\qxconfig.conf\r\n"
                             "ZELVO configured successfully\r\n").encode()
    assert (result.returncode, result.stderr) == (0, b"")
    assert (host.norq / "norqconfig.xml").read_bytes() == DPDK_NORQCONFIG.encode()
    assert (host.norq / "qxconfig.conf").read_bytes() == QXCONFIG_CONF.encode()
    assert host.calls("qxcheck_config") == [{"cwd": host.norq_name, "args": [], "answer": None}]
    assert host.calls("qxconfig_setup") == [] and host.calls("sc") == []


def test_file_run_of_a_socket_record_writes_norqconfig_only(host):
    (host.work / "socket.cfg").write_bytes(socket_saved("eth9").encode())

    result = host.run("-c", "socket.cfg")

    assert result.stdout == b"Loading WMI\r\nZELVO configured successfully\r\n"
    assert (result.returncode, result.stderr) == (0, b"")
    assert (host.norq / "norqconfig.xml").read_bytes() == socket_norqconfig("eth9").encode()
    assert not (host.norq / "qxconfig.conf").exists()
    assert host.calls("qxcheck_config") == [] and host.calls("qxconfig_setup") == [] and host.calls("sc") == []
