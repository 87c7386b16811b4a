"""The Ansible role zelvo_configure, run by ansible-playbook against sandboxed
hosts: the example playbook over SSH to two hosts, and a one-play playbook on
the local connection.

The fleet's hosts are reached through a real sshd in each host's namespaces
(fleet_host.py) rather than through a connection plugin that enters them: that
is the transport an operator's fleet uses, so the module upload, the remote
temporary folders, the handlers and the reboot's reconnection are all tested
as they run in the field, and the tests need no plugin of their own.
"""

import json
import re
import shutil
import subprocess

import pytest

import fleet_host as fh
import sandbox as sb
from qxdpdk_scenario import INTEL, install_simulated_package, package_calls
from wizard_host import SAVED_HEADER

HOSTS = ("norq1.example.net", "norq2.example.net")
# The core keys that the example inventory gives each host.
FORBIDDEN = {"norq1.example.net": [0, 4], "norq2.example.net": [0, 8, 16, 24]}
REBOOT_MESSAGE = "Reboot {host} to apply the new DPDK settings (the role reboots only when zelvo_allow_reboot is true)."


def socket_xml(forbidden, ptp_domain=None):
    """norqconfig.xml from the fixture Socket template for a record with these
    forbidden cores and, with a domain, PTP on eth0 with hardware timestamps."""
    lines = [
        '<?xml version="1.0" ?>', "<Norq>",
        "   <Core>", "      <KernelNetworkMode>Socket</KernelNetworkMode>", "   </Core>",
        "   <CPU>", "      <!-- Logical CPUs the service must leave alone -->",
        *[f"      <ForbiddenCore>{core}</ForbiddenCore>" for core in forbidden],
        "   </CPU>",
        "   <Network>", "      <ListenAddress>0.0.0.0</ListenAddress>", "   </Network>",
        "   <Logger>", "      <Level>Info</Level>", "      <Debug>StdOutputLog,SysLog</Debug>", "   </Logger>",
    ]
    if ptp_domain is not None:
        lines += ["   <Ptp>", "      <LockPtpConfiguration>false</LockPtpConfiguration>",
                  f"      <DomainNumber>{ptp_domain}</DomainNumber>", "      <InterfaceName>eth0</InterfaceName>",
                  "      <TimeStamping>hardware</TimeStamping>", "   </Ptp>"]
    return ("\n".join(lines + ["</Norq>"])).encode()


def recap(output):
    """{host: {"ok": n, "changed": n, "failed": n, ...}} from the play recap."""
    found = {}
    for host, counts in re.findall(r"^(\S+)\s+: (ok=.*)$", output, re.M):
        found[host] = {name: int(value) for name, value in re.findall(r"(\w+)=(\d+)", counts)}
    return found


def failure(output, host):
    """The result of the task that failed on `host`."""
    [line] = re.findall(rf"^fatal: \[{re.escape(host)}\]: FAILED! => (.*)$", output, re.M)
    return json.loads(line)


def require_ansible():
    if shutil.which("ansible-playbook") is None:
        pytest.skip("ansible-playbook is not installed (scripts/test installs ansible-core)")


@pytest.fixture
def controller(tmp_path):
    available, reason = sb.sandbox_available()
    if not available:
        pytest.skip(reason)
    require_ansible()
    if not sb.BINARY.exists():
        pytest.fail(f"the program is not built: {sb.BINARY}")
    controller = fh.Controller(tmp_path / "controller")
    yield controller
    controller.close()


@pytest.fixture
def start_host(tmp_path, controller):
    """start_host(name, prepare=None) -> a running SSH host with the fixture
    Socket template; `prepare(sandbox)` may add to it before sshd starts."""
    hosts = []

    def start(name, prepare=None):
        box = sb.Sandbox(tmp_path / name)
        shutil.copy(sb.FIXTURES / "norq" / "norqconfig_socket.xml", box.norq)
        if prepare is not None:
            prepare(box)
        host = fh.SshHost(box, controller)
        hosts.append(host)
        return host.start()

    yield start
    for host in hosts:
        host.close()


def connection_inventory(path, hosts, **host_vars):
    """An inventory that adds to the example one how to reach each host."""
    entries = {name: dict(ansible_host=host.address, ansible_become=False, **host_vars.get(name, {}))
               for name, host in hosts.items()}
    path.write_text(json.dumps({"norq_hosts": {"hosts": entries}}))
    return path


