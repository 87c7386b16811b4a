#!/usr/bin/python
"""Applies a saved configuration with `zelvo_configure -c`; changed means
that the host received something new. In check mode asks zelvo_preview."""

DOCUMENTATION = r"""
module: zelvo_apply
short_description: Apply a saved NORQ configuration with zelvo_configure -c
description:
  - Takes the record as I(content), as a saved file on the controller
    (I(config_file)) or as the keys of the section zelvo_config (I(config),
    rendered with the filter C(nostrel.zelvo.zelvo_saved_file), which refuses
    values that the program would read back as others).
  - Writes it to a private temporary file on the host and asks
    C(zelvo_preview) what applying it would do. When neither
    C(norqconfig.xml) nor, in DPDK mode, what QXDPDK would receive differs
    from the last hand-over that succeeded, nothing is run and the task is
    not changed.
  - Otherwise runs C(zelvo_configure -c) on it. The task is changed when the
    bytes of C(norqconfig.xml) changed or, in DPDK mode, when QXDPDK received
    something new.
  - The local fact C(/etc/ansible/facts.d/zelvo_configure.fact), read as
    C(ansible_local.zelvo_configure), keeps a digest of the last hand-over
    that succeeded and whether a reboot is owed; an owed reboot is forgotten
    once the host has booted since (its boot id changed).
  - A non-zero status fails the task with the program's error line, naming
    the record as I(record_name).
  - In check mode it runs C(zelvo_preview) only, which writes nothing; with
    C(--diff) its diff is shown, and its warnings about the host become
    warnings of the task.
  - In DPDK mode, in real runs and in check mode, a NIC that the record hands
    over while it carries the host's own traffic (its default route, an
    address with a route, the SSH session) fails the task with
    C(zelvo_preview)'s lines before anything is applied, unless
    I(allow_active_nics) is true, which makes them warnings.
  - While a reboot is owed, on every run and a failed one too, the task
    warns that the host needs it, or with I(allow_reboot) reboots it (as
    C(ansible.builtin.reboot) does).
  - With I(package), first copies that package file to the host and
    installs it with the host's package manager (apt, or dnf for an RPM)
    when the installed version differs.
version_added: 1.0.0
author: ZELVO maintainers (@nostrel)
options:
  content: {description: The saved configuration's text., type: str}
  config_file: {description: "A saved configuration file on the controller, found as the file lookup finds it.",
                type: str}
  config: {description: The keys of the section zelvo_config., type: dict}
  package: {description: A .deb or .rpm of zelvo_configure on the controller., type: str}
  allow_reboot: {description: Reboot the host while a DPDK-mode reboot is owed., type: bool, default: false}
  record_name: {description: How the operator gave the record; failures name it instead of the host's copy.,
                type: str, default: the record}
  binary: {description: Path of zelvo_configure., type: path, default: /usr/sbin/zelvo_configure}
  preview_binary: {description: Path of zelvo_preview., type: path, default: /usr/sbin/zelvo_preview}
  preview_strict: {description: In check mode pass --strict to zelvo_preview., type: bool, default: false}
  allow_active_nics: {description: "Hand over NICs that carry the host's own traffic, with a warning, instead of
                      failing.", type: bool, default: false}
  ssh_server: {description: "The host's address that the SSH connection reaches, for zelvo_preview when the
               module's environment has no SSH_CONNECTION (which sudo drops); empty: none.", type: str,
               default: ""}
  norqconfig: {description: The file that zelvo_configure writes., type: path,
               default: /usr/share/nostrel/norq/norqconfig.xml}
  backup: {description: Keep a timestamped copy of the previous norqconfig.xml when it changes., type: bool,
           default: false}
  fact_file: {description: The local fact that keeps the last hand-over and an owed reboot., type: path,
              default: /etc/ansible/facts.d/zelvo_configure.fact}
"""

EXAMPLES = r"""
- name: Apply a saved configuration
  nostrel.zelvo.zelvo_apply:
    content: "{{ lookup('ansible.builtin.file', 'site.cfg', rstrip=false) }}"
    record_name: site.cfg
    backup: true
"""

