"""Fixtures of the Windows end-to-end tests under wine."""
import subprocess

import pytest

from windows_host import INSTALL_KEY, VENDOR_KEY, WindowsHost, windows_path


@pytest.fixture
def install_key():
    """Sets the install location in the prefix's registry for one test."""
    def set_location(location):
        subprocess.run(["wine", "reg", "add", INSTALL_KEY, "/ve", "/d", location, "/f"], check=True,
                       capture_output=True, timeout=120)
    yield set_location
    subprocess.run(["wine", "reg", "delete", VENDOR_KEY, "/f"], check=True, capture_output=True, timeout=120)


@pytest.fixture
def host(tmp_path, install_key):
    made = WindowsHost(tmp_path)
    install_key(windows_path(made.install))
    return made


@pytest.fixture
def host_without_key(tmp_path):
    return WindowsHost(tmp_path)