def run_example(controller, inventory, *options):
    result = controller.playbook("-i", str(fh.ANSIBLE_DIR / "inventory.yml"), "-i", str(inventory),
                                 *options, str(fh.ANSIBLE_DIR / "fleet.yml"))
    return result.stdout + result.stderr


@pytest.fixture
def fleet(tmp_path, start_host):
    """The example inventory's two hosts with the CPUs it describes; the first
    one has an older norqconfig.xml, the second none yet."""
    def first(box):
        box.cpus(sockets=1, cores=4, threads=2)
        (box.norq / "norqconfig.xml").write_bytes(b"<Norq/>")

    def second(box):
        box.cpus(sockets=2, cores=8, threads=2)
    hosts = {HOSTS[0]: start_host("host1", first), HOSTS[1]: start_host("host2", second)}
    return hosts, connection_inventory(tmp_path / "hosts.json", hosts)


def test_example_playbook_passes_the_syntax_check(tmp_path):
    require_ansible()
    result = subprocess.run(
        ["ansible-playbook", "--syntax-check", "-i", "inventory.yml", "fleet.yml"], cwd=fh.ANSIBLE_DIR,
        capture_output=True, text=True, env={"PATH": sb.SYSTEM_PATH, "HOME": str(tmp_path), "ANSIBLE_NOCOLOR": "1"})
    assert (result.returncode, result.stdout, result.stderr) == (0, "\nplaybook: fleet.yml\n", "")


def test_fleet_first_run_applies_and_restarts_second_run_changes_nothing(controller, fleet):
    hosts, inventory = fleet
    output = run_example(controller, inventory, "--diff")
    # The diff of what the run changed on the first host.
    assert ("--- before: /usr/share/nostrel/norq/norqconfig.xml\n+++ after: /usr/share/nostrel/norq/norqconfig.xml\n"
            "@@ -1 +1,24 @@\n-<Norq/>\n\\ No newline at end of file\n+<?xml version=\"1.0\" ?>\n+<Norq>\n") in output
    for name, host in hosts.items():
        # The apply task and one restart.
        assert (recap(output)[name]["changed"], recap(output)[name]["failed"]) == (2, 0), output
        assert (host.sandbox.norq / "norqconfig.xml").read_bytes() == socket_xml(FORBIDDEN[name], ptp_domain=24)
        assert host.sandbox.calls_of("systemctl") == [["restart", "norq"]]

    output = run_example(controller, inventory)
    for name, host in hosts.items():
        assert (recap(output)[name]["changed"], recap(output)[name]["failed"]) == (0, 0), output
        assert (host.sandbox.norq / "norqconfig.xml").read_bytes() == socket_xml(FORBIDDEN[name], ptp_domain=24)
        assert host.sandbox.calls_of("systemctl") == [["restart", "norq"]]
        assert host.sandbox.calls_of("reboot") == host.sandbox.calls_of("shutdown") == []


def test_a_broken_record_fails_its_host_with_the_error_line_and_the_other_host_goes_on(
        tmp_path, controller, fleet):
    hosts, _ = fleet
    broken = tmp_path / "broken.cfg"
    broken.write_text(SAVED_HEADER + "dpdk_mode = False\ngarbage\n")
    inventory = connection_inventory(tmp_path / "broken_hosts.json", hosts, **{
        HOSTS[0]: {"zelvo_config": {}, "zelvo_config_file": str(broken)}})
    output = run_example(controller, inventory)

    message = failure(output, HOSTS[0])["msg"]
    saved = re.fullmatch(r"ERROR : Parsing config file '([^']+)': .*", message, re.S).group(1)
    assert message == (f"ERROR : Parsing config file '{saved}': Source contains parsing errors: '{saved}'\n"
                       "\t[line 10]: 'garbage\\n'")
    assert recap(output)[HOSTS[0]]["failed"] == 1
    assert (hosts[HOSTS[0]].sandbox.norq / "norqconfig.xml").read_bytes() == b"<Norq/>"
    assert hosts[HOSTS[0]].sandbox.calls_of("systemctl") == []

    assert (recap(output)[HOSTS[1]]["changed"], recap(output)[HOSTS[1]]["failed"]) == (2, 0), output
    assert (hosts[HOSTS[1]].sandbox.norq / "norqconfig.xml").read_bytes() == socket_xml(FORBIDDEN[HOSTS[1]], 24)
    assert hosts[HOSTS[1]].sandbox.calls_of("systemctl") == [["restart", "norq"]]


