"""Hosts that Ansible reaches over SSH, for the tests of the Ansible role.

Each host is a sandbox (sandbox.py: a private mount and network namespace with
its own service folder) whose long-lived process is a real sshd. The host also
gets private /root, /run and /var/log, the sandbox's temporary folder as
TMPDIR, an overlay on /etc whose /etc/ansible is a folder of the test (where
the role keeps its local fact), the program at its installed path
/usr/sbin/zelvo_configure (and zelvo_preview beside it when it is built),
recording stand-ins for systemctl, reboot and shutdown, and a boot id of its
own that the shutdown stand-in renews, so that Ansible's reboot sees the host
come back.

The collection is built with ansible-galaxy and installed into a folder of
the test, from which the controller's ansible-playbook takes it.

A controller namespace holds one end of a veth pair per host; ansible-playbook
runs there and reaches each host's sshd on a private address, so no packet
leaves the namespaces that the test made.
"""

import json
import os
import shlex
import shutil
import socket
import subprocess
import time
import uuid
from pathlib import Path

import sandbox as sb

PREVIEW_BINARY = sb.BUILD_DIR / "zelvo_preview"
COLLECTION_DIR = sb.REPO / "deploy"
EXAMPLES_DIR = COLLECTION_DIR / "examples"
FACT = "ansible/facts.d/zelvo_configure.fact"
# What `systemctl show norq` tells Ansible's systemd module of the service.
SERVICE_STATE = "Id=norq.service\nLoadState=loaded\nActiveState=active\nSubState=running\n"

# Records its arguments, then gives the host a new boot id, as a reboot would.
SHUTDOWN_STUB = """#!/usr/bin/python3
import json, sys, uuid
with open({log!r}, "a") as log:
    log.write(json.dumps(sys.argv[1:]) + "\\n")
with open({boot_id!r}, "w") as f:
    f.write(str(uuid.uuid4()) + "\\n")
"""


def _netns(pid):
    return os.readlink(f"/proc/{pid}/ns/net")


def _wait_for_own_netns(process, what):
    """unshare enters its namespaces a moment after it starts; the minute
    only catches one that never does."""
    deadline = time.monotonic() + 60
    while _netns(process.pid) == _netns(os.getpid()):
        if process.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError(f"{what} did not get a network namespace of its own")
        time.sleep(0.01)


