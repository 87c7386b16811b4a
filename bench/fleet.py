"""The fleet figure: the role's wall time against a play that runs
ansible.builtin.command: /bin/true on the same hosts.

    bench/fleet [N ...]        (default: 8 32; root, a debug or release build)

Each host is a real sshd in its own namespaces (tests/e2e/fleet_host.py).
The collection is built and installed as an operator does. Both plays use the
example's settings: no fact gathering, forks = N, one SSH connection per
host (ControlMaster, pipelining). For each N it times the role's first run
(hosts without norqconfig.xml or the role's local fact) and its no-change run,
each followed at once by the /bin/true play, FLEET_RUNS times (default 5), and
prints the median, smallest and largest time and ratio of these pairs: on a
shared machine the load changes between runs, and a pair shares it.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

import fleet_host as fh  # noqa: E402
import sandbox as sb  # noqa: E402

RECORD = {"dpdk_mode": False, "forbidden_cores": [0, 4], "use_ptp": False}
TRUE_PLAY = """\
- name: Run /bin/true everywhere
  hosts: norq_hosts
  become: true
  gather_facts: false
  tasks:
    - name: Run /bin/true
      ansible.builtin.command: /bin/true
      changed_when: false
"""
RUNS = int(os.environ.get("FLEET_RUNS", "5"))


def fleet(root, count, collections):
    controller = fh.Controller(root / "controller", collections)
    controller.config.write_text(
        f"[defaults]\nforks = {count}\n\n[ssh_connection]\npipelining = True\n"
        f"ssh_args = -o ControlMaster=auto -o ControlPersist=60s -o UserKnownHostsFile=/dev/null "
        f"-o StrictHostKeyChecking=no -o LogLevel=ERROR\n")
    hosts = []
    for n in range(count):
        box = sb.Sandbox(root / f"host{n}")
        box.cpus(sockets=1, cores=4, threads=2)
        (box.norq / "norqconfig_socket.xml").write_bytes((sb.FIXTURES / "norq" / "norqconfig_socket.xml").read_bytes())
        hosts.append(fh.SshHost(box, controller).start())
    inventory = root / "hosts.json"
    inventory.write_text(json.dumps({"norq_hosts": {
        "vars": {"zelvo_configure_config": RECORD, "zelvo_configure_service_manager": "systemd",
                 "ansible_become": False},
        "hosts": {f"h{n}": {"ansible_host": host.address} for n, host in enumerate(hosts)}}}))
    return controller, hosts, inventory


def timed(controller, *args):
    env = controller.environment()
    env.pop("ANSIBLE_SSH_ARGS")  # the bench's ansible.cfg shares connections
    start = time.monotonic()
    result = subprocess.run(controller.inside(["ansible-playbook", *args]), capture_output=True, text=True,
                            cwd=controller.root, env=env, timeout=1800)
    elapsed = time.monotonic() - start
    if result.returncode != 0:
        raise RuntimeError(result.stdout + result.stderr)
    return elapsed


def spread(values):
    return f"{statistics.median(values):.2f} ({min(values):.2f} to {max(values):.2f})"


def pairs(run_role, run_true, prepare=lambda: None):
    """Role and /bin/true runs interleaved, so that a change of the machine's
    load falls on both sides; returns the role's times and the ratios."""
    role_times, ratios = [], []
    for _ in range(RUNS):
        prepare()
        role = run_role()
        role_times.append(role)
        ratios.append(role / run_true())
    return role_times, ratios


def measure(count, work, collections):
    root = work / f"n{count}"
    controller, hosts, inventory = fleet(root, count, collections)
    true_play = root / "true.yml"
    true_play.write_text(TRUE_PLAY)
    example = str(fh.EXAMPLES_DIR / "fleet.yml")

    def run_role():
        return timed(controller, "-i", str(inventory), example)

    def run_true():
        return timed(controller, "-i", str(inventory), str(true_play))

    def unconfigure():
        for host in hosts:
            (host.sandbox.norq / "norqconfig.xml").unlink(missing_ok=True)
            (host.etc_ansible / fh.FACT.removeprefix("ansible/")).unlink(missing_ok=True)

    try:
        run_true()  # opens the shared connections
        first, first_ratios = pairs(run_role, run_true, unconfigure)
        again, again_ratios = pairs(run_role, run_true)
    finally:
        # The shared connections would otherwise linger for ControlPersist.
        for socket in (controller.home / ".ansible" / "cp").glob("*"):
            subprocess.run(controller.inside(["ssh", "-O", "exit", "-S", str(socket), "host"]), capture_output=True)
        for host in hosts:
            host.close()
        controller.close()
    print(f"N={count}, {RUNS} interleaved pairs, median (min to max):\n"
          f"  first run:     role {spread(first)} s, role / true {spread(first_ratios)}\n"
          f"  no-change run: role {spread(again)} s, role / true {spread(again_ratios)}", flush=True)


def main(argv):
    counts = [int(arg) for arg in argv] or [8, 32]
    available, reason = sb.sandbox_available()
    if not available:
        sys.exit("bench/fleet: " + reason)
    with tempfile.TemporaryDirectory(prefix="zelvo-fleet-") as folder:
        work = Path(folder)
        collections = fh.install_collection(work)
        for count in counts:
            measure(count, work, collections)


if __name__ == "__main__":
    main(sys.argv[1:])
