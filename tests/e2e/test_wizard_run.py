"""The interactive run: the wizard, save, apply and restart, driven through a
terminal and through a pipe."""

import io
import re
from pathlib import Path

import pexpect
import pytest

import wizard_host as wh
from qxdpdk_scenario import INTEL, MELLANOX_1, package_calls, package_log

TRANSCRIPTS = Path(__file__).parent / "transcripts"

TYPICAL_STEPS = [
    (wh.DPDK_QUESTION, "y"),
    (wh.RESERVE_PROMPT, "0"),
    (wh.ONE_CORE, "1"),
    (wh.CORES, "2,3"),
    (wh.CORES, ""),
    (wh.PTP_QUESTION, "y"),
    (wh.DOMAIN, "127"),
    (wh.NIC_INDEX, "1"),
    (wh.SAVE_QUESTION, "y"),
    (wh.FILE_NAME, ""),
    (wh.APPLY_QUESTION, "y"),
    (wh.REBOOT_QUESTION, "y"),
]

TYPICAL_CONFIG = wh.SAVED_HEADER + (
    "dpdk_mode = True\n"
    "nics = ['0000:3b:00.0']\n"
    "virtual_interface_polling_core = [1]\n"
    "conductor_cores = [2, 3]\n"
    "ptp_domain = 127\n"
    "ptp_nic = eth0\n"
    "timestamp_mode = hardware\n"
    "use_ptp = True\n"
    "\n"
)


def spawn(sandbox):
    child = sandbox.spawn()
    child.logfile_read = io.BytesIO()
    return child


def finish(child):
    child.expect(pexpect.EOF)
    child.close()
    return child.exitstatus if child.exitstatus is not None else 128 + child.signalstatus


def test_typical_run_matches_its_transcript(sandbox):
    wh.prepare(sandbox, nics=[INTEL])
    child = spawn(sandbox)
    wh.drive(child, TYPICAL_STEPS)
    assert finish(child) == 0
    expected = (TRANSCRIPTS / "typical_run.txt").read_text()
    assert wh.transcript(child, sandbox) == expected
    assert (sandbox.work / "zelvo_config.cfg").read_text() == TYPICAL_CONFIG
    assert (sandbox.norq / "norqconfig.xml").read_text() == (TRANSCRIPTS / "typical_norqconfig.xml").read_text()
    assert sandbox.calls_of("reboot") == [["now"]]
    assert sandbox.calls_of("ethtool") == [["-T", "eth0"]]
    assert len(package_calls(sandbox, "save_config")) == 1


def test_piped_answers_give_what_typed_answers_give(sandbox):
    wh.prepare(sandbox, nics=[INTEL])
    answers = "".join(answer + "\n" for _, answer in TYPICAL_STEPS).encode()
    result = sandbox.zelvo(input=answers)
    assert (result.returncode, result.stderr) == (0, b"")
    assert (sandbox.work / "zelvo_config.cfg").read_text() == TYPICAL_CONFIG
    assert (sandbox.norq / "norqconfig.xml").read_text() == (TRANSCRIPTS / "typical_norqconfig.xml").read_text()
    # The package's question took its own line and nothing more.
    answers = [e["answer"] for e in package_log(sandbox) if e.get("event") == "answer"]
    assert answers == ["0"]
    assert sandbox.calls_of("reboot") == [["now"]]


def test_declining_everything_writes_nothing_and_succeeds(sandbox):
    wh.prepare(sandbox, with_package=False)
    result = sandbox.zelvo(input=b"\nn\nn\nn\nn\n")
    assert result.returncode == 0
    assert list(sandbox.work.iterdir()) == []
    assert not (sandbox.norq / "norqconfig.xml").exists()
    assert sandbox.calls_of("systemctl") == [] and sandbox.calls_of("reboot") == []
    assert result.stdout.endswith(
        b"DPDK mode: False\nDo you want to restart norq service to apply configuration ? [Y/n] \n")


