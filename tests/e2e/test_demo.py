"""scripts/demo run with its answers piped in: it builds the program, starts
the wizard on its private host, asks the first question and, on closed
input, ends as the program does (status 1 and the end-of-input error line),
leaving no temporary folder behind."""

import os
import subprocess

import pytest

import sandbox as sb

DEMO_COMMAND = "scripts/demo"
DEMO = sb.REPO / DEMO_COMMAND

BANNER = (
    "zelvo_configure demo: a private host with a sample service folder, a simulated QXDPDK package\n"
    "(NICs: an Intel one at 0000:3b:00.0, a Mellanox one at 0000:5e:00.0 with interface ens1f0np0),\n"
    "this machine's real CPUs, and reboot/systemctl that only print. Nothing outside it changes.\n\n"
)
QUESTION = "Do you want to use DPDK with NORQ ? [y/N]"
WIZARD_START = (
    "\n\x1b[33mZELVO Configuration Wizard\x1b[0m\n\x1b[34m##########################\x1b[0m\n"
    "\n\x1b[33mZELVO mode configuration\x1b[0m\n\x1b[34m========================\x1b[0m\n"
    f"{QUESTION} \n"
)
END_OF_INPUT = f"\x1b[31mERROR : The input ended before an answer to \"{QUESTION}\" was given\x1b[0m\n"


@pytest.mark.parametrize("stdin", ["empty pipe", "no input at all"])
def test_demo_asks_its_first_question_and_ends_on_closed_input(stdin, tmp_path):
    available, reason = sb.sandbox_available()
    if not available:
        pytest.skip(reason)
    options = {"input": b""} if stdin == "empty pipe" else {"stdin": subprocess.DEVNULL}
    env = dict(os.environ, TMPDIR=str(tmp_path))
    # The first run in a fresh tree builds the release program.
    result = subprocess.run([str(DEMO)], capture_output=True, env=env, timeout=900, **options)
    assert result.stderr == b""
    assert result.stdout.decode() == (BANNER + WIZARD_START + END_OF_INPUT
                                      + "\n--- zelvo_configure ended with status 1 ---\n")
    assert result.returncode == 1
    assert list(tmp_path.iterdir()) == []