RETURN = r"""
norqconfig_changed: {description: The bytes of norqconfig.xml changed (or in check mode would)., type: bool,
                     returned: always}
reboot_needed: {description: This run handed settings to QXDPDK (or in check mode would)., type: bool, returned: always}
reboot_owed: {description: A hand-over took place since the host last booted; reboot it to apply., type: bool,
              returned: always}
rebooted: {description: The host was rebooted for an owed reboot., type: bool, returned: when it was}
backup_file: {description: The copy of the previous norqconfig.xml., type: str, returned: changed and backup}
rc: {description: The exit status of zelvo_configure., type: int, returned: when it ran}
preview_status: {description: "Check mode: the exit status of zelvo_preview (0 no change, 1 a change).", type: int,
                 returned: check mode}
stdout: {description: The program's output., type: str, returned: always}
"""

import hashlib
import json
import os
import re
import tempfile

from ansible.module_utils.basic import AnsibleModule

REBOOT_NOTICE = "You need to reboot the system to apply the new configuration"
ROOT_REQUIRED = "Please run as root"
# zelvo_preview shows the hand-over to QXDPDK, which only a DPDK-mode
# application on Linux makes, under this line, each item indented.
PREVIEW_HANDOVER = "QXDPDK would receive:"
INSTALL_HINT = (" (install the package zelvo-configure on the host, or name its package file on the controller"
                " in zelvo_configure_package)")
BOOT_ID = "/proc/sys/kernel/random/boot_id"
# The programs print no colour when NO_COLOR is set; any left is removed.
NO_COLOUR = {"NO_COLOR": "1"}
# How zelvo_preview ends each line about a NIC that carries the host's own
# traffic and would be handed over.
CUT_OFF_SUFFIX = ": after the reboot this host may be unreachable"
COLOUR = re.compile(r"\x1b\[[0-9;]*m")


def plain(text):
    return COLOUR.sub("", text)


def warning_lines(stdout):
    return [line for line in plain(stdout).splitlines() if line.startswith("WARNING : ")]


def cut_off_lines(stdout):
    return [line for line in warning_lines(stdout) if line.endswith(CUT_OFF_SUFFIX)]


def error_lines(stdout):
    """The program's error lines; a parsing error continues on lines that
    start with a tab."""
    found = []
    for line in plain(stdout).splitlines():
        if line.startswith("ERROR : "):
            found.append(line)
        elif line.startswith("\t") and found:
            found[-1] += "\n" + line
    return found


def failure_message(stdout, stderr, status):
    """The program's own words for a failed run: its error lines, else its
    warnings (which --strict counts as trouble), else its last line of output,
    else its status."""
    found = error_lines(stdout) or warning_lines(stdout)
    if found:
        return "\n".join(found)
    for stream in (stdout, stderr):
        lines = [line for line in plain(stream).splitlines() if line.strip()]
        if lines:
            if lines[-1] == ROOT_REQUIRED:
                return ROOT_REQUIRED + " (give the play or the role become: true)"
            return lines[-1]
    return "exited with status %d and printed nothing" % status


def handover_lines(stdout):
    """The preview's summary of what QXDPDK would receive, empty outside
    DPDK mode."""
    lines = plain(stdout).splitlines()
    if PREVIEW_HANDOVER not in lines:
        return []
    start = lines.index(PREVIEW_HANDOVER)
    end = start + 1
    while end < len(lines) and lines[end].startswith("  "):
        end += 1
    return lines[start:end]


def handover_digest(stdout, content):
    """What a DPDK-mode application hands over: the request that the preview
    shows, and the record, whose NIC synchronisation settings go to the
    service's own script. None outside DPDK mode."""
    lines = handover_lines(stdout)
    if not lines:
        return None
    return hashlib.sha256(("\n".join(lines) + "\n\n" + content).encode("utf-8", "surrogateescape")).hexdigest()


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def diff_text(data):
    return (data or b"").decode("utf-8", errors="replace")


def write_private(path, text):
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(descriptor, "wb") as f:
        f.write(text.encode("utf-8", errors="surrogateescape"))