def test_a_missing_program_fails_the_task_with_its_path(tmp_path, controller, start_host):
    host = start_host("host1")
    inventory = connection_inventory(tmp_path / "hosts.json", {HOSTS[0]: host},
                                     **{HOSTS[0]: {"zelvo_configure_binary": "/usr/sbin/zelvo_configure_absent"}})
    output = run_example(controller, inventory, "--limit", HOSTS[0])
    assert failure(output, HOSTS[0])["msg"] == (
        "zelvo_configure is not installed: no program at /usr/sbin/zelvo_configure_absent")
    assert not (host.sandbox.norq / "norqconfig.xml").exists()


def folder_bytes(folder):
    return {path.name: path.read_bytes() for path in sorted(folder.iterdir())}


def require_preview():
    if not fh.PREVIEW_BINARY.exists():
        pytest.skip(f"zelvo_preview is not built: {fh.PREVIEW_BINARY}")


def test_check_mode_shows_the_preview_and_touches_no_host(controller, fleet):
    require_preview()
    hosts, inventory = fleet
    before = {name: folder_bytes(host.sandbox.norq) for name, host in hosts.items()}
    output = run_example(controller, inventory, "--check", "--diff")
    for name, host in hosts.items():
        assert (recap(output)[name]["changed"], recap(output)[name]["failed"]) == (1, 0), output
        assert folder_bytes(host.sandbox.norq) == before[name]
        assert host.sandbox.calls_of("systemctl") == []
    # The preview's diff of the real file; the example's cores fit each host.
    assert output.count("--- /usr/share/nostrel/norq/norqconfig.xml\n+++ /usr/share/nostrel/norq/norqconfig.xml\n"
                        "@@ -") == 2
    assert "-<Norq/>\n" in output
    assert "+      <ForbiddenCore>24</ForbiddenCore>\n" in output
    assert "WARNING" not in output

    run_example(controller, inventory)
    output = run_example(controller, inventory, "--check", "--diff")
    for name in hosts:
        assert (recap(output)[name]["changed"], recap(output)[name]["failed"]) == (0, 0), output


def test_check_mode_warns_of_cores_the_host_lacks_and_strict_fails(tmp_path, controller, fleet):
    require_preview()
    hosts, _ = fleet
    warning = "WARNING : core 64 in forbidden_cores is not a logical CPU of this host (0 to 7)"
    inventory = connection_inventory(tmp_path / "cores.json", hosts,
                                     **{HOSTS[0]: {"norq_cores": {"forbidden_cores": [0, 64]}}})
    output = run_example(controller, inventory, "--check", "--limit", HOSTS[0])
    assert (recap(output)[HOSTS[0]]["changed"], recap(output)[HOSTS[0]]["failed"]) == (1, 0), output
    assert "[WARNING]: " + warning in " ".join(output.split())

    output = run_example(controller, inventory, "--check", "--limit", HOSTS[0], "-e", "zelvo_preview_strict=true")
    assert failure(output, HOSTS[0])["msg"] == warning
    assert (hosts[HOSTS[0]].sandbox.norq / "norqconfig.xml").read_bytes() == b"<Norq/>"


def test_check_mode_without_zelvo_preview_fails_and_touches_no_host(tmp_path, controller, start_host):
    host = start_host("host1")
    inventory = connection_inventory(tmp_path / "hosts.json", {HOSTS[0]: host},
                                     **{HOSTS[0]: {"zelvo_preview_binary": "/usr/sbin/zelvo_preview_absent"}})
    output = run_example(controller, inventory, "--limit", HOSTS[0], "--check")
    assert failure(output, HOSTS[0])["msg"] == (
        "check mode needs zelvo_preview, which is not installed: no program at /usr/sbin/zelvo_preview_absent")
    template = (sb.FIXTURES / "norq" / "norqconfig_socket.xml").read_bytes()
    assert folder_bytes(host.sandbox.norq) == {"norqconfig_socket.xml": template}
    assert host.sandbox.calls_of("systemctl") == []


DPDK_RECORD = {"dpdk_mode": True, "nics": [INTEL["Slot"]], "virtual_interface_polling_core": [1],
               "conductor_cores": [2, 3], "use_ptp": False}