def test_failed_save_then_declined_apply_ends_with_status_1(sandbox):
    wh.prepare(sandbox, with_package=False)
    result = sandbox.zelvo(input=b"\nn\ny\nmissing/folder/x.cfg\nn\nn\n")
    assert result.returncode == 1
    assert b"\x1b[31mERROR : Writing config file 'missing/folder/x.cfg': " in result.stdout
    assert not (sandbox.norq / "norqconfig.xml").exists()


def test_unwritable_save_folder_then_successful_apply_ends_with_status_0(sandbox):
    wh.prepare(sandbox, with_package=False)
    locked = sandbox.work / "locked"
    locked.mkdir()
    # Root ignores permissions; a read-only mount refuses even root.
    result = sandbox.run(["/bin/sh", "-c", f"mount --bind -o ro {locked} {locked} && exec \"$0\"",
                          str(wh.sb.BINARY)], input=b"\nn\ny\nlocked/zelvo_config.cfg\ny\nn\n")
    assert result.returncode == 0, result.stdout
    assert b"ERROR : Writing config file 'locked/zelvo_config.cfg': " in result.stdout
    assert b"ZELVO configured successfully\n" in result.stdout
    assert (sandbox.norq / "norqconfig.xml").exists()


def test_blank_file_name_is_used_as_typed(sandbox):
    wh.prepare(sandbox, with_package=False)
    result = sandbox.zelvo(input=b"\nn\ny\n  \nn\nn\n")
    assert result.returncode == 0
    assert (sandbox.work / "  ").is_file()
    assert f"Config saved to {sandbox.work}/  \n".encode() in result.stdout


def test_socket_mode_restarts_the_service(sandbox):
    wh.prepare(sandbox, nics=[INTEL])
    result = sandbox.zelvo(input=b"n\n\nn\nn\nn\ny\n")
    assert result.returncode == 0
    assert result.stdout.endswith(b"DPDK mode: False\n"
                                  b"Do you want to restart norq service to apply configuration ? [Y/n] \n"
                                  b"Restarting norq service...\n")
    assert sandbox.calls_of("systemctl") == [["restart", "norq"]]


def test_missing_reboot_program_is_one_error_line(sandbox):
    wh.prepare(sandbox, nics=[INTEL])
    (sandbox.bin / "reboot").unlink()
    sandbox.path = str(sandbox.bin) + ":/usr/bin:/bin"  # no /sbin: no reboot at all
    answers = "".join(answer + "\n" for _, answer in TYPICAL_STEPS[:8]) + "n\nn\ny\n"
    result = sandbox.zelvo(input=answers.encode())
    assert result.returncode == 0
    assert result.stdout.endswith(b"System will reboot...\n"
                                  b"\x1b[31mERROR : Could not run 'reboot': reboot: command not found\x1b[0m\n")


# How many answers are given, and the question the error line then names.
CUTS = [
    (2, "Please enter a logical core ID (from 1 to 7)"),
    (6, "Please enter the PTP domain of your PTP grand master (0-127) ?"),
    (9, "Enter filename to save configuration [zelvo_config.cfg]"),
]


@pytest.mark.parametrize("answered,question", CUTS)
def test_closed_input_names_the_question_and_ends_with_status_1(sandbox, answered, question):
    wh.prepare(sandbox, nics=[INTEL])
    given = [answer for _, answer in TYPICAL_STEPS][:answered]
    result = sandbox.zelvo(input="".join(a + "\n" for a in given).encode())
    assert result.returncode == 1
    assert result.stdout.endswith(
        f"\n\x1b[31mERROR : The input ended before an answer to \"{question}\" was given\x1b[0m\n".encode())
    assert list(sandbox.work.iterdir()) == []
    assert not (sandbox.norq / "norqconfig.xml").exists()


