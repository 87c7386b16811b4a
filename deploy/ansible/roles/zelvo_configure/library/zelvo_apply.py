#!/usr/bin/python
"""Applies a saved configuration with `zelvo_configure -c` and reports a
change only when norqconfig.xml changed; in check mode asks zelvo_preview."""

DOCUMENTATION = r"""
module: zelvo_apply
short_description: Apply a saved NORQ configuration with zelvo_configure -c
description:
  - Writes I(content) to a private temporary file, runs C(zelvo_configure -c) on
    it and compares norqconfig.xml before and after; the task is changed only when
    the file's bytes changed.
  - A non-zero status fails the task with the program's error line.
  - In check mode it runs C(zelvo_preview) instead, which writes nothing; with
    C(--diff) its diff is shown, and its warnings about the host become
    warnings of the task.
options:
  content: {description: The saved configuration's text., type: str, required: true}
  binary: {description: Path of zelvo_configure., type: path, default: /usr/sbin/zelvo_configure}
  preview_binary: {description: Path of zelvo_preview (check mode)., type: path, default: /usr/sbin/zelvo_preview}
  preview_strict: {description: Pass --strict to zelvo_preview., type: bool, default: false}
  norqconfig: {description: The file that zelvo_configure writes., type: path,
               default: /usr/share/nostrel/norq/norqconfig.xml}
"""

RETURN = r"""
reboot_needed: {description: The new settings take effect only after a reboot (DPDK mode on Linux)., type: bool}
rc: {description: The exit status of zelvo_configure., type: int}
preview_status: {description: "Check mode: the exit status of zelvo_preview (0 no change, 1 a change).", type: int}
stdout: {description: The program's output., type: str}
"""

import os
import re

from ansible.module_utils.basic import AnsibleModule

REBOOT_NOTICE = "You need to reboot the system to apply the new configuration"
# zelvo_preview shows the hand-over to QXDPDK, which only a DPDK-mode
# application on Linux makes, under this line.
PREVIEW_HANDOVER = "QXDPDK would receive:"
COLOUR = re.compile(r"\x1b\[[0-9;]*m")
# An error line is printed in red and may span several lines (a parsing error
# lists every malformed line).
RED_ERROR_LINE = re.compile(r"\x1b\[31m(ERROR : .*?)\x1b\[0m", re.S)


def plain(text):
    return COLOUR.sub("", text)


def warning_lines(stdout):
    return [line for line in plain(stdout).splitlines() if line.startswith("WARNING : ")]


def failure_message(stdout, stderr, status):
    """The program's own words for a failed run: its error lines, else its
    warnings (which --strict counts as trouble), else its last line of output,
    else its status."""
    errors = RED_ERROR_LINE.findall(stdout)
    if not errors:
        errors = [line for line in plain(stdout).splitlines() if line.startswith("ERROR : ")]
    if errors or warning_lines(stdout):
        return "\n".join(errors or warning_lines(stdout))
    for stream in (stdout, stderr):
        lines = [line for line in plain(stream).splitlines() if line.strip()]
        if lines:
            return lines[-1]
    return "exited with status %d and printed nothing" % status


def reboot_needed(stdout):
    return REBOOT_NOTICE in plain(stdout).splitlines()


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


def require_program(module, path, missing):
    if not os.path.isfile(path) or not os.access(path, os.X_OK):
        module.fail_json(msg="%s: no program at %s" % (missing, path))


def apply(module, saved):
    binary = module.params["binary"]
    norqconfig = module.params["norqconfig"]
    require_program(module, binary, "zelvo_configure is not installed")
    before = read_bytes(norqconfig)
    status, stdout, stderr = module.run_command([binary, "-c", saved])
    after = read_bytes(norqconfig)
    result = dict(changed=before != after, rc=status, stdout=stdout, stderr=stderr,
                  reboot_needed=reboot_needed(stdout))
    if module._diff and result["changed"]:
        result["diff"] = dict(before_header=norqconfig, after_header=norqconfig,
                              before=diff_text(before), after=diff_text(after))
    if status != 0:
        module.fail_json(msg=failure_message(stdout, stderr, status), **result)
    module.exit_json(**result)


def preview(module, saved):
    binary = module.params["preview_binary"]
    require_program(module, binary, "check mode needs zelvo_preview, which is not installed")
    argv = [binary] + (["--strict"] if module.params["preview_strict"] else []) + [saved]
    status, stdout, stderr = module.run_command(argv)
    for line in warning_lines(stdout):
        module.warn(line)
    # Not "rc": Ansible fails a task whose "rc" is not 0, and 1 here only
    # means that the file would change.
    result = dict(changed=status == 1, preview_status=status, stdout=stdout, stderr=stderr,
                  reboot_needed=PREVIEW_HANDOVER in plain(stdout).splitlines())
    if status not in (0, 1):
        module.fail_json(msg=failure_message(stdout, stderr, status), **result)
    if module._diff and status == 1:
        result["diff"] = dict(prepared=plain(stdout))
    module.exit_json(**result)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            content=dict(type="str", required=True),
            binary=dict(type="path", default="/usr/sbin/zelvo_configure"),
            preview_binary=dict(type="path", default="/usr/sbin/zelvo_preview"),
            preview_strict=dict(type="bool", default=False),
            norqconfig=dict(type="path", default="/usr/share/nostrel/norq/norqconfig.xml"),
        ),
        supports_check_mode=True,
    )
    # The module's own temporary folder is private and removed after the task,
    # so nothing of the record stays on the host.
    saved = os.path.join(module.tmpdir, "zelvo_config.cfg")
    write_private(saved, module.params["content"])
    if module.check_mode:
        preview(module, saved)
    else:
        apply(module, saved)


if __name__ == "__main__":
    main()
