"""A private host for one run of the real binary.

Each run happens inside its own mount and network namespace (unshare): /usr is
an overlay whose upper layer lives on a tmpfs, so the service folder
/usr/share/nostrel/norq, the package's tools folder and the package marker
/usr/lib/libqxapi.so can be placed at their real fixed paths without touching
the host; a fresh sysfs is mounted and fixture trees are bound over the CPU and
PCI folders; veth interfaces are created in the order the test asks for, their
peers parked in a second namespace so that only the requested names show, and
the test's own `ip` commands (addresses, routes, stacked links) follow; stub
programs first on PATH record their arguments.

The service folder, the tools folder and the working folder are host folders
bound into place, so a test reads what the program wrote after the run.
"""

import json
import os
import shlex
import shutil
import stat
import subprocess
import tempfile
from pathlib import Path

import pexpect

REPO = Path(__file__).resolve().parents[2]
FIXTURES = REPO / "tests" / "fixtures"
BUILD_DIR = Path(os.environ.get("ZELVO_BUILD_DIR", REPO / "build" / "debug"))
BINARY = BUILD_DIR / "zelvo_configure"
PREVIEW = BUILD_DIR / "zelvo_preview"
SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"

NORQ_DIR = "/usr/share/nostrel/norq"
TOOLS_DIR = "/usr/share/nostrel/qxdpdk/tools"
MARKER = "/usr/lib/libqxapi.so"

# A stub program: records its arguments as one JSON line, then answers as its
# answer file says: {"default": {...}, "by_arg": {"eth0": {...}}} where each
# answer is {"stdout": ..., "stderr": ..., "status": N}.
STUB_TEMPLATE = """#!/usr/bin/python3
import json, sys
name = {name!r}
with open({log!r}, "a") as log:
    log.write(json.dumps(sys.argv[1:]) + "\\n")
try:
    with open({answers!r}) as f:
        answers = json.load(f)
except FileNotFoundError:
    answers = {{}}
answer = answers.get("default", {{}})
for arg in sys.argv[1:]:
    answer = answers.get("by_arg", {{}}).get(arg, answer)
sys.stdout.write(answer.get("stdout", ""))
sys.stderr.write(answer.get("stderr", ""))
sys.exit(answer.get("status", 0))
"""


def make_cpu_tree(root, sockets=1, cores=4, threads=2, kernel_max=None, missing=()):
    """A /sys/devices/system/cpu tree: CPU n of thread t, core c, socket s is
    numbered as Linux does on most hosts, siblings n and n + (sockets*cores)."""
    root = Path(root)
    root.mkdir(parents=True, exist_ok=True)
    count = sockets * cores * threads
    (root / "kernel_max").write_text(f"{kernel_max if kernel_max is not None else count - 1}\n")
    n = 0
    for t in range(threads):
        for s in range(sockets):
            for c in range(cores):
                if n not in missing:
                    topology = root / f"cpu{n}" / "topology"
                    topology.mkdir(parents=True, exist_ok=True)
                    (topology / "core_id").write_text(f"{c}\n")
                    (topology / "physical_package_id").write_text(f"{s}\n")
                n += 1
    return root


def make_pci_tree(root, devices):
    """devices: {pci_address: [interface names]} -> {root}/{address}/net/{name}/"""
    root = Path(root)
    root.mkdir(parents=True, exist_ok=True)
    for address, names in devices.items():
        device = root / address
        device.mkdir(parents=True, exist_ok=True)
        if names is not None:
            (device / "net").mkdir(exist_ok=True)
            for name in names:
                (device / "net" / name).mkdir()
    return root


