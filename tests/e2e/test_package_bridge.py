"""The bridge loads the simulated package from its fixed folder inside the
sandbox, with python3 found on the sandbox's PATH."""

import subprocess

import sandbox as sb
from qxdpdk_scenario import INTEL, MELLANOX_1, install_simulated_package, package_calls, package_log

PROBE = sb.BUILD_DIR / "tests" / "bridge_probe"


def test_package_at_its_fixed_folder_asks_its_question_before_ours(sandbox):
    install_simulated_package(sandbox, nics=[INTEL, MELLANOX_1])
    result = sandbox.run([str(PROBE), sb.TOOLS_DIR], input=b"1\nmine\n")
    assert result.returncode == 0, result.stderr
    lines = result.stdout.decode().splitlines()
    assert lines[0:2] == ["probe: loading", "probe: reserving"]
    assert lines[-2:] == [
        "Select NICs to reserve for DPDK (comma-separated indices, empty for none): probe: reserved 0000:5e:00.0",
        "Our question: probe: answer [mine]",
    ]
    imports = [entry for entry in package_log(sandbox) if entry["event"] == "import"]
    assert [entry["module"] for entry in imports] == ["qxtools", "qxconfig_setup", "qxutils"]
    assert imports[0]["sys_path"][-1] == sb.TOOLS_DIR
    assert len(package_calls(sandbox, "reserve_nic")) == 1


def test_failing_apply_tool_logs_its_arguments_and_the_settings(sandbox):
    install_simulated_package(sandbox, apply={"status": 1, "stderr": "qxconfig_apply: no hugepages\n"})
    settings = sandbox.work / "settings.json"
    settings.write_text('{"settings": []}')
    result = sandbox.run(["qxconfig_apply.py", "-s", str(settings)])
    assert result.returncode == 1
    assert result.stderr == b"qxconfig_apply: no hugepages\n"
    [call] = package_calls(sandbox, "qxconfig_apply")
    assert call["args"] == ["-s", str(settings)]
    assert call["settings"] == '{"settings": []}'
