"""The XML rewrite of the program (through the xml_apply tool) compared byte
for byte with the reference pipeline of xml_oracle.py on generated templates
and records."""

import collections
import json
import os
import subprocess
from pathlib import Path

import pytest

import xml_cases
import xml_oracle

REPO = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("ZELVO_BUILD_DIR", REPO / "build" / "debug"))
TOOL = BUILD_DIR / "tests" / "xml_apply"
CASES = int(os.environ.get("ZELVO_XML_CASES", "1200"))


@pytest.fixture(scope="module")
def tool():
    if not TOOL.exists():
        pytest.fail(f"the tool is not built: {TOOL}")
    return TOOL


def run_tool(tool, folder, case):
    template = folder / "template.xml"
    record = folder / "record.json"
    template.write_bytes(case.template)
    record.write_text(json.dumps(xml_cases.record_json(case.record)))
    command = [str(tool), str(template), str(record)] + (["--windows"] if case.windows else [])
    return subprocess.run(command, capture_output=True, timeout=30)


def test_rewrite_matches_reference_pipeline(tool, tmp_path):
    mismatches = []
    features = collections.Counter()
    for seed in range(CASES):
        case = xml_cases.generate(seed)
        features.update(case.features)
        expected, expected_errors = xml_oracle.rewrite(case.template, case.record, case.windows)
        run = run_tool(tool, tmp_path, case)
        errors = run.stderr.decode("utf-8").splitlines()
        if run.returncode != 0 or run.stdout != expected or errors != expected_errors:
            mismatches.append((seed, run.returncode, errors, expected_errors, run.stdout, expected))
    print(f"\n{CASES} cases; features: {dict(sorted(features.items()))}")
    if mismatches:
        seed, status, errors, expected_errors, got, expected = mismatches[0]
        pytest.fail(f"{len(mismatches)} of {CASES} cases differ; first: seed {seed}, status {status}\n"
                    f"errors {errors} expected {expected_errors}\ngot:\n{got!r}\nexpected:\n{expected!r}")


def test_generated_cases_cover_the_odd_corners():
    features = collections.Counter()
    for seed in range(CASES):
        features.update(xml_cases.generate(seed).features)
    for name in ["comment", "multi-line comment", "cdata", "pi", "attribute", "charref", "two Core", "doctype",
                 "white-space text", "multi-line text", "tuple", "windows", "encoding utf-16",
                 "encoding iso-8859-1", "encoding us-ascii"]:
        assert features[name] >= 20, (name, features[name])
