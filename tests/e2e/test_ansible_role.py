"""The collection nostrel.zelvo, built and installed with ansible-galaxy, its
role run by ansible-playbook against sandboxed hosts: the example playbook over
SSH to two hosts, and a one-play playbook on the local connection.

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
from qxdpdk_scenario import INTEL, install_simulated_package, package_calls, package_log
from wizard_host import SAVED_HEADER

HOSTS = ("norq1.example.net", "norq2.example.net")
# The core keys that the example inventory gives each host.
FORBIDDEN = {"norq1.example.net": [0, 4], "norq2.example.net": [0, 8, 16, 24]}
REBOOT_MESSAGE = ("Reboot {host} to apply the new DPDK settings (the role reboots only when "
                  "zelvo_configure_allow_reboot is true).")
# The hosts have no systemd, so the role is told which service manager to use.
SERVICE_MANAGER = {"zelvo_configure_service_manager": "systemd"}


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


@pytest.fixture(scope="module")
def collections(tmp_path_factory):
    """The collection as an operator gets it: built, then installed."""
    require_ansible()
    return fh.install_collection(tmp_path_factory.mktemp("collection"))


@pytest.fixture
def controller(tmp_path, collections):
    available, reason = sb.sandbox_available()
    if not available:
        pytest.skip(reason)
    if not sb.BINARY.exists():
        pytest.fail(f"the program is not built: {sb.BINARY}")
    controller = fh.Controller(tmp_path / "controller", collections)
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
    entries = {name: dict(ansible_host=host.address, ansible_become=False, **SERVICE_MANAGER) | host_vars.get(name, {})
               for name, host in hosts.items()}
    path.write_text(json.dumps({"norq_hosts": {"hosts": entries}}))
    return path


def run_example(controller, inventory, *options):
    result = controller.playbook("-i", str(fh.EXAMPLES_DIR / "inventory.yml"), "-i", str(inventory),
                                 *options, str(fh.EXAMPLES_DIR / "fleet.yml"))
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


def test_example_playbook_passes_the_syntax_check(tmp_path, collections):
    result = subprocess.run(
        ["ansible-playbook", "--syntax-check", "-i", "inventory.yml", "fleet.yml"], cwd=fh.EXAMPLES_DIR,
        capture_output=True, text=True, env={"PATH": sb.SYSTEM_PATH, "HOME": str(tmp_path), "ANSIBLE_NOCOLOR": "1",
                                             "ANSIBLE_COLLECTIONS_PATH": str(collections)})
    assert (result.returncode, result.stdout, result.stderr) == (0, "\nplaybook: fleet.yml\n", "")


def test_the_collection_passes_ansible_lint_with_the_production_profile(tmp_path, collections):
    if shutil.which("ansible-lint") is None:
        pytest.skip("ansible-lint is not installed (scripts/test installs it)")
    # The installed copy lets the example's play name the role by its full name.
    result = subprocess.run(["ansible-lint", "--offline", "--nocolor", "--profile", "production"],
                            cwd=fh.COLLECTION_DIR, capture_output=True, text=True,
                            env={"PATH": sb.SYSTEM_PATH, "HOME": str(tmp_path),
                                 "ANSIBLE_COLLECTIONS_PATH": str(collections)})
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Passed with production profile: 0 failure(s), 0 warning(s)" in result.stdout + result.stderr


def backups(host):
    return {path.name: path.read_bytes() for path in host.sandbox.norq.glob("norqconfig.xml.*~")}


def test_fleet_first_run_applies_and_restarts_second_run_changes_nothing(controller, fleet):
    hosts, inventory = fleet
    output = run_example(controller, inventory, "--diff", "-v", "-e", "zelvo_configure_backup=true")
    # Only the first host had a file to keep; the task names the copy.
    [(name, kept)] = backups(hosts[HOSTS[0]]).items()
    assert kept == b"<Norq/>"
    assert f'"backup_file": "/usr/share/nostrel/norq/{name}"' in output
    assert backups(hosts[HOSTS[1]]) == {}
    # The diff of what the run changed on the first host.
    assert ("--- before: /usr/share/nostrel/norq/norqconfig.xml\n+++ after: /usr/share/nostrel/norq/norqconfig.xml\n"
            "@@ -1 +1,24 @@\n-<Norq/>\n\\ No newline at end of file\n+<?xml version=\"1.0\" ?>\n+<Norq>\n") in output
    for name, host in hosts.items():
        # The apply task and one restart.
        assert (recap(output)[name]["changed"], recap(output)[name]["failed"]) == (2, 0), output
        assert (host.sandbox.norq / "norqconfig.xml").read_bytes() == socket_xml(FORBIDDEN[name], ptp_domain=24)
        assert host.restarts() == [["restart", "norq"]]

    output = run_example(controller, inventory, "-e", "zelvo_configure_backup=true")
    for name, host in hosts.items():
        assert (recap(output)[name]["changed"], recap(output)[name]["failed"]) == (0, 0), output
        assert (host.sandbox.norq / "norqconfig.xml").read_bytes() == socket_xml(FORBIDDEN[name], ptp_domain=24)
        assert host.restarts() == [["restart", "norq"]]
        assert host.sandbox.calls_of("reboot") == host.sandbox.calls_of("shutdown") == []
        # No change, no copy.
        assert len(backups(host)) == (1 if name == HOSTS[0] else 0)


# host variables of the first host -> the message that fails it
BROKEN = {
    # The error line names the file the operator gave, not the host's copy.
    "a file the program cannot parse": (
        lambda broken: {"zelvo_configure_config_file": str(broken)},
        lambda broken: f"ERROR : Parsing config file '{broken}': Source contains parsing errors: '{broken}'\n"
                       "\t[line 10]: 'garbage\\n'"),
    # What an INI inventory gives: a text, which the program would count as
    # true; refused on the controller before the host is reached.
    "a text for a switch": (
        lambda broken: {"norq_host": {"use_ptp": "false"}},
        lambda broken: "the value of key 'use_ptp' in section 'zelvo_config' must be a boolean: give true or "
                       "false, unquoted, not the text 'false'"),
}


@pytest.mark.parametrize("host_vars, message", BROKEN.values(), ids=BROKEN.keys())
def test_a_broken_record_fails_its_host_untouched_and_the_other_host_goes_on(
        tmp_path, controller, fleet, host_vars, message):
    hosts, _ = fleet
    broken = tmp_path / "broken.cfg"
    broken.write_text(SAVED_HEADER + "dpdk_mode = False\ngarbage\n")
    inventory = connection_inventory(tmp_path / "broken_hosts.json", hosts, **{HOSTS[0]: host_vars(broken)})
    output = run_example(controller, inventory)

    assert failure(output, HOSTS[0])["msg"] == message(broken)
    assert recap(output)[HOSTS[0]]["failed"] == 1
    assert (hosts[HOSTS[0]].sandbox.norq / "norqconfig.xml").read_bytes() == b"<Norq/>"
    assert hosts[HOSTS[0]].restarts() == []
    assert hosts[HOSTS[0]].fact() is None

    assert (recap(output)[HOSTS[1]]["changed"], recap(output)[HOSTS[1]]["failed"]) == (2, 0), output
    assert (hosts[HOSTS[1]].sandbox.norq / "norqconfig.xml").read_bytes() == socket_xml(FORBIDDEN[HOSTS[1]], 24)
    assert hosts[HOSTS[1]].restarts() == [["restart", "norq"]]


def test_a_host_without_values_of_its_own_takes_the_sites(tmp_path, controller, start_host):
    host = start_host("host9")
    inventory = connection_inventory(tmp_path / "hosts.json", {"norq9.example.net": host})
    output = run_example(controller, inventory, "--limit", "norq9.example.net")
    assert (recap(output)["norq9.example.net"]["changed"], recap(output)["norq9.example.net"]["failed"]) == (2, 0), \
        output
    written = (host.sandbox.norq / "norqconfig.xml").read_bytes()
    assert b"<DomainNumber>24</DomainNumber>" in written and b"ForbiddenCore" not in written


def test_a_missing_program_fails_the_task_with_its_path(tmp_path, controller, start_host):
    host = start_host("host1")
    inventory = connection_inventory(tmp_path / "hosts.json", {HOSTS[0]: host},
                                     **{HOSTS[0]: {"zelvo_configure_binary": "/usr/sbin/zelvo_configure_absent"}})
    output = run_example(controller, inventory, "--limit", HOSTS[0])
    assert failure(output, HOSTS[0])["msg"] == (
        "zelvo_configure is not installed: no program at /usr/sbin/zelvo_configure_absent (install the package "
        "zelvo-configure on the host, or name its package file on the controller in zelvo_configure_package)")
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
        # The apply task and the restart that would follow.
        assert (recap(output)[name]["changed"], recap(output)[name]["failed"]) == (2, 0), output
        assert folder_bytes(host.sandbox.norq) == before[name]
        # The service module asked for the service's state and restarted nothing.
        assert host.sandbox.calls_of("systemctl") == [["show", "norq"]]
    # The restart handler says that it would restart.
    assert output.count("RUNNING HANDLER [nostrel.zelvo.zelvo_configure : Restart the norq service]") == 1
    assert sorted(re.findall(r"^changed: \[(\S+)\]$", output.split("RUNNING HANDLER")[1], re.M)) == list(HOSTS)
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
                                     **{HOSTS[0]: {"norq_host": {"forbidden_cores": [0, 64]}}})
    output = run_example(controller, inventory, "--check", "--limit", HOSTS[0])
    assert (recap(output)[HOSTS[0]]["changed"], recap(output)[HOSTS[0]]["failed"]) == (2, 0), output
    assert "[WARNING]: " + warning in " ".join(output.split())

    output = run_example(controller, inventory, "--check", "--limit", HOSTS[0], "-e", "zelvo_configure_preview_strict=true")
    assert failure(output, HOSTS[0])["msg"] == warning
    assert (hosts[HOSTS[0]].sandbox.norq / "norqconfig.xml").read_bytes() == b"<Norq/>"


def test_check_mode_without_zelvo_preview_fails_and_touches_no_host(tmp_path, controller, start_host):
    host = start_host("host1")
    inventory = connection_inventory(tmp_path / "hosts.json", {HOSTS[0]: host},
                                     **{HOSTS[0]: {"zelvo_configure_preview_binary": "/usr/sbin/zelvo_preview_absent"}})
    output = run_example(controller, inventory, "--limit", HOSTS[0], "--check")
    assert failure(output, HOSTS[0])["msg"] == (
        "check mode needs zelvo_preview, which is not installed: no program at /usr/sbin/zelvo_preview_absent")
    template = (sb.FIXTURES / "norq" / "norqconfig_socket.xml").read_bytes()
    assert folder_bytes(host.sandbox.norq) == {"norqconfig_socket.xml": template}
    assert host.sandbox.calls_of("systemctl") == []


DPDK_RECORD = {"dpdk_mode": True, "nics": [INTEL["Slot"]], "virtual_interface_polling_core": [1],
               "conductor_cores": [2, 3], "use_ptp": False}
SECOND_INTEL = dict(INTEL, Slot="0000:3b:00.1")


@pytest.fixture
def dpdk_host(tmp_path, controller, start_host):
    """dpdk_host(**scenario) -> (host, run) for one host with the DPDK
    template and the simulated package; run(record, *options) runs the
    example on it and returns (changed, failed, reboot notice shown, output)."""
    def start(**scenario):
        def prepare(box):
            shutil.copy(sb.FIXTURES / "norq" / "norqconfig_dpdk.xml", box.norq)
            install_simulated_package(box, **scenario)
        host = start_host("host1", prepare)

        def run(record, *options):
            inventory = connection_inventory(tmp_path / "hosts.json", {HOSTS[0]: host},
                                             **{HOSTS[0]: {"zelvo_configure_config": record}})
            output = run_example(controller, inventory, "--limit", HOSTS[0], *options)
            counts = recap(output)[HOSTS[0]]
            notice = "[WARNING]: " + REBOOT_MESSAGE.format(host=HOSTS[0]) in " ".join(output.split())
            return counts["changed"], counts["failed"], notice, output
        return host, run
    return start


def test_dpdk_changed_follows_the_hand_over_and_an_owed_reboot_is_announced_until_it_happened(dpdk_host):
    host, run = dpdk_host(nics=[INTEL, SECOND_INTEL])
    boot_id = host.boot_id()
    nics_only = dict(DPDK_RECORD, nics=[SECOND_INTEL["Slot"]])
    check = ("--check",) if fh.PREVIEW_BINARY.exists() else None
    # (record, options, (changed, failed, reboot notice), settings tool runs so far)
    rows = [
        # Check mode learns from the preview that the package would be called.
        (DPDK_RECORD, check, (1, 0, True), 0),
        (DPDK_RECORD, (), (1, 0, True), 1),
        # Nothing new: the package is not called again, the owed reboot is still told.
        (DPDK_RECORD, (), (0, 0, True), 1),
        # Only the NICs change: norqconfig.xml stays, QXDPDK receives them.
        (nics_only, check, (1, 0, True), 1),
        (nics_only, (), (1, 0, True), 2),
        # The owed reboot is done when allowed, although nothing changed.
        (nics_only, ("-e", "zelvo_configure_allow_reboot=true"), (1, 0, False), 2),
        # The host has booted since: nothing is owed.
        (nics_only, (), (0, 0, False), 2),
    ]
    template_output = None
    for number, (record, options, outcome, applies) in enumerate(rows):
        if options is None:
            continue
        changed, failed, notice, output = run(record, *options)
        assert (changed, failed, notice) == outcome, f"row {number}: {output}"
        assert len(package_calls(host.sandbox, "qxconfig_apply")) == applies, f"row {number}"
        if number == 1:
            template_output = (host.sandbox.norq / "norqconfig.xml").read_bytes()
            assert b"<KernelNetworkMode>DPDK</KernelNetworkMode>" in template_output
            assert host.fact() == {"handover_digest": host.fact()["handover_digest"], "reboot_owed": True,
                                   "boot_id": boot_id.strip()}
    assert (host.sandbox.norq / "norqconfig.xml").read_bytes() == template_output
    assert [call["repr"].split("]")[0] for call in package_calls(host.sandbox, "save_config")] == [
        f"[(['{INTEL['Slot']}'", f"[(['{SECOND_INTEL['Slot']}'"]
    assert host.sandbox.calls_of("shutdown") == [["-r", "0", "Reboot for the new NORQ DPDK settings"]]
    assert host.boot_id() != boot_id
    assert host.fact()["reboot_owed"] is False
    assert host.restarts() == []


def test_a_failed_settings_tool_owes_the_reboot_and_the_fixed_run_hands_over_again(dpdk_host):
    host, run = dpdk_host(nics=[INTEL], apply={"status": 1, "stderr": "the settings tool broke\n"})
    changed, failed, notice, output = run(DPDK_RECORD)
    assert (failed, notice) == (1, True), output
    assert failure(output, HOSTS[0])["msg"].startswith("ERROR : Failed to apply the QXDPDK configuration - ")
    assert host.fact()["reboot_owed"] is True and "handover_digest" not in host.fact()

    scenario = host.sandbox.tools / "scenario.json"
    scenario.write_text(json.dumps({key: value for key, value in json.loads(scenario.read_text()).items()
                                    if key != "apply"}))
    # The package works again: the same record is handed over again.
    assert run(DPDK_RECORD)[:3] == (1, 0, True)
    assert run(DPDK_RECORD)[:3] == (0, 0, True)
    assert len(package_calls(host.sandbox, "qxconfig_apply")) == 2
    assert host.sandbox.calls_of("shutdown") == []


LOCAL_PLAYBOOK = """\
- name: Apply a saved configuration on this host
  hosts: localhost
  connection: local
  gather_facts: false
  vars:
    zelvo_configure_config_file: {saved}
    zelvo_configure_binary: {binary}
    zelvo_configure_preview_binary: {preview}
    zelvo_configure_service_manager: systemd
  roles:
    - nostrel.zelvo.zelvo_configure
