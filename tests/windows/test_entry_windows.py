"""The real Windows executable under wine: console bytes and exit statuses.

Run by scripts/test-windows, with the wine prefix started and
ZELVO_WINDOWS_BUILD_DIR naming the windows build folder.
"""
import shutil
from pathlib import Path

import pytest

from windows_host import PROGRAM, run, windows_path

TEMPLATES = Path(__file__).resolve().parents[1] / "fixtures" / "templates"

USAGE = f"usage: {PROGRAM} [-h] [-c CONFIG_FILE]\r\n"
HELP = (
    USAGE
    + "\r\n"
    + "ZELVO configuration script\r\n"
    + "\r\n"
    + "options:\r\n"
    + "  -h, --help            show this help message and exit\r\n"
    + "  -c CONFIG_FILE, --config_file CONFIG_FILE\r\n"
    + "                        Config file path to load\r\n"
)


def test_help_is_written_with_windows_line_endings():
    result = run("-h")
    assert result.returncode == 0
    assert result.stdout == HELP.encode()
    assert result.stderr == b""


def test_a_prefix_of_a_long_option_is_accepted():
    assert run("--he").stdout == HELP.encode()


@pytest.mark.parametrize(
    "args, error",
    [
        (["--bogus", "x"], "unrecognized arguments: --bogus x"),
        (["-c"], "argument -c/--config_file: expected one argument"),
    ],
)
def test_command_line_errors_go_to_the_error_stream_before_wmi(args, error):
    result = run(*args)
    assert result.returncode == 2
    assert result.stdout == b""
    assert result.stderr == (USAGE + f"{PROGRAM}: error: {error}\r\n").encode()


def test_wmi_is_loaded_before_the_file_is_read(tmp_path):
    missing = tmp_path / "absent.cfg"
    result = run("-c", str(missing))
    assert result.returncode == 1
    assert result.stdout == f"Loading WMI\r\nERROR : Config file '{missing}' not found.\r\n".encode()


SOCKET_RECORD = "[zelvo_config]\ndpdk_mode = False\nuse_ptp = False\n"


def test_without_the_install_key_the_run_ends_naming_it(tmp_path):
    record = tmp_path / "zelvo_config.cfg"
    record.write_text(SOCKET_RECORD)
    result = run("-c", str(record))
    assert result.returncode == 1
    assert result.stdout == (
        b"Loading WMI\r\nERROR : Could not find the registry key SOFTWARE\\Nostrel\\ZelvoSuite\r\n"
    )


def test_the_file_run_writes_norqconfig_where_the_registry_says(tmp_path, install_key):
    install = tmp_path / "Zelvo Suite"
    service = install / "norq"
    service.mkdir(parents=True)
    shutil.copy(TEMPLATES / "norqconfig_socket.xml", service)
    install_key(windows_path(install))
    record = tmp_path / "zelvo_config.cfg"
    record.write_text(SOCKET_RECORD)

    result = run("-c", str(record))
    assert result.stdout == b"Loading WMI\r\nZELVO configured successfully\r\n"
    assert result.returncode == 0
    written = (service / "norqconfig.xml").read_bytes()
    lines = written.split(b"\r\n")
    assert b"\n" not in b"".join(lines), "every line ends with CR LF"
    assert lines[0] == b'<?xml version="1.0" ?>'
    assert b"      <Debug>StdOutputLog,DebugApiLog</Debug>" in lines
    assert b"      <KernelNetworkMode>Socket</KernelNetworkMode>" in lines
    assert not written.endswith(b"\r\n")


# Characters outside every ANSI code page: they survive only when the
# arguments and paths go through UTF-16 untouched.
NON_ASCII = "é-中"


def test_a_non_ascii_argument_reaches_the_parser_intact(tmp_path):
    result = run("-c", "naïve.cfg", cwd=tmp_path)
    assert result.returncode == 1
    assert result.stdout == "Loading WMI\r\nERROR : Config file 'naïve.cfg' not found.\r\n".encode()
    result = run("-c", f"naïve{NON_ASCII}.cfg", cwd=tmp_path)
    assert result.stdout == f"Loading WMI\r\nERROR : Config file 'naïve{NON_ASCII}.cfg' not found.\r\n".encode()


def test_non_ascii_record_and_service_folders_are_read_and_written(tmp_path, install_key):
    install = tmp_path / f"Zelvo Suite {NON_ASCII}"
    service = install / "norq"
    service.mkdir(parents=True)
    shutil.copy(TEMPLATES / "norqconfig_socket.xml", service)
    install_key(windows_path(install))
    record = tmp_path / f"réseau {NON_ASCII}" / f"zelvo_config {NON_ASCII}.cfg"
    record.parent.mkdir()
    record.write_text(SOCKET_RECORD)

    result = run("-c", str(record))
    assert result.stdout == b"Loading WMI\r\nZELVO configured successfully\r\n"
    assert result.returncode == 0
    assert sorted(p.name for p in service.iterdir()) == ["norqconfig.xml", "norqconfig_socket.xml"]
    assert b"      <KernelNetworkMode>Socket</KernelNetworkMode>" in (service / "norqconfig.xml").read_bytes().split(b"\r\n")


def test_a_template_saved_in_windows_1252_is_read(tmp_path, install_key):
    install = tmp_path / "Zelvo Suite"
    service = install / "norq"
    service.mkdir(parents=True)
    (service / "norqconfig_socket.xml").write_bytes(
        b'<?xml version="1.0" encoding="windows-1252"?>\r\n<Norq>\r\n   <!-- caf\xe9 \x80 -->\r\n'
        b'   <Core name="Zo\xeb">\r\n      <Name>cr\xe8me \x80</Name>\r\n   </Core>\r\n</Norq>\r\n')
    install_key(windows_path(install))
    record = tmp_path / "zelvo_config.cfg"
    record.write_text(SOCKET_RECORD)

    result = run("-c", str(record))
    assert (result.stdout, result.returncode) == (b"Loading WMI\r\nZELVO configured successfully\r\n", 0)
    # The bytes of Python's ElementTree and minidom for the same template.
    assert (service / "norqconfig.xml").read_bytes() == (
        '<?xml version="1.0" ?>\r\n<Norq>\r\n   <!-- caf&#233; &#8364; -->\r\n   <Core name="Zoë">\r\n'
        "      <Name>crème €</Name>\r\n      <KernelNetworkMode>Socket</KernelNetworkMode>\r\n   </Core>\r\n"
        "   <Logger>\r\n      <Debug>StdOutputLog,DebugApiLog</Debug>\r\n   </Logger>\r\n</Norq>").encode()
