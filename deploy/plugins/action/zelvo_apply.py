"""The controller's side of `zelvo_apply`: takes the record as a saved file
on the controller or as keys, installs the program from a package file when
asked, runs the module on the host, and then says that a reboot is owed or,
when allowed, reboots. All of it is one task: each task of a play costs a
worker process per host on the controller, which is most of a fleet run's
time, so the steps that are usually skipped cost nothing here."""

import ipaddress
import os
import socket

from ansible.errors import AnsibleError
from ansible.module_utils.common.text.converters import to_text
from ansible.module_utils.parsing.convert_bool import boolean
from ansible.plugins.action import ActionBase
from ansible_collections.nostrel.zelvo.plugins.filter.zelvo_saved_file import saved_file

REBOOT_NOTICE = ("Reboot {host} to apply the new DPDK settings (the role reboots only when "
                 "zelvo_configure_allow_reboot is true).")
REBOOT_MESSAGE = "Reboot for the new NORQ DPDK settings"
ONE_RECORD = ("Give the record either as a saved file (zelvo_configure_config_file, the option config_file) or "
              "as variables (zelvo_configure_config, the option config), not both and not neither.")
# Where the package file waits on the host for its package manager.
PACKAGE_FOLDER = "/var/tmp"
RPM_MANAGERS = ("dnf", "dnf5", "yum")
# Connections whose session on the host is an SSH session.
SSH_TRANSPORTS = ("ssh", "paramiko")


class ActionModule(ActionBase):
    # The package's copy makes its own remote folder; the rest needs none
    # (a remote folder costs two more round trips per host).
    TRANSFERS_FILES = False
    _VALID_ARGS = frozenset(("content", "config_file", "config", "record_name", "binary", "preview_binary",
                             "preview_strict", "allow_active_nics", "norqconfig", "backup", "fact_file",
                             "package", "allow_reboot"))

    def run(self, tmp=None, task_vars=None):
        task_vars = task_vars or {}
        result = super().run(tmp, task_vars)
        args = dict(self._task.args)
        package = args.pop("package", "") or ""
        allow_reboot = boolean(args.pop("allow_reboot", False), strict=True)
        try:
            args["content"] = self._content(args.pop("content", None), args.pop("config_file", "") or "",
                                            args.pop("config", None) or {})
        except AnsibleError as error:
            result.update(failed=True, msg=to_text(error.message))
            return result

        if package:
            installed = self._install(package, task_vars)
            if installed.get("failed"):
                result.update(installed, failed=True)
                return result
            result["package"] = installed

        server = self._ssh_server(task_vars)
        if server:
            args["ssh_server"] = server
        applied = self._execute_module(module_name="nostrel.zelvo.zelvo_apply", module_args=args,
                                       task_vars=task_vars)
        result.update(applied)
        result["changed"] = bool(applied.get("changed")) or bool(package and result["package"].get("changed"))
        if applied.get("reboot_owed"):
            if allow_reboot and not applied.get("failed"):
                self._reboot(result, task_vars)
            else:
                result.setdefault("warnings", []).append(REBOOT_NOTICE.format(host=task_vars.get("inventory_hostname")))
        return result

    def _content(self, content, config_file, config):
        """The saved configuration's text from exactly one of the three ways
        to give it."""
        given = [bool(content), bool(config_file), bool(config)]
        if given.count(True) != 1:
            raise AnsibleError(ONE_RECORD)
        if content:
            return content
        if config:
            return saved_file(config)
        # As the file lookup finds it: the role's files, then the playbook's.
        path = self._loader.get_real_file(self._find_needle("files", config_file), decrypt=True)
        with open(path, "rb") as f:
            return to_text(f.read(), errors="surrogate_or_strict")

    def _ssh_server(self, task_vars):
        """The host's address that this SSH connection reaches, as an IP
        address: the host's end of the session, which the module's
        environment loses under become. Empty for other connections and for
        a name that does not resolve here."""
        if getattr(self._connection, "transport", "") not in SSH_TRANSPORTS:
            return ""
        try:
            address = self._connection.get_option("host")
        except (AnsibleError, KeyError):
            address = None
        address = to_text(address or task_vars.get("ansible_host") or self._play_context.remote_addr or "")
        if not address:
            return ""
        try:
            return str(ipaddress.ip_address(address.strip("[]")))
        except ValueError:
            pass
        try:
            found = socket.getaddrinfo(address, None, proto=socket.IPPROTO_TCP)
        except (socket.gaierror, UnicodeError):
            return ""
        return found[0][4][0] if found else ""

    def _run_action(self, name, args, task_vars):
        task = self._task.copy()
        task.args = args
        action = self._shared_loader_obj.action_loader.get(
            name, task=task, connection=self._connection, play_context=self._play_context, loader=self._loader,
            templar=self._templar, shared_loader_obj=self._shared_loader_obj)
        return action.run(task_vars=task_vars)

    def _install(self, package, task_vars):
        """Copies the package file to the host and installs it with the
        host's package manager, which leaves the same version alone."""
        on_host = os.path.join(PACKAGE_FOLDER, os.path.basename(package))
        copied = self._run_action("ansible.legacy.copy", {"src": package, "dest": on_host, "mode": "0644"},
                                  task_vars)
        if copied.get("failed"):
            return copied
        manager = task_vars.get("ansible_facts", {}).get("pkg_mgr")
        if not manager:
            facts = self._execute_module(module_name="ansible.legacy.setup",
                                         module_args={"gather_subset": ["!all", "!min", "pkg_mgr"]},
                                         task_vars=task_vars)
            if facts.get("failed"):
                return facts
            manager = facts.get("ansible_facts", {}).get("ansible_pkg_mgr")
        if manager == "apt":
            return self._execute_module(module_name="ansible.legacy.apt", module_args={"deb": on_host},
                                        task_vars=task_vars)
        if manager in RPM_MANAGERS:
            return self._execute_module(module_name="ansible.legacy.dnf", task_vars=task_vars, module_args={
                "name": on_host, "state": "present", "allow_downgrade": True, "disable_gpg_check": True})
        return {"failed": True, "msg": "%s uses the package manager %s; install zelvo_configure there by hand."
                % (task_vars.get("inventory_hostname"), manager)}

    def _reboot(self, result, task_vars):
        rebooted = self._run_action("ansible.legacy.reboot", {"msg": REBOOT_MESSAGE}, task_vars)
        result["reboot"] = rebooted
        if rebooted.get("failed"):
            result.update(failed=True, msg=rebooted.get("msg", "the reboot failed"))
            return
        result.update(changed=True, rebooted=True, reboot_owed=False)
