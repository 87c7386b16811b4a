"""The Ansible role's filter `zelvo_saved_file` against the program itself: a
record rendered by the filter is what the program's writer saves for the same
record, and the program reads back the values the variables held."""

import importlib.util
import subprocess

import pytest

import sandbox as sb
from test_wizard_run import TYPICAL_CONFIG
from wizard_host import SAVED_HEADER

FILTER_FILE = sb.REPO / "deploy/plugins/filter/zelvo_saved_file.py"
CONFIG_DUMP = sb.BUILD_DIR / "tests" / "config_dump"


def load_filter():
    pytest.importorskip("ansible", reason="the filter runs inside Ansible (scripts/test installs ansible-core)")
    spec = importlib.util.spec_from_file_location("zelvo_saved_file", FILTER_FILE)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


saved_file = load_filter().saved_file


def program_reads(tmp_path, text, write=True):
    """What config_dump lists for `text` read by the program, and the bytes
    that the program's writer saves for the record it read."""
    if not CONFIG_DUMP.exists():
        pytest.fail(f"the program's tools are not built: {CONFIG_DUMP}")
    rendered, rewritten = tmp_path / "rendered.cfg", tmp_path / "rewritten.cfg"
    rendered.write_bytes(text.encode())
    result = subprocess.run([CONFIG_DUMP, rendered] + (["--write", rewritten] if write else []), capture_output=True)
    assert result.returncode == 0, result.stdout.decode()
    if not write:
        return result.stdout.decode().splitlines(), None
    listing = result.stdout.decode().splitlines()[:-1]  # the last line says where it saved
    return listing, rewritten.read_bytes()


def test_wizard_record_renders_as_the_wizard_saved_it():
    # The keys come in the wizard's order, not the variables' order.
    record = {
        "use_ptp": True, "timestamp_mode": "hardware", "ptp_nic": "eth0", "ptp_domain": 127,
        "conductor_cores": [2, 3], "virtual_interface_polling_core": [1], "nics": ["0000:3b:00.0"],
        "dpdk_mode": True,
    }
    assert saved_file(record) == TYPICAL_CONFIG


# record -> what the program reads from the rendered file, one line per key:
# the value's text form inside a one-element list, so texts show their quotes.
CASES = {
    "socket mode": (
        {"dpdk_mode": False, "forbidden_cores": [0, 4], "use_ptp": False},
        ["dpdk_mode\t[False]", "forbidden_cores\t[[0, 4]]", "use_ptp\t[False]"]),
    "texts in lists are quoted, texts alone are not": (
        {"nics": ["0000:3b:00.0", "0000:5e:00.0"], "main_nic": "0000:5e:00.0", "ptp_nic": "ens1f0np0"},
        ["nics\t[['0000:3b:00.0', '0000:5e:00.0']]", "main_nic\t['0000:5e:00.0']", "ptp_nic\t['ens1f0np0']"]),
    "quotes, backslashes and control characters inside a list": (
        {"nics": ["it's", 'say "hi"', "both ' and \"", "back\\slash", "tab\tand\nline", "bell\x07", "\u00e9\u4e2d"]},
        ["nics\t[[\"it's\", 'say \"hi\"', 'both \\' and \"', 'back\\\\slash', 'tab\\tand\\nline', 'bell\\x07', "
         "'\u00e9\u4e2d']]"]),
    "a text with a line break continues on a tab-indented line": (
        {"ptp_nic": "first\nsecond"},
        ["ptp_nic\t['first\\nsecond']"]),
    "an empty text and an empty list": (
        {"forbidden_cores": [], "ptp_nic": ""},
        ["forbidden_cores\t[[]]", "ptp_nic\t['']"]),
    "numbers: negative, beyond 64 bits, floats in both notations": (
        {"ptp_domain": -3, "network_buffer_queue_depth_rx": 2**70, "network_buffer_queue_depth_tx": 0.5,
         "max_rx_queues": 1e16, "max_tx_queues": 2.5e-05},
        ["ptp_domain\t[-3]", "network_buffer_queue_depth_rx\t[1180591620717411303424]",
         "network_buffer_queue_depth_tx\t[0.5]", "max_rx_queues\t[1e+16]", "max_tx_queues\t[2.5e-05]"]),
    "mappings, tuples and a nested None": (
        {"max_rx_queues": {"rx": [1, (2,)], "tx": None}, "max_tx_queues": (1, "a")},
        ["max_rx_queues\t[{'rx': [1, (2,)], 'tx': None}]", "max_tx_queues\t[(1, 'a')]"]),
    "texts that stay texts: leading zeros, lower-case true, a remark inside a list": (
        {"ptp_nic": "007", "timestamp_mode": "true", "nics": ["a\n#b"]},
        ["nics\t[['a\\n#b']]", "ptp_nic\t['007']", "timestamp_mode\t['true']"]),
    "switches: YAML's own boolean spellings arrive as booleans": (
        {"dpdk_mode": False, "use_ptp": True},
        ["dpdk_mode\t[False]", "use_ptp\t[True]"]),
}


