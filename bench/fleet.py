"""The fleet figure: the role's wall time against a play that runs
ansible.builtin.command: /bin/true on the same hosts.

    bench/fleet [N ...]        (default: 8 32; root, a debug or release build)

Each host is a real sshd in its own namespaces (tests/e2e/fleet_host.py).
The collection is built and installed as an operator does. Both plays use the
example's settings: no fact gathering, forks = N, one SSH connection per
host (ControlMaster, pipelining). For each N it prints the role's first run
(hosts without norqconfig.xml), its no-change run and the /bin/true play, each
the median of three runs, and the two ratios.
"""

import json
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
RUNS = 3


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


def measure(count, work, collections):
    root = work / f"n{count}"
    controller, hosts, inventory = fleet(root, count, collections)
    true_play = root / "true.yml"
    true_play.write_text(TRUE_PLAY)
    example = str(fh.EXAMPLES_DIR / "fleet.yml")
    try:
        timed(controller, "-i", str(inventory), str(true_play))  # opens the shared connections
        baseline = statistics.median(timed(controller, "-i", str(inventory), str(true_play)) for _ in range(RUNS))
        first = []
        for _ in range(RUNS):
            for host in hosts:
                (host.sandbox.norq / "norqconfig.xml").unlink(missing_ok=True)
            first.append(timed(controller, "-i", str(inventory), example))
        again = statistics.median(timed(controller, "-i", str(inventory), example) for _ in range(RUNS))
    finally:
        for host in hosts:
            host.close()
        controller.close()
    first = statistics.median(first)
    print(f"N={count}: /bin/true play {baseline:.2f} s; role first run {first:.2f} s ({first / baseline:.2f}x); "
          f"role no-change run {again:.2f} s ({again / baseline:.2f}x)", flush=True)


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