def _run(argv):
    result = subprocess.run(argv, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{shlex.join(argv)}: {result.stderr.strip()}")
    return result.stdout


def install_collection(root, env=None):
    """Builds the collection with ansible-galaxy and installs the artifact
    into `root`/collections; returns that folder."""
    root = Path(root)
    env = env or {"PATH": sb.SYSTEM_PATH, "HOME": str(root), "ANSIBLE_NOCOLOR": "1"}
    _run_in(["ansible-galaxy", "collection", "build", "--output-path", str(root), str(COLLECTION_DIR)], env)
    [artifact] = root.glob("nostrel-zelvo-*.tar.gz")
    collections = root / "collections"
    _run_in(["ansible-galaxy", "collection", "install", "-p", str(collections), str(artifact)], env)
    return collections


def _run_in(argv, env):
    result = subprocess.run(argv, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        raise RuntimeError(f"{shlex.join(argv)}: {result.stdout}{result.stderr}")
    return result.stdout


class Controller:
    """The network namespace from which ansible-playbook connects."""

    def __init__(self, root, collections):
        self.root = Path(root)
        self.collections = collections
        self.home = self.root / "home"
        self.home.mkdir(parents=True)
        self.key = self.root / "id_ed25519"
        _run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "controller", "-f", str(self.key)])
        self.config = self.root / "ansible.cfg"
        self.config.write_text("")
        self.process = subprocess.Popen(["unshare", "--net", "--", "sleep", "infinity"])
        _wait_for_own_netns(self.process, "the controller")
        self.ip("link", "set", "lo", "up")
        self.hosts = 0

    def inside(self, argv):
        return ["nsenter", f"--net=/proc/{self.process.pid}/ns/net", "--"] + list(argv)

    def ip(self, *args):
        return _run(self.inside(["ip", *args]))

    def link(self, host_pid):
        """A veth pair to the namespace of `host_pid`; returns the host's address."""
        self.hosts += 1
        n = self.hosts
        here, there = f"10.89.{n}.1", f"10.89.{n}.2"
        self.ip("link", "add", f"host{n}", "type", "veth", "peer", "name", "eth0", "netns", str(host_pid))
        self.ip("addr", "add", f"{here}/24", "dev", f"host{n}")
        self.ip("link", "set", f"host{n}", "up")
        _run(["nsenter", f"--net=/proc/{host_pid}/ns/net", "--", "ip", "addr", "add", f"{there}/24", "dev", "eth0"])
        _run(["nsenter", f"--net=/proc/{host_pid}/ns/net", "--", "ip", "link", "set", "eth0", "up"])
        return there

    def wait_for_ssh(self, address, timeout=60):
        probe = ("import socket, sys, time\n"
                 "deadline = time.monotonic() + float(sys.argv[2])\n"
                 "while True:\n"
                 "    try:\n"
                 "        socket.create_connection((sys.argv[1], 22), timeout=1).close(); break\n"
                 "    except OSError:\n"
                 "        if time.monotonic() > deadline: sys.exit(1)\n"
                 "        time.sleep(0.05)\n")
        if subprocess.run(self.inside(["/usr/bin/python3", "-c", probe, address, str(timeout)])).returncode != 0:
            raise RuntimeError(f"no sshd answers on {address}")

    def environment(self):
        return {
            "PATH": sb.SYSTEM_PATH,
            "HOME": str(self.home),
            "LANG": "C.UTF-8",
            "ANSIBLE_CONFIG": str(self.config),
            "ANSIBLE_COLLECTIONS_PATH": str(self.collections),
            "ANSIBLE_LOCAL_TEMP": str(self.root / "ansible-tmp"),
            "ANSIBLE_HOST_KEY_CHECKING": "False",
            "ANSIBLE_SSH_ARGS": "-o ControlMaster=no -o UserKnownHostsFile=/dev/null "
                                "-o StrictHostKeyChecking=no -o LogLevel=ERROR",
            "ANSIBLE_PRIVATE_KEY_FILE": str(self.key),
            "ANSIBLE_REMOTE_USER": "root",
            "ANSIBLE_PYTHON_INTERPRETER": "/usr/bin/python3",
            "ANSIBLE_NOCOLOR": "1",
            "ANSIBLE_RETRY_FILES_ENABLED": "False",
        }

    def playbook(self, *args, timeout=300):
        argv = self.inside(["ansible-playbook", *args])
        return subprocess.run(argv, capture_output=True, text=True, timeout=timeout,
                              cwd=self.root, env=self.environment())

    def close(self):
        self.process.kill()
        self.process.wait()


