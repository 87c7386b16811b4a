"""The XML rewrite of the program (through the xml_apply tool) compared byte
for byte with the reference pipeline of xml_oracle.py on generated templates
and records."""

import collections
import json
import os
import subprocess
from pathlib import Path

import xml.etree.ElementTree as ET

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
    for name in (["comment", "multi-line comment", "cdata", "pi", "attribute", "charref", "two Core", "doctype",
                  "white-space text", "multi-line text", "tuple", "windows", "encoding utf-16",
                  "encoding iso-8859-1", "encoding us-ascii"]
                + [f"encoding {family} code page" for family in xml_cases.CODE_PAGES]
                + [f"encoding {family} alias" for family in xml_cases.ALIASES]):
        assert features[name] >= 20, (name, features[name])


# One template per family of encodings, with text beyond ASCII in a comment,
# an attribute and an element: (declared name, codec, comment, attribute, text).
ENCODED_TEMPLATES = [
    ("windows-1252", "cp1252", "caf\u00e9 \u20ac", "\u0152uvre", "cr\u00e8me \u2122"),
    ("windows-1251", "cp1251", "\u043f\u0440\u0438\u0432\u0435\u0442", "\u0416", "\u0451\u0436"),
    ("cp874", "cp874", "\u0e01\u0e02", "\u0e3f", "\u0e50\u2026"),
    ("ISO-8859-15", "iso8859_15", "\u20ac", "\u0153", "\u00e9t\u00e9"),
    ("iso-8859-2", "iso8859_2", "\u0141\u00f3d\u017a", "\u0104", "\u017c"),
    ("KOI8-R", "koi8_r", "\u043f\u0440\u0438\u0432\u0435\u0442 \u2500", "\u0416", "\u0451\u00a0"),
    ("KOI8-U", "koi8_u", "\u0454\u0456", "\u0491", "\u0457"),
    ("macintosh", "mac_roman", "\u00c4\u2020", "\u00e9", "\uf8ff"),
    ("mac-cyrillic", "mac_cyrillic", "\u0416", "\u0451", "\u2116"),
    ("IBM437", "cp437", "\u00c7\u2591", "\u00e9", "\u00df\u03c0"),
    ("cp850", "cp850", "\u00c0", "\u00f8", "\u00a4"),
    ("IBM866", "cp866", "\u0416\u2552", "\u0430", "\u044f"),
    ("latin1", "latin-1", "caf\u00e9", "\u00ff", "\u00a0\u00bf"),
    ("utf8", "utf-8", "caf\u00e9 \u20ac", "\u4e2d", "\U0001F600"),
    ("UTF16", "utf-16", "caf\u00e9 \u20ac", "\u4e2d", "\U0001F600"),
]


def encoded_template(name, codec, comment, attribute, text):
    document = (f'<?xml version="1.0" encoding="{name}"?>\n<NorqConfig>\n   <!-- {comment} -->\n'
                f'   <Service name="{attribute}">\n      <Name>{text}</Name>\n   </Service>\n</NorqConfig>\n')
    return document.encode(codec)


@pytest.mark.parametrize("name, codec, comment, attribute, text", ENCODED_TEMPLATES,
                         ids=[t[0] for t in ENCODED_TEMPLATES])
def test_template_in_each_encoding_family_matches_reference(tool, tmp_path, name, codec, comment, attribute, text):
    case = xml_cases.Case(encoded_template(name, codec, comment, attribute, text), {"dpdk_mode": False}, False, set())
    expected, _ = xml_oracle.rewrite(case.template, case.record)
    # The reference read the characters themselves (comments take references).
    references = "".join(c if ord(c) < 128 else f"&#{ord(c)};" for c in comment)
    for piece in (f"<!-- {references} -->", f'<Service name="{attribute}">', f"<Name>{text}</Name>"):
        assert piece.encode() in expected
    run = run_tool(tool, tmp_path, case)
    assert (run.stdout, run.stderr, run.returncode) == (expected, b"", 0)


# A byte that the code page leaves undefined: (declared name, byte).
UNDEFINED_BYTES = [("windows-1252", 0x81), ("cp1253", 0xAA), ("ISO-8859-3", 0xA5), ("cp874", 0xDB), ("ascii", 0x80)]


@pytest.mark.parametrize("name, byte", UNDEFINED_BYTES, ids=[u[0] for u in UNDEFINED_BYTES])
def test_undefined_byte_is_malformed_where_the_reference_says(tool, tmp_path, name, byte):
    template = f'<?xml version="1.0" encoding="{name}"?>\n<NorqConfig>\n   <Name>ab'.encode() + bytes([byte]) + \
        b"</Name>\n</NorqConfig>\n"
    with pytest.raises(ET.ParseError) as refused:
        xml_oracle.rewrite(template, {"dpdk_mode": False})
    line, column = refused.value.position
    assert str(refused.value).startswith("not well-formed (invalid token)")
    run = run_tool(tool, tmp_path, xml_cases.Case(template, {"dpdk_mode": False}, False, set()))
    assert (run.stdout, run.returncode) == (b"", 1)
    assert run.stderr == f"ERROR : not well-formed (invalid token) at line {line}, column {column + 1}\n".encode()


# (The reference takes the 7-bit ISO-2022 and HZ encodings for ASCII, since
# no single byte of theirs stands for more than one character; the program
# refuses them with these, which the unit tests show.)
@pytest.mark.parametrize("name", ["Shift_JIS", "EUC-JP", "GB2312", "Big5", "UTF-32"])
def test_multi_byte_encoding_is_refused_by_name(tool, tmp_path, name):
    template = f'<?xml version="1.0" encoding="{name}"?>\n<NorqConfig/>\n'.encode()
    with pytest.raises(ValueError, match="multi-byte encodings are not supported"):
        xml_oracle.rewrite(template, {"dpdk_mode": False})
    run = run_tool(tool, tmp_path, xml_cases.Case(template, {"dpdk_mode": False}, False, set()))
    assert (run.stdout, run.returncode) == (b"", 1)
    assert run.stderr == f"ERROR : multi-byte encoding '{name}' is not supported at line 1, column 31\n".encode()