class HostState:
    """The local fact: {"handover_digest": ..., "reboot_owed": bool,
    "boot_id": the boot during which the owed hand-over took place}."""

    def __init__(self, module):
        self.module = module
        self.path = module.params["fact_file"]
        self.boot_id = (read_bytes(BOOT_ID) or b"").decode().strip()
        self.saved = self._load()
        self.fact = dict(self.saved)
        if self.fact.get("reboot_owed") and self.fact.get("boot_id") != self.boot_id:
            self.fact.update(reboot_owed=False, boot_id=None)

    def _load(self):
        data = read_bytes(self.path)
        if data is None:
            return {}
        try:
            fact = json.loads(data)
        except ValueError:
            fact = None
        if not isinstance(fact, dict):
            self.module.warn("%s is not a JSON object; it is written anew" % self.path)
            return {}
        return fact

    @property
    def reboot_owed(self):
        return bool(self.fact.get("reboot_owed"))

    def owe_reboot(self):
        self.fact.update(reboot_owed=True, boot_id=self.boot_id)

    def save(self):
        if self.fact == self.saved:
            return
        folder = os.path.dirname(self.path)
        try:
            os.makedirs(folder, mode=0o755, exist_ok=True)
            descriptor, temporary = tempfile.mkstemp(dir=folder, prefix=".zelvo_configure.")
            with os.fdopen(descriptor, "w") as f:
                json.dump(self.fact, f, indent=2, sort_keys=True)
                f.write("\n")
                f.flush()
                os.fsync(f.fileno())
            os.chmod(temporary, 0o644)
            os.rename(temporary, self.path)
        except OSError as error:
            self.module.fail_json(msg="Could not write %s: %s" % (self.path, error.strerror),
                                  reboot_owed=self.reboot_owed)


def require_program(module, path, missing, hint="", **result):
    if not os.path.isfile(path) or not os.access(path, os.X_OK):
        module.fail_json(msg="%s: no program at %s%s" % (missing, path, hint), **result)


def run(module, argv, saved, environment=None):
    status, stdout, stderr = module.run_command(argv, environ_update=dict(NO_COLOUR, **(environment or {})))
    # The host's temporary copy means nothing to the operator.
    name = module.params["record_name"]
    return status, stdout.replace(saved, name), stderr.replace(saved, name)


def preview_environment(module):
    """The SSH session as zelvo_preview looks for it: a become method such as
    sudo drops SSH_CONNECTION, so the address the controller connects to
    stands in for its server field."""
    if os.environ.get("SSH_CONNECTION") or not module.params["ssh_server"]:
        return {}
    return {"SSH_CONNECTION": "- - %s -" % module.params["ssh_server"]}


def run_preview(module, saved, strict):
    argv = [module.params["preview_binary"]] + (["--strict"] if strict else []) + [saved]
    return run(module, argv, saved, preview_environment(module))


def guard_active_nics(module, stdout, state, **result):
    """Fails the task with the preview's lines about NICs that carry the
    host's own traffic, unless allowed; then they are warnings. Returns the
    other warnings."""
    cut_off = cut_off_lines(stdout)
    if cut_off and not module.params["allow_active_nics"]:
        result.setdefault("reboot_owed", state.reboot_owed)
        module.fail_json(msg="\n".join(cut_off), stdout=stdout, **result)
    for line in cut_off:
        module.warn(line)
    return [line for line in warning_lines(stdout) if line not in cut_off]