def test_dpdk_mode_reboots_only_when_allowed(tmp_path, controller, start_host):
    def dpdk_host(box):
        shutil.copy(sb.FIXTURES / "norq" / "norqconfig_dpdk.xml", box.norq)
        install_simulated_package(box, nics=[INTEL])
    host = start_host("host1", dpdk_host)
    boot_id = host.boot_id()

    inventory = connection_inventory(tmp_path / "hosts.json", {HOSTS[0]: host},
                                     **{HOSTS[0]: {"zelvo_config": DPDK_RECORD}})
    if fh.PREVIEW_BINARY.exists():
        # Check mode knows from the preview that DPDK mode needs a reboot.
        output = run_example(controller, inventory, "--limit", HOSTS[0], "--check")
        assert (recap(output)[HOSTS[0]]["changed"], recap(output)[HOSTS[0]]["failed"]) == (1, 0), output
        assert f'"msg": "{REBOOT_MESSAGE.format(host=HOSTS[0])}"' in output
        assert not (host.sandbox.norq / "norqconfig.xml").exists()
        assert package_calls(host.sandbox, "qxconfig_apply") == package_calls(host.sandbox, "save_config") == []

    output = run_example(controller, inventory, "--limit", HOSTS[0])
    assert (recap(output)[HOSTS[0]]["changed"], recap(output)[HOSTS[0]]["failed"]) == (1, 0), output
    assert f'"msg": "{REBOOT_MESSAGE.format(host=HOSTS[0])}"' in output
    assert b"<KernelNetworkMode>DPDK</KernelNetworkMode>" in (host.sandbox.norq / "norqconfig.xml").read_bytes()
    assert len(package_calls(host.sandbox, "qxconfig_apply")) == 1
    assert host.sandbox.calls_of("shutdown") == host.sandbox.calls_of("reboot") == []
    assert host.sandbox.calls_of("systemctl") == []
    assert host.boot_id() == boot_id

    inventory = connection_inventory(tmp_path / "hosts.json", {HOSTS[0]: host},
                                     **{HOSTS[0]: {"zelvo_config": dict(DPDK_RECORD, conductor_cores=[2, 3, 4])}})
    output = run_example(controller, inventory, "--limit", HOSTS[0], "-e", "zelvo_allow_reboot=true")
    # The apply task and the reboot, after which the host answered again.
    assert (recap(output)[HOSTS[0]]["changed"], recap(output)[HOSTS[0]]["failed"]) == (2, 0), output
    assert host.sandbox.calls_of("shutdown") == [["-r", "0", "Reboot for the new NORQ DPDK settings"]]
    assert host.boot_id() != boot_id
    assert host.sandbox.calls_of("systemctl") == []


LOCAL_PLAYBOOK = """\
- name: Apply a saved configuration on this host
  hosts: localhost
  connection: local
  gather_facts: false
  vars:
    zelvo_config_file: {saved}
    zelvo_configure_binary: {binary}
  roles:
    - zelvo_configure
"""


def test_local_play_applies_once_then_reports_no_change(sandbox):
    require_ansible()
    shutil.copy(sb.FIXTURES / "norq" / "norqconfig_socket.xml", sandbox.norq)
    sandbox.stub("systemctl")
    saved = sandbox.work / "zelvo_config.cfg"
    saved.write_text(SAVED_HEADER + "dpdk_mode = False\nforbidden_cores = [3, 5]\nuse_ptp = False\n\n")
    playbook = sandbox.work / "local.yml"
    playbook.write_text(LOCAL_PLAYBOOK.format(saved=saved, binary=sb.BINARY))
    (sandbox.root / "ansible.cfg").write_text("")
    sandbox.env.update(ANSIBLE_ROLES_PATH=str(fh.ANSIBLE_DIR / "roles"),
                       ANSIBLE_CONFIG=str(sandbox.root / "ansible.cfg"), ANSIBLE_NOCOLOR="1",
                       ANSIBLE_PYTHON_INTERPRETER="/usr/bin/python3", ANSIBLE_LOCALHOST_WARNING="False",
                       # The local connection puts the module's files under root's
                       # home from the password file, not under HOME.
                       ANSIBLE_REMOTE_TEMP=str(sandbox.root / "ansible-remote"),
                       ANSIBLE_LOCAL_TEMP=str(sandbox.root / "ansible-local"))
    expected = socket_xml([3, 5])

    first = sandbox.run(["ansible-playbook", "-i", "localhost,", str(playbook)], timeout=120).stdout.decode()
    assert (recap(first)["localhost"]["changed"], recap(first)["localhost"]["failed"]) == (2, 0), first
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == expected
    assert sandbox.calls_of("systemctl") == [["restart", "norq"]]

    second = sandbox.run(["ansible-playbook", "-i", "localhost,", str(playbook)], timeout=120).stdout.decode()
    assert (recap(second)["localhost"]["changed"], recap(second)["localhost"]["failed"]) == (0, 0), second
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == expected
    assert sandbox.calls_of("systemctl") == [["restart", "norq"]]
