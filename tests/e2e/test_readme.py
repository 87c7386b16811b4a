"""Every command in the README's code blocks is run by scripts/test: here,
by another of its steps, or it is one the README names as not run.

Commands are taken from the ```sh blocks (one a line, comments cut) and from
the `$ ` lines of the transcripts. They run as root, as scripts/test does,
so a leading `sudo` is dropped."""

import re
import shutil
import subprocess

import pytest

import sandbox as sb
from program_texts import HELP

README = sb.REPO / "README.md"

# Commands that another step of scripts/test runs: the file of that step
# holds the text given here.
RUN_ELSEWHERE = {
    "scripts/package": ("scripts/test", "scripts/package"),
    "cmake --preset release": ("scripts/package", "cmake --preset release"),
    "cmake --build --preset release": ("scripts/package", "cmake --build --preset release"),
    "sudo scripts/demo": ("tests/e2e/test_demo.py", '"scripts/demo"'),
    # Its start and stop of the CPU load, on every way out; the whole run is the lead's check.
    "scripts/test --under-load": ("tests/e2e/test_under_load.py", '"--under-load"'),
    "sudo apt install ./zelvo-configure_0.1.0_amd64.deb": ("scripts/lib/check-package-install.sh", "apt install ./"),
    "man zelvo_configure": ("scripts/lib/check-package-install.sh", "for program in zelvo_configure zelvo_preview"),
    # Into an empty root of a private mount namespace (rpm --root).
    "sudo rpm -i zelvo-configure-0.1.0-1.x86_64.rpm": ("scripts/lib/check-rpm-install.sh", '-i "$rpm_file"'),
    "$ sudo zelvo_configure": ("tests/e2e/test_wizard_run.py", "sandbox.spawn()"),
    # The example playbook and inventory, run against two sandboxed hosts
    # that an inventory of the test's own points the example's names at.
    # The collection is built and installed as an operator does, then its
    # example runs against the sandboxed hosts.
    "ansible-galaxy collection build deploy --output-path build/collection":
        ("tests/e2e/fleet_host.py", '"ansible-galaxy", "collection", "build", "--output-path"'),
    "ansible-galaxy collection install build/collection/nostrel-zelvo-1.0.0.tar.gz":
        ("tests/e2e/fleet_host.py", '"ansible-galaxy", "collection", "install", "-p"'),
    "cd deploy/examples": ("tests/e2e/test_ansible_role.py", "cwd=fh.EXAMPLES_DIR"),
    "ansible-playbook -i inventory.yml fleet.yml": ("tests/e2e/test_ansible_role.py", 'fh.EXAMPLES_DIR / "fleet.yml"'),
    "ansible-playbook -i inventory.yml fleet.yml --check --diff":
        ("tests/e2e/test_ansible_role.py", 'run_example(controller, inventory, "--check", "--diff")'),
}

# Commands the README names as not run by scripts/test, with why.
NOT_RUN = {
    "scripts/test": "the test command itself",
    "bench/run": "timings that take minutes and depend on the machine's load; scripts/test builds its programs",
}

CONFIG = "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [3, 5]\nuse_ptp = False\n"


def readme_commands():
    text = README.read_text(encoding="utf-8")
    commands = []
    for language, body in re.findall(r"^```(\w*)\n(.*?)^```", text, re.M | re.S):
        for line in body.splitlines():
            line = line.strip()
            if language == "sh":
                command = re.split(r"\s+#", line, maxsplit=1)[0].strip()
                if command and not command.startswith("#"):
                    commands.append(command)
            elif line.startswith("$ "):
                commands.append(line)
    return commands


def run_in_repo(command, timeout=600):
    return subprocess.run(command.removeprefix("sudo "), shell=True, cwd=sb.REPO, capture_output=True,
                          timeout=timeout)


def release_help(command, _tmp_path):
    result = run_in_repo(command)
    assert (result.stdout.decode(), result.stderr, result.returncode) == (HELP, b"", 0)


def socket_host(tmp_path):
    """A sandbox with the Socket template and the README's saved file in its
    working folder, where build/ names the repository's builds."""
    available, reason = sb.sandbox_available()
    if not available:
        pytest.skip(reason)
    box = sb.Sandbox(tmp_path / "host")
    shutil.copy(sb.FIXTURES / "norq" / "norqconfig_socket.xml", box.norq / "norqconfig_socket.xml")
    (box.work / "zelvo_config.cfg").write_text(CONFIG)
    (box.work / "build").symlink_to(sb.REPO / "build")
    return box


def release_file_run(command, tmp_path):
    box = socket_host(tmp_path)
    result = box.run(["/bin/sh", "-c", command.removeprefix("sudo ")])
    assert (result.stdout, result.stderr, result.returncode) == (b"ZELVO configured successfully\n", b"", 0)
    assert (box.norq / "norqconfig.xml").read_bytes().startswith(b'<?xml version="1.0" ?>\n<Norq>\n')


