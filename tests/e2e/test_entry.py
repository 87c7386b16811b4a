"""The program's entry: the rights check and the command line, on the real binary."""

import argparse
import contextlib
import io
import os
import subprocess

import pytest

import sandbox as sb
from program_texts import HELP

USAGE = "usage: zelvo_configure [-h] [-c CONFIG_FILE]\n"

pytestmark = pytest.mark.skipif(os.geteuid() != 0, reason="the program refuses to run without root")


def run(binary, *args):
    return subprocess.run([str(binary), *args], capture_output=True, stdin=subprocess.DEVNULL, timeout=30)


def argparse_oracle(args):
    """What Python's argparse prints and returns for the same command line."""
    parser = argparse.ArgumentParser(prog="zelvo_configure", description="ZELVO configuration script")
    parser.add_argument("-c", "--config_file", help="Config file path to load")
    out, err = io.StringIO(), io.StringIO()
    status = 0
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        try:
            parser.parse_args(args)
        except SystemExit as exit_:
            status = exit_.code
    return out.getvalue().encode(), err.getvalue().encode(), status


# Command lines that end in the help or an error, where argparse is the reference.
ORACLE_CASES = [
    ["-h"], ["--help"], ["--he"], ["--h"], ["-c"], ["--config_file"], ["--conf"], ["-c", "-h"],
    ["-c", "-x"], ["-c", "--"], ["--bogus", "x"], ["-x"], ["x"], ["-"], ["--"], ["-5"], ["---"],
    ["-c", "a", "b", "c"], ["--bogus", "-h"], ["-h", "--bogus"], ["--config_file", "--help"],
    ["-c", "a", "--", "b"], ["--", "-c", "x"], ["--help", "-c"],
]


@pytest.mark.parametrize("args", ORACLE_CASES, ids=lambda a: " ".join(a) or "none")
def test_command_line_matches_argparse(binary, args):
    result = run(binary, *args)
    out, err, status = argparse_oracle(args)
    assert (result.stdout, result.stderr, result.returncode) == (out, err, status)


# Where argparse has messages of its own, every word that is not an option or
# the argument of -c is an unrecognized argument.
@pytest.mark.parametrize("word", ["-hfoo", "--help=x", "--=x", "-hc"])
def test_other_words_are_unrecognized(binary, word):
    result = run(binary, word)
    assert result.returncode == 2
    assert result.stdout == b""
    assert result.stderr == (USAGE + f"zelvo_configure: error: unrecognized arguments: {word}\n").encode()


def preview_parser():
    """zelvo_preview's command line, declared for argparse."""
    parser = argparse.ArgumentParser(prog="zelvo_preview",
                                     description="Show what applying a ZELVO configuration file would change")
    parser.add_argument("CONFIG_FILE", help="Config file path to preview")
    parser.add_argument("--output", metavar="PATH", help="also write the new norqconfig.xml to PATH")
    parser.add_argument("--strict", action="store_true", help="count a host warning as trouble (exit status 2)")
    return parser


def test_preview_help_is_what_argparse_prints(monkeypatch):
    monkeypatch.setenv("COLUMNS", "80")  # argparse wraps the help to the terminal's width
    result = subprocess.run([str(sb.PREVIEW), "-h"], capture_output=True, stdin=subprocess.DEVNULL, timeout=30)
    assert (result.stdout, result.stderr, result.returncode) == (preview_parser().format_help().encode(), b"", 0)


# A word that gives a value to an option taking none, or that names no option,
# is an unrecognized argument for both programs (argparse's own message for
# the first kind, "ignored explicit argument", is not one zelvo_configure uses).
@pytest.mark.parametrize("word", ["--help=x", "--he=", "-hx", "-h=", "--help=a b", "--=x", "--bogus", "-x"])
def test_both_programs_answer_a_malformed_option_alike(binary, word):
    configure = run(binary, word)
    preview = subprocess.run([str(sb.PREVIEW), "saved.cfg", word], capture_output=True, stdin=subprocess.DEVNULL,
                             timeout=30)
    assert (configure.stdout, configure.returncode) == (b"", 2)
    assert (preview.stdout, preview.returncode) == (b"", 2)
    assert configure.stderr == (USAGE + f"zelvo_configure: error: unrecognized arguments: {word}\n").encode()
    assert preview.stderr == ("usage: zelvo_preview [-h] [--output PATH] [--strict] CONFIG_FILE\n"
                              f"zelvo_preview: error: unrecognized arguments: {word}\n").encode()


def test_help_byte_for_byte(binary):
    result = run(binary, "-h")
    assert (result.stdout, result.stderr, result.returncode) == (HELP.encode(), b"", 0)


def test_help_that_cannot_be_written_fails(binary):
    with open("/dev/full", "wb") as full:
        result = subprocess.run([str(binary), "-h"], stdout=full, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, timeout=30)
    assert (result.stderr, result.returncode) == (b"zelvo_configure: error: cannot write to standard output\n", 1)


def test_program_name_is_last_path_component(binary, tmp_path):
    renamed = tmp_path / "zc"
    renamed.symlink_to(binary)
    result = run(renamed, "--bogus")
    assert result.stderr == b"usage: zc [-h] [-c CONFIG_FILE]\nzc: error: unrecognized arguments: --bogus\n"


def test_backslash_is_part_of_the_program_name_on_linux(binary):
    result = subprocess.run(["bash", "-c", f"exec -a 'C:\\x\\zc.exe' {binary} --bogus"], capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=30)
    assert result.stderr == (b"usage: C:\\x\\zc.exe [-h] [-c CONFIG_FILE]\n"
                             b"C:\\x\\zc.exe: error: unrecognized arguments: --bogus\n")
    assert result.returncode == 2


@pytest.mark.parametrize("args", [["-h"], [], ["--bogus", "x"], ["-c", "x.cfg"]], ids=str)
def test_without_root_nothing_but_the_refusal(args):
    if subprocess.run(["which", "setpriv"], capture_output=True).returncode != 0:
        pytest.skip("setpriv is needed to drop root")
    binary = sb.unprivileged_copy_of_binary()
    result = subprocess.run(
        ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", str(binary), *args],
        capture_output=True, stdin=subprocess.DEVNULL, timeout=30)
    assert (result.stdout, result.stderr, result.returncode) == (b"Please run as root\n", b"", 1)