def apply(module, saved, state):
    binary = module.params["binary"]
    norqconfig = module.params["norqconfig"]
    for path, name in ((binary, "zelvo_configure"), (module.params["preview_binary"], "zelvo_preview")):
        require_program(module, path, name + " is not installed", INSTALL_HINT, reboot_owed=state.reboot_owed)
    preview_status, preview_stdout, _ = run_preview(module, saved, strict=False)
    # Nothing is applied yet: a NIC that would cut the host off stops here.
    guard_active_nics(module, preview_stdout, state)
    digest = handover_digest(preview_stdout, module.params["content"])
    if preview_status == 0 and (digest is None or digest == state.fact.get("handover_digest")):
        # Nothing new for the file nor for QXDPDK: the program, and through it
        # the package, is not called again.
        state.save()
        module.exit_json(changed=False, norqconfig_changed=False, reboot_needed=False,
                         reboot_owed=state.reboot_owed, stdout=preview_stdout)

    backup_file = None
    if module.params["backup"] and os.path.exists(norqconfig):
        backup_file = module.backup_local(norqconfig)
    before = read_bytes(norqconfig)
    status, stdout, stderr = run(module, [binary, "-c", saved], saved)
    after = read_bytes(norqconfig)
    # The program asks for a reboot whenever it handed settings over, also
    # when a later step failed: that hand-over needs the reboot all the same.
    handed_over = REBOOT_NOTICE in plain(stdout).splitlines()
    if handed_over:
        state.owe_reboot()
    new_handover = handed_over and digest != state.fact.get("handover_digest")
    if status == 0 and digest is not None:
        state.fact["handover_digest"] = digest
    elif status != 0 and handed_over:
        # A failed hand-over is not a baseline: the next run hands over again.
        state.fact.pop("handover_digest", None)
    state.save()

    result = dict(changed=before != after or new_handover, norqconfig_changed=before != after, rc=status,
                  stdout=stdout, stderr=stderr, reboot_needed=handed_over, reboot_owed=state.reboot_owed)
    if backup_file is not None:
        if before != after:
            result["backup_file"] = backup_file
        else:
            os.remove(backup_file)
    if module._diff and before != after:
        result["diff"] = dict(before_header=norqconfig, after_header=norqconfig,
                              before=diff_text(before), after=diff_text(after))
    if status != 0:
        module.fail_json(msg=failure_message(stdout, stderr, status), **result)
    module.exit_json(**result)


def preview(module, saved, state):
    binary = module.params["preview_binary"]
    require_program(module, binary, "check mode needs zelvo_preview, which is not installed",
                    reboot_owed=state.reboot_owed)
    status, stdout, stderr = run_preview(module, saved, module.params["preview_strict"])
    for line in guard_active_nics(module, stdout, state, preview_status=status, stderr=stderr):
        module.warn(line)
    digest = handover_digest(stdout, module.params["content"])
    would_hand_over = digest is not None and (status == 1 or digest != state.fact.get("handover_digest"))
    # Not "rc": Ansible fails a task whose "rc" is not 0, and 1 here only
    # means that the file would change.
    result = dict(changed=status == 1 or would_hand_over, norqconfig_changed=status == 1, preview_status=status,
                  stdout=stdout, stderr=stderr, reboot_needed=would_hand_over,
                  reboot_owed=state.reboot_owed or would_hand_over)
    if status not in (0, 1):
        module.fail_json(msg=failure_message(stdout, stderr, status), **result)
    if module._diff and result["changed"]:
        result["diff"] = dict(prepared=plain(stdout))
    module.exit_json(**result)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            content=dict(type="str", required=True),
            record_name=dict(type="str", default="the record"),
            binary=dict(type="path", default="/usr/sbin/zelvo_configure"),
            preview_binary=dict(type="path", default="/usr/sbin/zelvo_preview"),
            preview_strict=dict(type="bool", default=False),
            allow_active_nics=dict(type="bool", default=False),
            ssh_server=dict(type="str", default=""),
            norqconfig=dict(type="path", default="/usr/share/nostrel/norq/norqconfig.xml"),
            backup=dict(type="bool", default=False),
            fact_file=dict(type="path", default="/etc/ansible/facts.d/zelvo_configure.fact"),
        ),
        supports_check_mode=True,
    )
    state = HostState(module)
    # The module's own temporary folder is private and removed after the task,
    # so nothing of the record stays on the host.
    saved = os.path.join(module.tmpdir, "zelvo_config.cfg")
    write_private(saved, module.params["content"])
    if module.check_mode:
        preview(module, saved, state)
    else:
        apply(module, saved, state)


if __name__ == "__main__":
    main()