class Sandbox:
    def __init__(self, root):
        self.root = Path(root)
        self.root.mkdir(parents=True, exist_ok=True)
        self.norq = self.root / "norq"
        self.tools = None
        self.bin = self.root / "bin"
        self.calls = self.root / "calls"
        self.work = self.root / "work"
        self.mnt = self.root / ".mnt"
        # The run's temporary files stay inside the sandbox, where a test can see them.
        self.tmp = self.root / "tmp"
        for folder in (self.norq, self.bin, self.calls, self.work, self.mnt, self.tmp):
            folder.mkdir(parents=True, exist_ok=True)
        self.package_marker = False
        self.cpu_tree = None
        self.pci_tree = None
        self.interfaces = []
        # Commands run after the interfaces are made, each a list of
        # arguments: addresses, routes, links stacked on the interfaces.
        self.network = []
        self.path = f"{self.bin}:{SYSTEM_PATH}"
        self.env = {}

    # --- what the host looks like -------------------------------------------

    def add_template(self, name, text):
        (self.norq / name).write_text(text)

    def install_package(self, source=None):
        """The package's tools folder (a copy of `source`) and its marker."""
        self.tools = self.root / "qxdpdk_tools"
        if source is not None:
            shutil.copytree(source, self.tools, dirs_exist_ok=True)
        else:
            self.tools.mkdir(exist_ok=True)
        self.package_marker = True
        return self.tools

    def cpus(self, **shape):
        self.cpu_tree = make_cpu_tree(self.root / "sys_cpu", **shape)
        return self.cpu_tree

    def pci(self, devices):
        self.pci_tree = make_pci_tree(self.root / "sys_pci", devices)
        return self.pci_tree

    def stub(self, name, default=None, by_arg=None, script=None):
        """A program first on PATH. Without `script`, it records its
        arguments and answers as `default` / `by_arg` say."""
        path = self.bin / name
        if script is None:
            answers = self.root / f"{name}.answers.json"
            answers.write_text(json.dumps({"default": default or {}, "by_arg": by_arg or {}}))
            script = STUB_TEMPLATE.format(name=name, log=str(self.calls / f"{name}.log"), answers=str(answers))
        path.write_text(script)
        path.chmod(path.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        return path

    def calls_of(self, name):
        log = self.calls / f"{name}.log"
        if not log.exists():
            return []
        return [json.loads(line) for line in log.read_text().splitlines()]

    # --- running ------------------------------------------------------------

    def _setup_script(self):
        q = shlex.quote
        lines = [
            "set -e",
            "mount --make-rprivate /",
            f"mount -t tmpfs -o mode=0755 sandbox {q(str(self.mnt))}",
            f"mkdir -p {q(str(self.mnt))}/upper {q(str(self.mnt))}/work",
            f"mount -t overlay sandbox -o lowerdir=/usr,upperdir={q(str(self.mnt))}/upper,"
            f"workdir={q(str(self.mnt))}/work /usr",
            f"mkdir -p {NORQ_DIR}",
            f"mount --bind {q(str(self.norq))} {NORQ_DIR}",
        ]
        if self.tools is not None:
            lines += [f"mkdir -p {TOOLS_DIR}", f"mount --bind {q(str(self.tools))} {TOOLS_DIR}"]
        if self.package_marker:
            lines.append(f"touch {MARKER}")
        lines.append("mount -t sysfs sysfs /sys")
        if self.cpu_tree is not None:
            lines.append(f"mount --bind {q(str(self.cpu_tree))} /sys/devices/system/cpu")
        if self.pci_tree is not None:
            lines.append(f"mkdir -p /sys/bus/pci/devices 2>/dev/null || true")
            lines.append(f"mount --bind {q(str(self.pci_tree))} /sys/bus/pci/devices")
        if self.interfaces:
            lines += ["mkdir -p /run/netns", "mount -t tmpfs sandbox /run/netns", "ip netns add peers"]
            for index, name in enumerate(self.interfaces):
                lines.append(f"ip link add {q(name)} type veth peer name peer{index} netns peers")
        lines += [shlex.join(command) for command in self.network]
        lines.append(f"cd {q(str(self.work))}")
        lines.append('exec "$@"')
        script = self.root / "setup.sh"
        script.write_text("\n".join(lines) + "\n")
        return script

    def command(self, argv):
        return ["unshare", "--mount", "--net", "--fork", "--", "/bin/sh", str(self._setup_script())] + list(argv)

    def environment(self):
        env = {"PATH": self.path, "HOME": str(self.work), "LANG": "C.UTF-8", "TERM": "xterm", "TMPDIR": str(self.tmp)}
        env.update(self.env)
        return env

    def run(self, argv, input=b"", timeout=60):
        """Runs `argv` in the sandbox with piped standard streams."""
        env = dict(self.environment())
        env["PATH"] = f"{SYSTEM_PATH}"  # for the setup script itself
        inner = ["env", "-i"] + [f"{k}={v}" for k, v in self.environment().items()] + list(argv)
        return subprocess.run(self.command(inner), input=input, capture_output=True, timeout=timeout, env=env)

    def popen(self, argv, **options):
        """Starts `argv` in the sandbox as run() does, without waiting for it."""
        inner = ["env", "-i"] + [f"{k}={v}" for k, v in self.environment().items()] + list(argv)
        return subprocess.Popen(self.command(inner), env={"PATH": SYSTEM_PATH}, **options)

    def zelvo(self, *args, input=b"", timeout=60):
        return self.run([str(BINARY)] + list(args), input=input, timeout=timeout)

    def preview(self, *args, timeout=60):
        return self.run([str(PREVIEW)] + list(args), timeout=timeout)

    def spawn(self, *args, timeout=30):
        """The binary in the sandbox on a pseudo-terminal, driven with pexpect."""
        inner = ["env", "-i"] + [f"{k}={v}" for k, v in self.environment().items()] + [str(BINARY)] + list(args)
        cmd = self.command(inner)
        child = pexpect.spawn(cmd[0], cmd[1:], env={"PATH": SYSTEM_PATH}, timeout=timeout)
        return child


def sandbox_available():
    """Whether this process may build the sandbox (root, namespaces allowed)."""
    if os.geteuid() != 0:
        return False, "the sandbox needs root (mount and network namespaces)"
    if shutil.which("unshare") is None or shutil.which("ip") is None:
        return False, "unshare and ip are needed for the sandbox"
    probe = subprocess.run(["unshare", "--mount", "--net", "--fork", "true"], capture_output=True)
    if probe.returncode != 0:
        return False, "namespaces are not permitted here: " + probe.stderr.decode(errors="replace").strip()
    return True, ""


def unprivileged_copy_of_binary():
    """A copy of the binary that an unprivileged user can reach and run."""
    folder = Path(tempfile.mkdtemp(prefix="zelvo-unprivileged-"))
    os.chmod(folder, 0o755)
    target = folder / "zelvo_configure"
    shutil.copy2(BINARY, target)
    os.chmod(target, 0o755)
    return target