def release_preview(command, tmp_path):
    """The preview of a file on a host that has no norqconfig.xml yet: the
    whole new file is the change."""
    box = socket_host(tmp_path)
    result = box.run(["/bin/sh", "-c", command])
    assert (result.stderr, result.returncode) == (b"", 1)
    assert b"\n+<?xml version=\"1.0\" ?>\n+<Norq>\n" in result.stdout
    assert list((box.norq).iterdir()) == [box.norq / "norqconfig_socket.xml"], "the preview wrote a file"


def preview_transcript(command, tmp_path):
    """The README's preview session, replayed: today's file applied from
    forbidden cores [3, 5] on an 8-CPU host, the new file names 3 and 64."""
    text = README.read_text(encoding="utf-8")
    block = text.split(command + "\n", 1)[1].split("```", 1)[0]
    box = socket_host(tmp_path)
    box.cpus(sockets=1, cores=4, threads=2)
    assert box.zelvo("-c", "zelvo_config.cfg").returncode == 0
    (box.work / "zelvo_config.cfg").write_text(CONFIG.replace("[3, 5]", "[3, 64]"))
    result = box.preview("zelvo_config.cfg")
    shown = re.sub(rb"\x1b\[[0-9;]*m", b"", result.stdout).decode()
    assert (shown, result.stderr, result.returncode) == (block, b"", 1)


def ctest_filtered(command, _tmp_path):
    result = run_in_repo(command)
    assert result.returncode == 0, result.stdout.decode()
    assert re.search(rb"100% tests passed, 0 tests failed out of [1-9]", result.stdout)


def gtest_filtered(command, _tmp_path):
    result = run_in_repo(command)
    assert result.returncode == 0, result.stdout.decode()
    assert re.search(rb"\[  PASSED  \] [1-9]\d* tests?\.", result.stdout)


def pytest_selected(command, _tmp_path):
    result = run_in_repo(command + " -p no:cacheprovider")
    assert result.returncode == 0, result.stdout.decode()
    summary = result.stdout.decode().strip().splitlines()[-1]
    assert re.fullmatch(r"=* [1-9]\d* passed, \d+ deselected in \S+ =*", summary), result.stdout.decode()


RUN_HERE = {
    "sudo build/release/zelvo_configure -h": release_help,
    "sudo build/release/zelvo_configure -c zelvo_config.cfg": release_file_run,
    "build/release/zelvo_preview zelvo_config.cfg": release_preview,
    "$ zelvo_preview zelvo_config.cfg": preview_transcript,
    "ctest --preset debug -R CommandLineText": ctest_filtered,
    "build/debug/tests/zelvo_unit_tests --gtest_filter='CommandLineText.*'": gtest_filtered,
    "ZELVO_BUILD_DIR=build/debug /usr/bin/python3 -m pytest tests/e2e -k help_byte_for_byte": pytest_selected,
}

def test_every_command_is_run_or_named_as_not_run():
    commands = readme_commands()
    accounted = set(RUN_HERE) | set(RUN_ELSEWHERE) | set(NOT_RUN)
    assert sorted(set(commands) - accounted) == [], "README commands that no step of scripts/test runs"
    assert sorted(accounted - set(commands)) == [], "commands listed here that the README no longer shows"


def test_the_step_that_runs_it_holds_it():
    for command, (path, text) in RUN_ELSEWHERE.items():
        assert text in (sb.REPO / path).read_text(encoding="utf-8"), f"{path} no longer runs {command}"


def test_the_commands_not_run_are_named_in_the_readme():
    text = README.read_text(encoding="utf-8")
    for command in NOT_RUN:
        assert f"`{command}`" in text.split("## Test", 1)[1].split("\n## ", 1)[0], command


@pytest.mark.parametrize("pattern", ["*.deb", "*.rpm", "*-linux-x86_64.tar.gz"])
def test_install_text_names_the_artifact_that_is_built(pattern):
    built = sorted((sb.REPO / "build" / "package").glob(pattern))
    assert len(built) == 1, f"scripts/package makes one {pattern} in build/package (scripts/test runs it first)"
    assert built[0].name in README.read_text(encoding="utf-8")


def test_collection_install_command_names_the_version_that_is_built():
    version = re.search(r"^version: (\S+)$", (sb.REPO / "deploy" / "galaxy.yml").read_text(), re.M).group(1)
    assert f"build/collection/nostrel-zelvo-{version}.tar.gz" in README.read_text(encoding="utf-8")


# Ids name the runner, not the command: the README's own pytest command
# selects tests by a keyword that must not select this test again.
@pytest.mark.parametrize("command", sorted(RUN_HERE), ids=lambda command: RUN_HERE[command].__name__)
def test_command_runs(command, tmp_path):
    RUN_HERE[command](command, tmp_path)
