import os
import subprocess
from pathlib import Path

import pytest

import sandbox as sandbox_module


def _host_snapshot():
    """What a test run must never change on the host."""
    interfaces = subprocess.run(["ip", "-o", "link", "show"], capture_output=True, text=True).stdout
    names = sorted(line.split(":")[1].strip() for line in interfaces.splitlines() if ":" in line)
    return {
        "nostrel": os.path.exists("/usr/share/nostrel"),
        "marker": os.path.exists("/usr/lib/libqxapi.so"),
        "interfaces": names,
        "netns": sorted(os.listdir("/run/netns")) if os.path.isdir("/run/netns") else [],
    }


@pytest.fixture(scope="session", autouse=True)
def host_untouched():
    before = _host_snapshot()
    yield
    after = _host_snapshot()
    assert after == before, "the tests changed the host"


@pytest.fixture
def sandbox(tmp_path):
    available, reason = sandbox_module.sandbox_available()
    if not available:
        pytest.skip(reason)
    return sandbox_module.Sandbox(tmp_path / "host")


@pytest.fixture
def binary():
    if not sandbox_module.BINARY.exists():
        pytest.fail(f"the program is not built: {sandbox_module.BINARY}")
    return sandbox_module.BINARY