"""


def test_local_play_applies_once_then_reports_no_change(sandbox, collections):
    shutil.copy(sb.FIXTURES / "norq" / "norqconfig_socket.xml", sandbox.norq)
    sandbox.stub("systemctl", by_arg={"show": {"stdout": fh.SERVICE_STATE}})
    saved = sandbox.work / "zelvo_config.cfg"
    saved.write_text(SAVED_HEADER + "dpdk_mode = False\nforbidden_cores = [3, 5]\nuse_ptp = False\n\n")
    playbook = sandbox.work / "local.yml"
    playbook.write_text(LOCAL_PLAYBOOK.format(saved=saved, binary=sb.BINARY, preview=sb.PREVIEW))
    (sandbox.root / "ansible.cfg").write_text("")
    sandbox.env.update(ANSIBLE_COLLECTIONS_PATH=str(collections),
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
    assert [call for call in sandbox.calls_of("systemctl") if call[0] == "restart"] == [["restart", "norq"]]

    second = sandbox.run(["ansible-playbook", "-i", "localhost,", str(playbook)], timeout=120).stdout.decode()
    assert (recap(second)["localhost"]["changed"], recap(second)["localhost"]["failed"]) == (0, 0), second
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == expected
    assert [call for call in sandbox.calls_of("systemctl") if call[0] == "restart"] == [["restart", "norq"]]


CUT_OFF = "WARNING : NIC {nic} ({interface}) {why}: after the reboot this host may be unreachable"

# The first host's NIC, its interface and what that interface carries ->
# (PCI tree, extra interfaces, commands, host variables, interface, reason).
ACTIVE_NICS = {
    # A second interface holds the default route; the SSH session stays on eth0.
    "default route": ({INTEL["Slot"]: ["eth1"]}, ["eth1"],
                      [["ip", "link", "set", "eth1", "up"], ["ip", "route", "add", "default", "dev", "eth1"]], {},
                      "eth1", "holds the default route"),
    # The NIC is the one the controller reaches the host by, and become drops
    # SSH_CONNECTION as sudo does: the session is known from the address the
    # controller connects to (without it the reason would be the routed address).
    "SSH session under become": ({INTEL["Slot"]: ["eth0"]}, [], [],
                                 {"ansible_become": True, "ansible_become_method": "su",
                                  "ansible_become_exe": "env -u SSH_CONNECTION su"},
                                 "eth0", "carries the current SSH session"),
}
# Ansible skips become from root to root unless told otherwise.
BECOME_AS_ROOT = "[privilege_escalation]\nbecome_allow_same_user = True\n"


@pytest.mark.parametrize("row", ACTIVE_NICS.values(), ids=ACTIVE_NICS.keys())
def test_a_dpdk_record_that_would_cut_its_host_off_fails_it_unless_allowed(tmp_path, controller, start_host, row):
    require_preview()
    pci, interfaces, network, connection_vars, interface, why = row

    def first(box):
        shutil.copy(sb.FIXTURES / "norq" / "norqconfig_dpdk.xml", box.norq)
        install_simulated_package(box, nics=[INTEL], numa_nodes=1)
        box.pci(pci)
        box.interfaces = interfaces
        box.network = network

    def second(box):
        box.cpus(sockets=2, cores=8, threads=2)
    hosts = {HOSTS[0]: start_host("host1", first), HOSTS[1]: start_host("host2", second)}
    inventory = connection_inventory(tmp_path / "hosts.json", hosts,
                                     **{HOSTS[0]: dict(connection_vars, zelvo_configure_config=DPDK_RECORD)})
    line = CUT_OFF.format(nic=INTEL["Slot"], interface=interface, why=why)
    if connection_vars.get("ansible_become"):
        controller.config.write_text(BECOME_AS_ROOT)
    first_host = hosts[HOSTS[0]]

    for options in (("--check",), ()):
        output = run_example(controller, inventory, *options)
        assert failure(output, HOSTS[0])["msg"] == line, output
        assert recap(output)[HOSTS[0]]["failed"] == 1
        assert not (first_host.sandbox.norq / "norqconfig.xml").exists()
        # The package received nothing.
        assert [call for name in ("reserve_nic", "save_config", "qxconfig_apply")
                for call in package_calls(first_host.sandbox, name)] == []
        assert first_host.fact() is None
        assert (recap(output)[HOSTS[1]]["changed"], recap(output)[HOSTS[1]]["failed"]) == (2, 0), output
    assert (hosts[HOSTS[1]].sandbox.norq / "norqconfig.xml").read_bytes() == socket_xml(FORBIDDEN[HOSTS[1]], 24)

    output = run_example(controller, inventory, "--limit", HOSTS[0], "-e", "zelvo_configure_allow_active_nics=true")
    assert (recap(output)[HOSTS[0]]["changed"], recap(output)[HOSTS[0]]["failed"]) == (1, 0), output
    assert "[WARNING]: " + line in " ".join(output.split())
    assert b"<KernelNetworkMode>DPDK</KernelNetworkMode>" in (first_host.sandbox.norq / "norqconfig.xml").read_bytes()
    assert len(package_calls(first_host.sandbox, "qxconfig_apply")) == 1
    assert first_host.fact()["reboot_owed"] is True