class SshHost:
    """A sandbox whose process is sshd, linked to the controller."""

    def __init__(self, sandbox, controller):
        self.sandbox = sandbox
        self.controller = controller
        self.ssh = sandbox.root / "ssh"
        self.ssh.mkdir()
        self.boot_id_file = sandbox.root / "boot_id"
        self.boot_id_file.write_text(str(uuid.uuid4()) + "\n")
        sandbox.stub("systemctl", by_arg={"show": {"stdout": SERVICE_STATE}})
        sandbox.stub("reboot")
        self.etc_ansible = sandbox.root / "etc_ansible"
        self.etc_ansible.mkdir()
        sandbox.stub("shutdown", script=SHUTDOWN_STUB.format(
            log=str(sandbox.calls / "shutdown.log"), boot_id=str(self.boot_id_file)))
        self.process = None
        self.address = None

    def boot_id(self):
        return self.boot_id_file.read_text()

    def fact(self):
        """The role's local fact, or None."""
        path = self.etc_ansible / FACT.removeprefix("ansible/")
        return json.loads(path.read_text()) if path.exists() else None

    def restarts(self):
        return [call for call in self.sandbox.calls_of("systemctl") if call[:1] == ["restart"]]

    def _sshd_config(self):
        _run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", str(self.ssh / "host_key")])
        shutil.copy(f"{self.controller.key}.pub", self.ssh / "authorized_keys")
        lines = [
            "ListenAddress 0.0.0.0",
            f"HostKey {self.ssh / 'host_key'}",
            f"AuthorizedKeysFile {self.ssh / 'authorized_keys'}",
            "PidFile none",
            "PermitRootLogin prohibit-password",
            # The keys live in the test's temporary folder, which /tmp holds.
            "StrictModes no",
            "PasswordAuthentication no",
            "KbdInteractiveAuthentication no",
            "UsePAM no",
            "PrintMotd no",
            "PrintLastLog no",
            "Subsystem sftp /usr/lib/openssh/sftp-server",
        ]
        # What the sandbox would give the program in its environment: the
        # sessions' temporary files stay in the sandbox.
        settings = dict(self.sandbox.env, TMPDIR=str(self.sandbox.tmp))
        lines += [f"SetEnv {key}={value}" for key, value in settings.items()]
        config = self.ssh / "sshd_config"
        config.write_text("\n".join(lines) + "\n")
        return config

    def _host_script(self, config):
        q = shlex.quote
        box = self.sandbox
        installs = [f"install -m 0755 {q(str(sb.BINARY))} /usr/sbin/zelvo_configure"]
        if PREVIEW_BINARY.exists():
            installs.append(f"install -m 0755 {q(str(PREVIEW_BINARY))} /usr/sbin/zelvo_preview")
        for name, path in (("systemctl", "/usr/bin/systemctl"), ("reboot", "/usr/sbin/reboot"),
                           ("shutdown", "/usr/sbin/shutdown")):
            installs.append(f"install -m 0755 {q(str(box.bin / name))} {path}")
        for name in os.listdir(box.bin):
            if name not in ("systemctl", "reboot", "shutdown"):
                installs.append(f"install -m 0755 {q(str(box.bin / name))} /usr/local/bin/{q(name)}")
        lines = [
            "set -e",
            'for folder in /root /run /var/log; do mount -t tmpfs -o mode=0700 host "$folder"; done',
            "mkdir -m 0755 /run/sshd",
            f"mkdir -p {q(str(box.mnt))}/etc/upper {q(str(box.mnt))}/etc/work",
            f"mount -t overlay host -o lowerdir=/etc,upperdir={q(str(box.mnt))}/etc/upper,"
            f"workdir={q(str(box.mnt))}/etc/work /etc",
            "mkdir -p /etc/ansible",
            f"mount --bind {q(str(self.etc_ansible))} /etc/ansible",
            f"mount --bind {q(str(self.boot_id_file))} /proc/sys/kernel/random/boot_id",
            *installs,
            "ip link set lo up",
            f"exec /usr/sbin/sshd -D -e -f {q(str(config))}",
        ]
        script = box.root / "host.sh"
        script.write_text("\n".join(lines) + "\n")
        return script

    def start(self):
        config = self._sshd_config()
        script = self._host_script(config)
        box = self.sandbox
        argv = ["unshare", "--mount", "--net", "--fork", "--kill-child", "--",
                "/bin/sh", str(box._setup_script()), "/bin/sh", str(script)]
        log = open(box.root / "sshd.log", "wb")
        self.process = subprocess.Popen(argv, env={"PATH": sb.SYSTEM_PATH}, stdout=log, stderr=log)
        log.close()
        _wait_for_own_netns(self.process, "the host")
        self.address = self.controller.link(self.process.pid)
        try:
            self.controller.wait_for_ssh(self.address)
        except RuntimeError as error:
            raise RuntimeError(f"{error}; sshd said: {(box.root / 'sshd.log').read_text()}") from None
        return self

    def close(self):
        # unshare ignores SIGTERM while it waits; its --kill-child ends sshd.
        if self.process is not None:
            self.process.kill()
            self.process.wait()
