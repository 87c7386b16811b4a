"""Differential test of the configuration reader and writer against Python's
configparser and ast.literal_eval (see config_oracle.py for the adjustments).

Every generated file is read by config_dump and by the oracle, and their
output must agree byte for byte. The same run writes what it read back
(--write); the written bytes must be what the oracle's writer gives, and
reading them again must agree too.
"""
import concurrent.futures
import os
import pathlib
import subprocess

import pytest

import config_generator
import config_oracle

FILES = 2000
SEED = 20240611

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = ROOT / os.environ.get("ZELVO_BUILD_DIR", "build/debug")  # relative to the repository
DUMP = BUILD / "tests" / "config_dump"


def run_dump(folder, *args):
    done = subprocess.run([str(DUMP), *args], cwd=folder, capture_output=True, timeout=60)
    return done.stdout.decode("utf-8"), done.returncode


@pytest.fixture(scope="module")
def dump_tool():
    if not DUMP.exists():
        pytest.fail(f"{DUMP} is missing: build the project first")
    return DUMP


def compare(kind, name, ours, expected, mismatches, text):
    if ours != expected:
        mismatches.append(f"{kind} {name}\n--- file ---\n{text!r}\n--- ours ---\n{ours[0]!r} rc={ours[1]}\n"
                          f"--- oracle ---\n{expected[0]!r} rc={expected[1]}")


def check_file(index, folder):
    """Mismatches found for one generated file, and what became of it."""
    mismatches = []
    text = config_generator.generate(SEED + index)
    name = f"f{index:04d}.cfg"
    (folder / name).write_bytes(text.encode("utf-8"))
    expected = config_oracle.dump(text, name)
    # One run reads and writes: the writer only runs when the reader succeeded.
    written_name = f"w{index:04d}.cfg"
    ours = run_dump(folder, name, "--write", written_name)
    if expected[1] != 0:
        compare("read", name, ours, expected, mismatches, text)
        return mismatches, "refused by reader"

    entries, _ = config_oracle.read(text, name)
    formatted, refusal = config_oracle.format_file(entries)
    if refusal is not None:
        expected_out = expected[0] + f"ERROR : Writing config file '{written_name}': {refusal}\n"
        compare("refuse", name, ours, (expected_out, 1), mismatches, text)
        if (folder / written_name).exists():
            mismatches.append(f"write {name}: a refused record was written")
        return mismatches, "refused by writer"
    saved = f"Config saved to {folder / written_name}\n"
    compare("write", name, ours, (expected[0] + saved, 0), mismatches, text)
    written = (folder / written_name).read_bytes().decode("utf-8")
    if written != formatted:
        mismatches.append(f"bytes {name}\n--- ours ---\n{written!r}\n--- oracle ---\n{formatted!r}")
    compare("reread", written_name, run_dump(folder, written_name),
            config_oracle.dump(written, written_name), mismatches, written)
    return mismatches, "written"


def test_reader_and_writer_agree_with_python(dump_tool, tmp_path):
    mismatches, counts = [], {"refused by reader": 0, "written": 0, "refused by writer": 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        for found, outcome in pool.map(lambda index: check_file(index, tmp_path), range(FILES)):
            mismatches.extend(found)
            counts[outcome] += 1
    counts["read"] = counts["written"] + counts["refused by writer"]

    print(f"\ndifferential: {FILES} files, {counts}")
    assert counts["read"] > FILES // 3 and counts["refused by reader"] > FILES // 10
    assert not mismatches, f"{len(mismatches)} mismatches; first ones:\n\n" + "\n\n".join(mismatches[:5])
