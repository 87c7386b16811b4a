"""The real Windows executable under wine: console bytes and exit statuses.

Run by scripts/test-windows, with the wine prefix started and
ZELVO_WINDOWS_BUILD_DIR naming the windows build folder.
"""
import os
import subprocess
from pathlib import Path

import pytest

BUILD_DIR = Path(os.environ.get("ZELVO_WINDOWS_BUILD_DIR", Path(__file__).resolve().parents[2] / "build" / "windows"))
BINARY = BUILD_DIR / "zelvo_configure.exe"
PROGRAM = "zelvo_configure.exe"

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


def run(*args, stdin=b""):
    if not BINARY.exists():
        pytest.skip(f"{BINARY} is not built")
    return subprocess.run(["wine", str(BINARY), *args], input=stdin, capture_output=True, timeout=120)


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
    result = run("-c", str(tmp_path / "absent.cfg"))
    assert result.returncode == 1
    assert result.stdout.startswith(b"Loading WMI\r\n")
    assert b"\x1b[" not in result.stdout, "no colour on Windows"
