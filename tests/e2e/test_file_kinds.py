"""What is at the path of a file the program writes decides how it is written.

The saved configuration (interactive run) and norqconfig.xml (-c run) are
each written over every kind of node a real host may hold at their path: a
plain file, links, a device, a FIFO, a file bind-mounted over the path, a
file in a folder that refuses new files, a hard-linked file and a directory.
After each run the node's kind at the path and the bytes at its final target
are checked, and no other file may appear in the folder.
"""

import os
import pty
import select
import shlex
import stat
import threading
import time
import tty
from dataclasses import dataclass, field
from pathlib import Path

import pytest

import fault_host as fh
import sandbox as sb
import wizard_host as wh
from test_file_run import SOCKET_OUTPUT

RECORD = "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [3, 5]\nuse_ptp = False\n"
NEW_XML = SOCKET_OUTPUT.encode()
NEW_SAVED = (wh.SAVED_HEADER + "dpdk_mode = False\nuse_ptp = False\n\n").encode()
# No forbidden cores, no PTP, save under the default name, do not apply, do not restart.
WIZARD_ANSWERS = b"\nn\ny\n\nn\nn\n"
NO_DAC_OVERRIDE = ["setpriv", "--inh-caps=-dac_override", "--bounding-set=-dac_override"]


@dataclass
class Target:
    """One of the two files, as the test sees it and as the program sees it."""
    kind: str          # "saved" or "xml"
    folder: Path       # on the host
    inside: str        # the path inside the sandbox
    previous: bytes
    new: bytes

    @property
    def path(self):
        return self.folder / self.inside.rsplit("/", 1)[1]


def target_of(sandbox, kind):
    if kind == "saved":
        return Target(kind, sandbox.work, str(sandbox.work / fh.SAVED_NAME), fh.PREVIOUS_SAVED, NEW_SAVED)
    return Target(kind, sandbox.norq, f"{sb.NORQ_DIR}/norqconfig.xml", fh.PREVIOUS_XML, NEW_XML)


class Collector(threading.Thread):
    """Gathers what arrives on a descriptor until stopped, then what is left."""

    def __init__(self, fd):
        super().__init__(daemon=True)
        self.fd, self.data, self.stopping = fd, bytearray(), threading.Event()
        os.set_blocking(fd, False)
        self.start()

    def run(self):
        while True:
            stopping = self.stopping.is_set()
            got = False
            if select.select([self.fd], [], [], 0.05)[0]:
                try:
                    chunk = os.read(self.fd, 65536)
                except (BlockingIOError, OSError):
                    chunk = b""
                self.data += chunk
                got = bool(chunk)
            if stopping and not got:
                return
            if not got:
                time.sleep(0.005)  # a FIFO without a writer reads as end of file at once

    def stop(self):
        self.stopping.set()
        self.join(timeout=10)
        return bytes(self.data)


@dataclass
class Layout:
    """What a case put in place: mounts made inside the sandbox before the
    run, a command before the program, what reads the written bytes, what
    the folder should hold afterwards, and the check of the node."""
    mounts: list = field(default_factory=list)
    prefix: list = field(default_factory=list)
    collector: Collector = None
    cleanup: list = field(default_factory=list)
    check: object = None


def is_kind(path, test):
    return test(os.lstat(path).st_mode)


def regular_file(sandbox, t):
    t.path.write_bytes(t.previous)

    def check(result, collected):
        assert is_kind(t.path, stat.S_ISREG) and t.path.read_bytes() == t.new
    return Layout(check=check)


def symlink(sandbox, t):
    final = sandbox.root / "elsewhere" / t.path.name
    final.parent.mkdir()
    final.write_bytes(t.previous)
    final.chmod(0o640)
    t.path.symlink_to(final)

    def check(result, collected):
        assert os.readlink(t.path) == str(final)
        assert final.read_bytes() == t.new and stat.S_IMODE(final.stat().st_mode) == 0o640
        assert sorted(p.name for p in final.parent.iterdir()) == [final.name]
    return Layout(check=check)


def symlink_chain(sandbox, t):
    final = sandbox.root / "elsewhere" / t.path.name
    final.parent.mkdir()
    final.write_bytes(t.previous)
    (t.folder / "link2").symlink_to(final)
    t.path.symlink_to("link2")

    def check(result, collected):
        assert os.readlink(t.path) == "link2" and os.readlink(t.folder / "link2") == str(final)
        assert final.read_bytes() == t.new
        assert sorted(p.name for p in final.parent.iterdir()) == [final.name]
    return Layout(check=check)


def dangling_symlink(sandbox, t):
    final = sandbox.root / "elsewhere" / "created"
    final.parent.mkdir()
    t.path.symlink_to(final)

    def check(result, collected):
        assert os.readlink(t.path) == str(final)
        assert is_kind(final, stat.S_ISREG) and final.read_bytes() == t.new
        assert stat.S_IMODE(final.stat().st_mode) == 0o644
        assert sorted(p.name for p in final.parent.iterdir()) == ["created"]
    return Layout(check=check)


def null_device(sandbox, t):
    os.mknod(t.path, stat.S_IFCHR | 0o666, os.makedev(1, 3))

    def check(result, collected):
        info = os.lstat(t.path)
        assert stat.S_ISCHR(info.st_mode) and info.st_rdev == os.makedev(1, 3)
    return Layout(check=check)