@pytest.mark.parametrize("answered", [1, 5, 9])
def test_ctrl_c_at_a_question_ends_with_status_130(sandbox, answered):
    wh.prepare(sandbox, nics=[INTEL])
    child = spawn(sandbox)
    wh.drive(child, TYPICAL_STEPS[:answered])
    wh.expect_prompt(child, TYPICAL_STEPS[answered][0])
    child.sendintr()
    assert finish(child) == 130
    assert list(sandbox.work.iterdir()) == []
    assert not (sandbox.norq / "norqconfig.xml").exists()


ROW_A = "Virtual Interface Polling Core"
ROW_B = "Main DPDK Core"
ROW_C = "Conductor Cores"
ROW_D = "Forbidden Cores"
NOT_CORE_0 = " This core cannot be core 0."


def rows_asked(stdout):
    """(title, description) of every core row, in order."""
    found = re.findall(rb"\x1b\[33m([^\x1b]+)\x1b\[0m\n\x1b\[34m-+\x1b\[0m\n([^\n]*)\n", stdout)
    return [(title.decode(), description.decode()) for title, description in found
            if not title.startswith(b"PTP ")]


ROW_SETS = [
    # reserved NICs, answers after the reservation, rows, description of row A ends with the sentence, saved keys
    ("mellanox only", [MELLANOX_1], "0\n0\n1\n\nn\n", [ROW_B, ROW_C, ROW_D], None,
     "nics = ['0000:5e:00.0']\nmain_core = [0]\nconductor_cores = [1]\nuse_ptp = False\n"),
    ("other only", [INTEL], "0\n0\n1\n0\n2\n\nn\n", [ROW_A, ROW_C, ROW_D], True,
     "nics = ['0000:3b:00.0']\nvirtual_interface_polling_core = [1]\nconductor_cores = [2]\nuse_ptp = False\n"),
    ("none", [INTEL], "\n0\n2\n0\nn\n", [ROW_C, ROW_D], None,
     "nics = []\nconductor_cores = [2]\nforbidden_cores = [0]\nuse_ptp = False\n"),
    ("one of each", [MELLANOX_1, INTEL], "0,1\n0\n1\n2\n3\nn\n", [ROW_A, ROW_B, ROW_C, ROW_D], False,
     "nics = ['0000:5e:00.0', '0000:3b:00.0']\nvirtual_interface_polling_core = [0]\nmain_core = [1]\n"
     "conductor_cores = [2]\nforbidden_cores = [3]\nuse_ptp = False\n"),
]


@pytest.mark.parametrize("name,nics,answers,rows,sentence,keys", ROW_SETS, ids=[r[0] for r in ROW_SETS])
def test_rows_follow_the_reserved_nics(sandbox, name, nics, answers, rows, sentence, keys):
    wh.prepare(sandbox, nics=nics)
    result = sandbox.zelvo(input=("y\n" + answers + "y\n\nn\nn\n").encode())
    assert result.returncode == 0, result.stdout
    asked = rows_asked(result.stdout)
    assert [title for title, _ in asked] == rows
    if sentence is not None:
        assert asked[0][1].endswith(NOT_CORE_0) == sentence
    saved = (sandbox.work / "zelvo_config.cfg").read_text()
    assert saved.endswith("[zelvo_config]\ndpdk_mode = True\n" + keys + "\n")


def test_without_the_package_only_forbidden_cores_are_asked(sandbox):
    wh.prepare(sandbox, with_package=False)
    result = sandbox.zelvo(input=b"0\nn\ny\n\nn\nn\n")
    assert result.returncode == 0
    assert b"QXDPDK is not installed on your system. Configuration will continue for socket mode only.\n" \
        in result.stdout
    assert b"Do you want to use DPDK" not in result.stdout
    assert [title for title, _ in rows_asked(result.stdout)] == [ROW_D]
    assert (sandbox.work / "zelvo_config.cfg").read_text().endswith(
        "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [0]\nuse_ptp = False\n\n")
