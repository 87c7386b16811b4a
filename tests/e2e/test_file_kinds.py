"""What is at the path of a file the program writes decides how it is written.

The saved configuration (interactive run) and norqconfig.xml (-c run) are
each written over every kind of node a real host may hold at their path: a
plain file, links, a device, a FIFO, a file bind-mounted over the path, a
file in a folder that refuses new files, a hard-linked file, a directory,
and the faults such a node brings: a full file system, a read-only bind
mount, an immutable file, a FIFO nobody reads. After each run the node's
kind at the path and the bytes at its final target are checked, and no other
file may appear in the folder.
"""

import os
import pty
import select
import shlex
import stat
import subprocess
import threading
import time
import tty
from dataclasses import dataclass, field
from pathlib import Path

import pytest

import fault_host as fh
import hardening_rows
import sandbox as sb
import wizard_host as wh
from test_faults import large_template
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
    run, a command before the program, commands run in the sandbox after it
    (to copy out what only the sandbox sees), what reads the written bytes,
    the check of the node, and the reason of the error line when the write
    must fail."""
    mounts: list = field(default_factory=list)
    prefix: list = field(default_factory=list)
    after: list = field(default_factory=list)
    collector: Collector = None
    cleanup: list = field(default_factory=list)
    check: object = None
    refusal: str = None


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
    return Layout(check=check, refusal="Is a directory")


# --- faults that the node at the path brings -----------------------------------

def copied_out(sandbox, folder):
    """The command that copies `folder` (seen only inside the sandbox) to the
    host after the run, and where it lands."""
    out = sandbox.root / "after"
    return f"mkdir -p {shlex.quote(str(out))}; cp -a {shlex.quote(str(folder))}/. {shlex.quote(str(out))}/", out


def full_tmpfs(sandbox, t):
    """A small tmpfs holding the old file, filled to the last page. The new
    norqconfig.xml (from a larger template) needs more pages than the old."""
    (sandbox.norq / "norqconfig_socket.xml").write_text(large_template(200))
    full = sandbox.root / "full"
    full.mkdir()
    source = sandbox.root / "previous"
    source.write_bytes(t.previous)
    q = shlex.quote
    mounts = [f"mount -t tmpfs -o size=64k full {q(str(full))}", f"cp {q(str(source))} {q(str(full / t.path.name))}",
              f"dd if=/dev/zero of={q(str(full / 'filler'))} bs=4096 2>/dev/null || true"]
    return full, mounts


def full_file_system_atomic(sandbox, t):
    full, mounts = full_tmpfs(sandbox, t)
    t.path.symlink_to(full / t.path.name)
    copy, out = copied_out(sandbox, full)

    def check(result, collected):
        assert (out / t.path.name).read_bytes() == t.previous
        assert sorted(p.name for p in out.iterdir()) == ["filler", t.path.name]
    return Layout(mounts=mounts, after=[copy], check=check, refusal="No space left on device")


def full_file_system_in_place(sandbox, t):
    full, mounts = full_tmpfs(sandbox, t)
    t.path.write_bytes(b"under the mount")
    copy, out = copied_out(sandbox, full)

    def check(result, collected):
        assert (out / t.path.name).read_bytes() == t.previous
        assert sorted(p.name for p in out.iterdir()) == ["filler", t.path.name]
        assert t.path.read_bytes() == b"under the mount"
    return Layout(mounts=mounts + [f"mount --bind {shlex.quote(str(full / t.path.name))} {shlex.quote(t.inside)}"],
                  after=[copy], check=check, refusal="No space left on device")


def read_only_bind_mount(sandbox, t):
    source = sandbox.root / "bound" / t.path.name
    source.parent.mkdir()
    source.write_bytes(t.previous)
    t.path.write_bytes(t.previous)
    q = shlex.quote

    def check(result, collected):
        assert source.read_bytes() == t.previous and t.path.read_bytes() == t.previous
        assert sorted(p.name for p in source.parent.iterdir()) == [t.path.name]
    return Layout(mounts=[f"mount --bind {q(str(source))} {q(t.inside)}", f"mount -o remount,bind,ro {q(t.inside)}"],
                  check=check, refusal="Read-only file system")


def immutable_file(sandbox, t):
    """chattr +i on a file of a loop-mounted ext4 image, reached by a link."""
    content = sandbox.root / "image-content"
    content.mkdir()
    (content / t.path.name).write_bytes(t.previous)
    image, mounted = sandbox.root / "ext4.img", sandbox.root / "image"
    mounted.mkdir()
    with open(image, "wb") as file:
        file.truncate(4 << 20)
    subprocess.run(["mkfs.ext4", "-q", "-F", "-d", str(content), str(image)], check=True, capture_output=True)
    t.path.symlink_to(mounted / t.path.name)
    q = shlex.quote
    copy, out = copied_out(sandbox, mounted)

    def check(result, collected):
        assert (out / t.path.name).read_bytes() == t.previous
        assert sorted(p.name for p in out.iterdir()) == ["lost+found", t.path.name]
    return Layout(mounts=[f"mount -o loop {q(str(image))} {q(str(mounted))}", f"chattr +i {q(str(mounted / t.path.name))}"],
                  after=[copy], check=check,
                  refusal="Operation not permitted")


ACL_KEY = "system.posix_acl_access"


def acl_and_attribute(sandbox, t):
    t.path.write_bytes(t.previous)
    t.path.chmod(0o640)
    subprocess.run(["setfacl", "-m", "u:4321:rw,g:8765:r", str(t.path)], check=True)
    os.setxattr(t.path, "user.origin", b"kept by the replacement")
    os.setxattr(t.path, "trusted.origin", b"kept as well")
    before = {name: os.getxattr(t.path, name) for name in os.listxattr(t.path)}
    assert ACL_KEY in before
    inode = os.stat(t.path).st_ino

    def check(result, collected):
        assert t.path.read_bytes() == t.new
        assert os.stat(t.path).st_ino != inode, "replaced, not written in place"
        assert {name: os.getxattr(t.path, name) for name in os.listxattr(t.path)} == before
        assert stat.S_IMODE(os.stat(t.path).st_mode) == 0o660  # the ACL mask shows as the group bits
    return Layout(check=check)


def fifo_without_reader(sandbox, t):
    os.mkfifo(t.path, 0o600)

    def check(result, collected):
        assert is_kind(t.path, stat.S_ISFIFO)
    return Layout(check=check, refusal="No such device or address")


def longest_name(sandbox, t):
    """The path is a link to a file whose name is as long as a name can be."""
    final = t.folder / ("n" * 251 + t.path.suffix)
    assert len(final.name) == 255
    final.write_bytes(t.previous)
    t.path.symlink_to(final.name)

    def check(result, collected):
        assert os.readlink(t.path) == final.name and final.read_bytes() == t.new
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
    ("full file system, replaced", full_file_system_atomic),
    ("full file system, bind-mounted file written in place", full_file_system_in_place),
    ("read-only bind mount of the file", read_only_bind_mount),
    ("immutable file (chattr +i, ext4 image)", immutable_file),
    ("POSIX ACL and user and trusted attributes", acl_and_attribute),
    ("FIFO without a reader", fifo_without_reader),
    ("link to a 255-byte file name", longest_name),
]
# The full-file-system cases need a new file larger than the old one by pages:
# only norqconfig.xml grows with its template.
ONLY_XML = {full_file_system_atomic, full_file_system_in_place}
# Cases that the fault table of docs/hardening-faults.md shows.
FAULT_ROWS = {full_file_system_atomic, full_file_system_in_place, read_only_bind_mount, immutable_file,
              acl_and_attribute, fifo_without_reader, longest_name}

ERROR_LINES = {
    "saved": "\x1b[31mERROR : Writing config file 'zelvo_config.cfg': {reason}\x1b[0m\n",
    "xml": "\x1b[31mERROR : Could not write '/usr/share/nostrel/norq/norqconfig.xml': {reason}\x1b[0m\n",
}


def error_line_of(kind, reason):
    # A saved file refused for lack of permission (EACCES or EPERM) has a line of its own.
    if kind == "saved" and reason in ("Permission denied", "Operation not permitted"):
        return b"\x1b[31mERROR : Permission denied to write to file 'zelvo_config.cfg'.\x1b[0m\n"
    return ERROR_LINES[kind].format(reason=reason).encode()


def run(sandbox, t, layout):
    script = ("set -e; " + "".join(f"{mount}; " for mount in layout.mounts) + 'set +e; "$@"; status=$?; set -e; '
              + "".join(f"{command}; " for command in layout.after) + "exit $status")
    if t.kind == "saved":
        argv, answers = [str(sb.BINARY)], WIZARD_ANSWERS
    else:
        argv, answers = [str(sb.BINARY), "-c", "in.cfg"], b""
    return sandbox.run(["/bin/sh", "-c", script, "sh"] + layout.prefix + argv, input=answers)


@pytest.mark.parametrize("target_kind", ["saved", "xml"])
@pytest.mark.parametrize("case, setup", CASES, ids=[c[0] for c in CASES])
def test_what_is_at_the_path(sandbox, target_kind, case, setup):
    if setup in ONLY_XML and target_kind != "xml":
        pytest.skip("the saved file is too small to need more space than the old one")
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
    if layout.refusal:
        assert result.returncode == 1, result.stdout[-1000:]
        error_line = error_line_of(target_kind, layout.refusal)
        # One error line; in a wizard run it may follow the file-name prompt on its line.
        [line] = fh.error_lines(result.stdout)
        assert line.endswith(error_line.rstrip(b"\n")) and error_line in result.stdout
    elif target_kind == "saved":
        assert result.returncode == 0, result.stdout[-1000:]
        assert f"Config saved to {t.path}\n".encode() in result.stdout
    else:
        assert (result.stdout, result.returncode) == (b"ZELVO configured successfully\n", 0)
    layout.check(result, collected)
    assert sorted(p.name for p in t.folder.iterdir()) == names_before, "no other file appears"
    if setup in FAULT_ROWS:
        file = "saved configuration" if target_kind == "saved" else "norqconfig.xml"
        printed = hardening_rows.first_line(result.stdout) if layout.refusal else (
            "Config saved to ..." if target_kind == "saved" else "ZELVO configured successfully")
        hardening_rows.record(
            "Faults", f"Writing the {file} over: {case}", printed, result.returncode,
            "yes" if layout.refusal else "new, whole",
            "no other file in the folder" + ("" if layout.refusal else "; the same node kind and metadata"))
