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


ENVIRONMENT_KEY = "HKCU\\Environment"


@pytest.fixture
def temp_folder():
    """Sets the user's TEMP and TMP (the folder GetTempPathW gives) for one
    test, as plain text that nothing expands, and puts the old values back."""
    previous = {}
    for name in ("TEMP", "TMP"):
        query = subprocess.run(["wine", "reg", "query", ENVIRONMENT_KEY, "/v", name], capture_output=True,
                               timeout=120)
        for line in query.stdout.decode(errors="replace").splitlines():
            words = line.split(None, 2)
            if len(words) == 3 and words[0] == name:
                previous[name] = words[1:]

    def set_folder(folder):
        for name in ("TEMP", "TMP"):
            subprocess.run(["wine", "reg", "add", ENVIRONMENT_KEY, "/v", name, "/t", "REG_SZ", "/d", folder, "/f"],
                           check=True, capture_output=True, timeout=120)
    yield set_folder
    for name in ("TEMP", "TMP"):
        if name in previous:
            kind, data = previous[name]
            subprocess.run(["wine", "reg", "add", ENVIRONMENT_KEY, "/v", name, "/t", kind, "/d", data, "/f"],
                           check=True, capture_output=True, timeout=120)
        else:
            subprocess.run(["wine", "reg", "delete", ENVIRONMENT_KEY, "/v", name, "/f"], capture_output=True,
                           timeout=120)