def terminal_device(sandbox, t):
    """A terminal's character device at the path, read at its other end."""
    master, slave = pty.openpty()
    tty.setraw(slave)  # the bytes as written, no CR added
    t.path.write_bytes(b"")  # the mount point under the device
    layout = Layout(mounts=[f"mount --bind {shlex.quote(os.ttyname(slave))} {shlex.quote(t.inside)}"],
                    collector=Collector(master), cleanup=[lambda: os.close(master), lambda: os.close(slave)])

    def check(result, collected):
        assert collected == t.new
        assert t.path.read_bytes() == b""  # the file under the mount was never touched
    layout.check = check
    return layout


def fifo_with_reader(sandbox, t):
    os.mkfifo(t.path, 0o600)
    reader = os.open(t.path, os.O_RDONLY | os.O_NONBLOCK)
    layout = Layout(collector=Collector(reader), cleanup=[lambda: os.close(reader)])

    def check(result, collected):
        assert is_kind(t.path, stat.S_ISFIFO) and collected == t.new
    layout.check = check
    return layout


def bind_mounted_file(sandbox, t):
    source = sandbox.root / "bound" / t.path.name
    source.parent.mkdir()
    source.write_bytes(t.previous)
    t.path.write_bytes(t.previous)

    def check(result, collected):
        assert source.read_bytes() == t.new
        assert t.path.read_bytes() == t.previous  # under the mount
    return Layout(mounts=[f"mount --bind {shlex.quote(str(source))} {shlex.quote(t.inside)}"], check=check)


def read_only_folder(sandbox, t):
    """A writable file in a folder root may not write to without CAP_DAC_OVERRIDE."""
    t.path.write_bytes(t.previous)
    t.path.chmod(0o644)
    t.folder.chmod(0o555)

    def check(result, collected):
        assert is_kind(t.path, stat.S_ISREG) and t.path.read_bytes() == t.new
    return Layout(prefix=NO_DAC_OVERRIDE, cleanup=[lambda: t.folder.chmod(0o755)], check=check)


def hard_linked_file(sandbox, t):
    t.path.write_bytes(t.previous)
    os.link(t.path, t.folder / "snapshot")

    def check(result, collected):
        assert t.path.read_bytes() == t.new and os.stat(t.path).st_nlink == 1
        assert (t.folder / "snapshot").read_bytes() == t.previous
    return Layout(check=check)


def directory(sandbox, t):
    t.path.mkdir()

    def check(result, collected):
        assert is_kind(t.path, stat.S_ISDIR) and list(t.path.iterdir()) == []
    return Layout(check=check)


CASES = [
    ("regular file", regular_file),
    ("symlink", symlink),
    ("symlink chain", symlink_chain),
    ("dangling symlink", dangling_symlink),
    ("character device (null)", null_device),
    ("character device with a reader (terminal)", terminal_device),
    ("FIFO with a reader", fifo_with_reader),
    ("bind-mounted file", bind_mounted_file),
    ("writable file in a read-only folder, root without CAP_DAC_OVERRIDE", read_only_folder),
    ("file with two hard links", hard_linked_file),
    ("directory", directory),
]

DIRECTORY_ERRORS = {
    "saved": b"\x1b[31mERROR : Writing config file 'zelvo_config.cfg': Is a directory\x1b[0m\n",
    "xml": b"\x1b[31mERROR : Could not write '/usr/share/nostrel/norq/norqconfig.xml': Is a directory\x1b[0m\n",
}


def run(sandbox, t, layout):
    script = "set -e; " + "".join(f"{mount}; " for mount in layout.mounts) + 'exec "$@"'
    if t.kind == "saved":
        argv, answers = [str(sb.BINARY)], WIZARD_ANSWERS
    else:
        argv, answers = [str(sb.BINARY), "-c", "in.cfg"], b""
    return sandbox.run(["/bin/sh", "-c", script, "sh"] + layout.prefix + argv, input=answers)


@pytest.mark.parametrize("target_kind", ["saved", "xml"])
@pytest.mark.parametrize("case, setup", CASES, ids=[c[0] for c in CASES])
def test_what_is_at_the_path(sandbox, target_kind, case, setup):
    wh.prepare(sandbox, with_package=False)
    if target_kind == "xml":
        (sandbox.work / "in.cfg").write_text(RECORD)
    t = target_of(sandbox, target_kind)
    layout = setup(sandbox, t)
    names_before = sorted(p.name for p in t.folder.iterdir())
    try:
        result = run(sandbox, t, layout)
        collected = layout.collector.stop() if layout.collector else None
    finally:
        for undo in layout.cleanup:
            undo()

    assert result.stderr == b""
    if setup is directory:
        assert result.returncode == 1
        assert DIRECTORY_ERRORS[target_kind] in result.stdout
    elif target_kind == "saved":
        assert result.returncode == 0, result.stdout[-1000:]
        assert f"Config saved to {t.path}\n".encode() in result.stdout
    else:
        assert (result.stdout, result.returncode) == (b"ZELVO configured successfully\n", 0)
    layout.check(result, collected)
    assert sorted(p.name for p in t.folder.iterdir()) == names_before, "no other file appears"
