"""The table of faults and bad input in docs/hardening-faults.md.

The fault, file-kind, bad-input and security tests each record one row per case:
what the program printed first, its exit status and whether the previous
norqconfig.xml and saved configuration came through byte for byte. Rows go to
a JSON file beside the build (keyed by group and case, so a later run of one
test replaces its row); `python3 tests/e2e/hardening_rows.py` renders them.
"""

import fcntl
import json
import os
import re
import sys

import sandbox as sb

ROWS = sb.BUILD_DIR / "hardening-faults.json"
DOC = sb.REPO / "docs" / "hardening-faults.md"
GROUPS = ["Faults", "Bad input", "Security"]

COLOUR = re.compile(rb"\x1b\[[0-9;]*m")


def first_line(output):
    """The first line of a run's output that says something, colours removed:
    the wizard's titles and questions are skipped when an error line follows."""
    lines = [COLOUR.sub(b"", line).decode("utf-8", "replace") for line in output.splitlines()]
    lines = [line for line in lines if line.strip()]
    # An error line may follow a prompt left open on the same line.
    errors = [line[line.index("ERROR : "):] for line in lines if "ERROR : " in line]
    return (errors or lines or ["(nothing)"])[0]


def record(group, case, printed, status, intact, note=""):
    """Adds or replaces one row. Tests run in parallel processes, so the file
    is read and replaced under a lock, and replaced whole by a rename."""
    assert group in GROUPS
    ROWS.parent.mkdir(parents=True, exist_ok=True)
    with open(ROWS.with_suffix(".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        rows = json.loads(ROWS.read_text()) if ROWS.exists() else {}
        rows[f"{group}\t{case}"] = {"group": group, "case": case, "printed": printed, "status": status,
                                    "intact": intact, "note": note}
        fresh = ROWS.with_suffix(f".{os.getpid()}")
        fresh.write_text(json.dumps(rows, indent=1, sort_keys=True))
        os.replace(fresh, ROWS)


def natural(text):
    """Sort key that puts "2 answers" before "10 answers"."""
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", text)]


def cell(text, limit=160):
    text = "".join(c if c.isprintable() else f"\\x{ord(c):02x}" for c in str(text).replace("\n", " "))
    if len(text) > limit:
        text = text[:limit] + f"… ({len(text)} characters)"
    return text.replace("|", "\\|").replace("`", "'")


# The same tests run with the binary of commit 57bd3dc, before the file
# writer's fallbacks were held to the replacement's standard; measured once,
# kept here because that binary is not built any more.
BEFORE_AND_AFTER = [
    ("SIGKILL during the in-place write of a bind-mounted 3 MB norqconfig.xml (100 runs, stopped with SIGSTOP "
     "first)", "44 broken, 51 left `.norqconfig.xml.XXXXXX` in the service folder (51 stopped inside the write)",
     "see its row in the Faults table"),
    ("Full file system, bind-mounted norqconfig.xml written in place",
     "old file truncated and left holding the start of the new XML, cut mid-element; status 1",
     "\"No space left on device\", old file whole, status 1"),
    ("Full file system, file replaced", "\"No space left on device\", old file whole", "the same"),
    ("Read-only bind mount of the file", "\"Device or resource busy\"", "\"Read-only file system\""),
    ("Immutable norqconfig.xml (chattr +i)", "\"Permission denied\"", "\"Operation not permitted\""),
    ("ACL and user/trusted attributes on the old file", "all dropped by the replacement", "all kept"),
    ("FIFO without a reader at either file", "the run waits for ever (the test's 60 s deadline ends it)",
     "\"No such device or address\", status 1"),
    ("A link to a 255-byte file name", "\"File name too long\", status 1", "written, status 0"),
    ("Template with a UTF-8 byte order mark and encoding=\"cp1252\"", "read per the declaration, status 0",
     "refused: \"encoding specified in XML declaration is incorrect\", old file kept, status 1"),
    ("Windows: %USERNAME% in the TEMP path (tests/windows/test_wizard_windows.py)",
     "the shell expands it; the setup tool writes elsewhere; status 1", "the path reaches the tool unchanged"),
]


def render(rows):
    out = [
        "# Faults, bad input and security: what the program does",
        "",
        "Each row is one case run by `tests/e2e/test_faults.py`, `test_file_kinds.py`,",
        "`test_bad_input.py` or `test_security.py` on the real binary in the sandbox, as",
        "root. \"Printed\" is the",
        "first error line (or, when there is none, the first line) the program wrote,",
        "colours removed; \"intact\" says whether the previous `norqconfig.xml` and the",
        "previous saved configuration were byte for byte the same afterwards (\"new\" where",
        "the run was meant to replace them and did so whole). Regenerate with:",
        "",
        "```sh",
        "ZELVO_BUILD_DIR=$PWD/build/debug /usr/bin/python3 -m pytest -q -p no:cacheprovider \\",
        "    tests/e2e/test_faults.py tests/e2e/test_file_kinds.py tests/e2e/test_bad_input.py \\",
        "    tests/e2e/test_security.py",
        "/usr/bin/python3 tests/e2e/hardening_rows.py",
        "```",
    ]
    for group in GROUPS:
        mine = sorted((row for row in rows.values() if row["group"] == group), key=lambda row: natural(row["case"]))
        if not mine:
            continue
        out += ["", f"## {group}", "", "| Case | Printed | Status | Previous files intact | Note |",
                "|---|---|---|---|---|"]
        for row in mine:
            out.append(f"| {cell(row['case'])} | `{cell(row['printed'])}` | {row['status']} | "
                       f"{cell(row['intact'])} | {cell(row['note'], 400)} |")
    out += ["", "## Writing files: before and after", "",
            "The cases above that the file writer's fallbacks failed before, with what the same tests saw then."
            " A write in place cannot be atomic: a kill between two pieces of the copy leaves part old and part"
            " new bytes, so the in-place kill row counts broken files inside the write; outside it (before the"
            " file is opened, or once it is whole) none is broken, and no kill leaves a file behind.",
            "", "| Case | Before (57bd3dc) | Now |", "|---|---|---|"]
    out += [f"| {case} | {before} | {now} |" for case, before, now in BEFORE_AND_AFTER]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    if not ROWS.exists():
        sys.exit(f"no rows in {ROWS}: run the fault, bad-input and security tests first")
    DOC.parent.mkdir(exist_ok=True)
    DOC.write_text(render(json.loads(ROWS.read_text())))
    print(f"wrote {DOC}")