@pytest.mark.parametrize("record, listing", CASES.values(), ids=CASES.keys())
def test_program_reads_the_values_and_its_writer_saves_the_same_bytes(tmp_path, record, listing):
    text = saved_file(record)
    assert text.startswith(SAVED_HEADER)
    read, rewritten = program_reads(tmp_path, text)
    assert read == ["zelvo_config\t" + line for line in listing]
    assert rewritten == text.encode()


def test_line_break_layout():
    assert saved_file({"ptp_nic": "first\nsecond", "use_ptp": True}) == (
        SAVED_HEADER + "ptp_nic = first\n\tsecond\nuse_ptp = True\n\n")


def keyed(key, why):
    return f"the value of key '{key}' in section 'zelvo_config' {why}"


def lossy(key, given, read):
    return keyed(key, f"would not read back as it is: zelvo_configure would read {given} as {read}")


def not_boolean(key, given):
    return keyed(key, f"must be a boolean: give true or false, unquoted, not {given}")


REFUSED = {
    "not a mapping": ([0, 4], "zelvo_config must be a mapping of keys to values, not list"),
    "an unknown key": ({"dpdk_mode": False, "conductor_core": [2]},
                       "zelvo_config has keys that zelvo_configure does not know: conductor_core"),
    "no value": ({"ptp_nic": None}, keyed("ptp_nic", "has no value (None)")),
    "a lone percent": ({"ptp_nic": "50%"},
                       keyed("ptp_nic", "holds a '%' that is neither '%%' nor a '%(name)s' reference: '50%'")),
    "a reference to no key": ({"ptp_nic": "%(absent)s"},
                              keyed("ptp_nic", "holds a percent reference that does not expand: '%(absent)s'")),
    "a reference that expands": ({"timestamp_mode": "hardware", "ptp_nic": "%(timestamp_mode)s"},
                                 lossy("ptp_nic", "'%(timestamp_mode)s'", "'hardware'")),
    "a doubled percent": ({"main_nic": "100%%"}, lossy("main_nic", "'100%%'", "'100%'")),
    "a carriage return": ({"ptp_nic": "a\rb"}, keyed("ptp_nic", "holds a carriage return")),
    "a lone surrogate": ({"ptp_nic": "\ud800"}, keyed("ptp_nic", "holds a character that UTF-8 cannot encode")),
    "a set": ({"nics": {"0000:3b:00.0"}},
              keyed("nics", "cannot be saved: a value of type set has no form in a saved configuration")),
    "an integer too long for Python's text": ({"max_rx_queues": 10 ** 5000},
                                              keyed("max_rx_queues", "is an integer of more than 4300 digits")),
    # What an INI inventory line gives is a text, which the program counts as
    # true; a text is refused even where it spells a boolean.
    "the text false for use_ptp": ({"use_ptp": "false"}, not_boolean("use_ptp", "the text 'false'")),
    "the text false for dpdk_mode": ({"dpdk_mode": "false"}, not_boolean("dpdk_mode", "the text 'false'")),
    "the text true": ({"dpdk_mode": "true"}, not_boolean("dpdk_mode", "the text 'true'")),
    "the text yes": ({"use_ptp": "yes"}, not_boolean("use_ptp", "the text 'yes'")),
    "the text 0": ({"use_ptp": "0"}, not_boolean("use_ptp", "the text '0'")),
    "the text False with blanks": ({"use_ptp": " False "}, not_boolean("use_ptp", "the text ' False '")),
    "another text": ({"dpdk_mode": "disabled"}, not_boolean("dpdk_mode", "the text 'disabled'")),
    "the number 0": ({"dpdk_mode": 0}, not_boolean("dpdk_mode", "0")),
    "the number 1": ({"use_ptp": 1}, not_boolean("use_ptp", "1")),
    "a list for a switch": ({"dpdk_mode": [False]}, not_boolean("dpdk_mode", "[False]")),
    "no value for a switch": ({"use_ptp": None}, not_boolean("use_ptp", "None")),
    "blanks around a text": ({"ptp_nic": " eth0 "}, lossy("ptp_nic", "' eth0 '", "'eth0'")),
    "a line that reads as a remark": ({"ptp_nic": "a\n#b"}, lossy("ptp_nic", "'a\\n#b'", "'a'")),
    "the text None": ({"ptp_nic": "None"}, lossy("ptp_nic", "'None'", "None")),
    "a quoted text": ({"ptp_nic": "'eth0'"}, lossy("ptp_nic", "\"'eth0'\"", "'eth0'")),
    "a hexadecimal text": ({"ptp_nic": "0x10"}, lossy("ptp_nic", "'0x10'", "16")),
    "a decimal text": ({"ptp_nic": "123"}, lossy("ptp_nic", "'123'", "123")),
    "the text True": ({"timestamp_mode": "True"}, lossy("timestamp_mode", "'True'", "True")),
    "infinity": ({"max_rx_queues": float("inf")}, lossy("max_rx_queues", "inf", "'inf'")),
    "not a number": ({"max_rx_queues": [float("nan")]}, lossy("max_rx_queues", "[nan]", "'[nan]'")),
}


@pytest.mark.parametrize("record, message", REFUSED.values(), ids=REFUSED.keys())
def test_refused_records(record, message):
    with pytest.raises(Exception) as refused:
        saved_file(record)
    assert str(refused.value).startswith(message)
    assert type(refused.value).__name__ == "RefusedValue"
