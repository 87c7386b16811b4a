"""The preview's unified diff (through the text_diff tool) against GNU diff
and patch on generated pairs of texts: patch must turn the first text into
the second with it, it must be as short as `diff --minimal`'s, and where only
one alignment of the lines is shortest, its bytes must be GNU diff's; a
large repetitive text with scattered edits keeps a diff near the shortest."""

import os
import random
import shutil
import subprocess
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("ZELVO_BUILD_DIR", REPO / "build" / "debug"))
TOOL = BUILD_DIR / "tests" / "text_diff"
CASES = int(os.environ.get("ZELVO_DIFF_CASES", "400"))


@pytest.fixture(scope="module")
def tool():
    if not TOOL.exists():
        pytest.fail(f"the tool is not built: {TOOL}")
    for program in ("diff", "patch"):
        if shutil.which(program) is None:
            pytest.skip(f"GNU {program} is not installed")
    return TOOL


def generated_pair(seed, distinct=False):
    """Two texts, the second an edit of the first; either may lack its last
    line break. Over few distinct lines many lines match, and several
    alignments may be shortest; with `distinct` every line differs from every
    other, so the lines kept are known and one diff is right."""
    rng = random.Random(seed)
    fresh = (f"line {n}" for n in range(1000))
    words = [f"line {n}" for n in range(rng.choice([2, 4, 8]))] + ["\tx\r", ""]
    pick = (lambda: next(fresh)) if distinct else (lambda: rng.choice(words))
    before = [pick() for _ in range(rng.randrange(0, 40))]
    after = list(before)
    for _ in range(rng.randrange(1, 6)):
        at = rng.randrange(0, len(after) + 1)
        action = rng.choice(["insert", "delete", "replace"])
        if action == "insert" or not after[at:]:
            after[at:at] = [pick() for _ in range(rng.randrange(1, 4))]
        elif action == "delete":
            del after[at:at + rng.randrange(1, 4)]
        else:
            after[at] = pick() + " changed"

    def text(lines):
        body = "".join(line + "\n" for line in lines)
        return body[:-1] if body and rng.random() < 0.3 else body

    return text(before).encode(), text(after).encode()


def repetitive_pair(seed, count=500_000, changes=100):
    """About 20 bytes a line over 16 distinct lines (10 MB for the default
    count), and the same text with `changes` scattered edits: a line
    replaced, removed or put in, always by one of the same 16 lines, so no
    line is unique and only the search can align the texts. Yields both
    texts and an upper bound of a shortest diff's changed lines."""
    rng = random.Random(seed)
    line = [f"    <Item>{n:02d}</Item>\n" for n in range(16)]
    before = [line[n % 16] for n in range(count)]
    after = list(before)
    bound = 0
    for at in sorted(rng.sample(range(count), changes), reverse=True):
        action = rng.choice(["replace", "remove", "insert"])
        if action == "remove":
            del after[at]
        elif action == "insert":
            after.insert(at, rng.choice(line))
        else:
            after[at] = rng.choice([other for other in line if other != after[at]])
        bound += 2 if action == "replace" else 1
    return "".join(before).encode(), "".join(after).encode(), bound


def changed_lines(diff):
    return sum(1 for line in diff.splitlines()
               if line[:1] in (b"-", b"+") and not line.startswith((b"--- ", b"+++ ")))


def check_pair(tool, folder, before, after, limit=None):
    """The reason this pair fails, or None."""
    old, new = folder / "old.txt", folder / "new.txt"
    old.write_bytes(before)
    new.write_bytes(after)
    ours = subprocess.run([str(tool), "old.txt", "new.txt"] + ([str(limit)] if limit else []),
                          cwd=folder, capture_output=True, timeout=30)
    gnu = subprocess.run(["diff", "-u", "--minimal", "old.txt", "new.txt"], cwd=folder, capture_output=True)
    if ours.returncode != gnu.returncode:
        return f"status {ours.returncode}, GNU diff {gnu.returncode}"
    if ours.returncode == 0:
        return None if ours.stdout == b"" else "output for equal texts"
    # Labels aside, GNU diff's file lines carry time stamps.
    if ours.stdout.split(b"\n", 2)[:2] != [b"--- old.txt", b"+++ new.txt"]:
        return "labels"
    patched = folder / "patched.txt"
    applied = subprocess.run(["patch", "-s", "-o", str(patched), str(old)], input=ours.stdout, cwd=folder,
                             capture_output=True)
    if applied.returncode != 0 or patched.read_bytes() != after:
        return "patch does not give the second text: " + applied.stdout.decode(errors="replace")
    if limit is None and changed_lines(ours.stdout) != changed_lines(gnu.stdout):
        return f"{changed_lines(ours.stdout)} changed lines, GNU diff {changed_lines(gnu.stdout)}"
    return None


def test_patch_applies_and_the_diff_is_shortest(tool, tmp_path):
    for seed in range(CASES):
        before, after = generated_pair(seed)
        failure = check_pair(tool, tmp_path, before, after)
        assert failure is None, f"seed {seed}: {failure}\nbefore {before!r}\nafter {after!r}"


def test_bytes_are_gnu_diffs_where_one_diff_is_right(tool, tmp_path):
    for seed in range(CASES):
        before, after = generated_pair(seed, distinct=True)
        (tmp_path / "old.txt").write_bytes(before)
        (tmp_path / "new.txt").write_bytes(after)
        ours = subprocess.run([str(tool), "old.txt", "new.txt"], cwd=tmp_path, capture_output=True).stdout
        gnu = subprocess.run(["diff", "-u", "--label", "old.txt", "--label", "new.txt", "old.txt", "new.txt"],
                             cwd=tmp_path, capture_output=True).stdout
        assert ours == gnu, f"seed {seed}\nours:\n{ours.decode()}\nGNU diff:\n{gnu.decode()}"


@pytest.mark.parametrize("limit", [1, 10, 100])
def test_a_search_cut_short_still_gives_a_correct_diff(tool, tmp_path, limit):
    for seed in range(0, CASES, 4):
        before, after = generated_pair(seed)
        failure = check_pair(tool, tmp_path, before, after, limit=limit)
        assert failure is None, f"seed {seed}, limit {limit}: {failure}"


def test_scattered_changes_in_a_large_repetitive_text_give_a_short_diff(tool, tmp_path):
    """10 MB of 500,000 lines that repeat every 16 lines, with 100 edits: a
    search that gave up would remove and re-add the whole text."""
    before, after, bound = repetitive_pair(seed=25)
    old, new = tmp_path / "old.txt", tmp_path / "new.txt"
    old.write_bytes(before)
    new.write_bytes(after)
    ours = subprocess.run([str(tool), "old.txt", "new.txt"], cwd=tmp_path, capture_output=True, timeout=300)
    assert ours.returncode == 1, ours.stderr
    gnu = subprocess.run(["diff", "-u", "old.txt", "new.txt"], cwd=tmp_path, capture_output=True)
    assert changed_lines(ours.stdout) <= bound
    assert changed_lines(ours.stdout) <= 3 * changed_lines(gnu.stdout)
    assert len(ours.stdout) <= 3 * len(gnu.stdout)
    patched = tmp_path / "patched.txt"
    subprocess.run(["patch", "-s", "-o", str(patched), str(old)], input=ours.stdout, cwd=tmp_path, check=True,
                   capture_output=True)
    assert patched.read_bytes() == after
