"""memcheck over a whole wizard run and a file run (scripts/valgrind-check)."""

import os
import shutil
import subprocess
import sys

import pytest

import sandbox as sb

CHECK = sb.REPO / "scripts" / "valgrind-check"


def sanitized(binary):
    """Whether the build carries ASan, which valgrind cannot run."""
    return b"__asan_init" in binary.read_bytes()


def test_no_memory_error_and_no_leak_in_a_wizard_run_and_a_file_run(sandbox, binary):
    if shutil.which("valgrind") is None:
        pytest.skip("valgrind is not installed")
    if sanitized(binary):
        pytest.skip("valgrind cannot run a sanitized build")
    result = subprocess.run([sys.executable, str(CHECK), str(sb.BUILD_DIR)], capture_output=True, text=True,
                            timeout=600, env=dict(os.environ))
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.count("ERROR SUMMARY: 0 errors from 0 contexts") == 2, result.stdout
