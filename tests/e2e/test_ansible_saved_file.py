"""The Ansible role's filter `zelvo_saved_file` against the program itself: a
record rendered by the filter is what the program's writer saves for the same
record, and the program reads back the values the variables held."""

import importlib.util
import subprocess

import pytest

import sandbox as sb
from test_wizard_run import TYPICAL_CONFIG
from wizard_host import SAVED_HEADER

FILTER_FILE = sb.REPO / "deploy/ansible/roles/zelvo_configure/filter_plugins/zelvo_saved_file.py"
CONFIG_DUMP = sb.BUILD_DIR / "tests" / "config_dump"


def load_filter():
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
    "texts that read as other values, as the program's writer writes them": (
        {"ptp_nic": "123", "timestamp_mode": "True"},
        ["ptp_nic\t[123]", "timestamp_mode\t[True]"]),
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


REFUSED = {
    "not a mapping": ([0, 4], "zelvo_config must be a mapping of keys to values, not list"),
    "an unknown key": ({"dpdk_mode": False, "conductor_core": [2]},
                       "zelvo_config has keys that zelvo_configure does not know: conductor_core"),
    "no value": ({"ptp_nic": None}, "the value of key 'ptp_nic' in section 'zelvo_config' has no value (None)"),
    "a lone percent": ({"ptp_nic": "50%"},
                       "the value of key 'ptp_nic' in section 'zelvo_config' holds a '%' that is neither '%%' "
                       "nor a '%(name)s' reference: '50%'"),
    "a carriage return": ({"ptp_nic": "a\rb"},
                          "the value of key 'ptp_nic' in section 'zelvo_config' holds a carriage return"),
    "a lone surrogate": ({"ptp_nic": "\ud800"},
                         "the value of key 'ptp_nic' in section 'zelvo_config' holds a character that UTF-8 "
                         "cannot encode"),
    "a set": ({"nics": {"0000:3b:00.0"}}, "a value of type set has no form in a saved configuration"),
}


@pytest.mark.parametrize("record, message", REFUSED.values(), ids=REFUSED.keys())
def test_refused_records(record, message):
    with pytest.raises(Exception) as refused:
        saved_file(record)
    assert str(refused.value).startswith(message)


def test_percent_forms_the_reader_expands_are_written_unchanged(tmp_path):
    text = saved_file({"timestamp_mode": "hardware", "ptp_nic": "%(timestamp_mode)s", "main_nic": "100%%"})
    assert text.endswith("main_nic = 100%%\nptp_nic = %(timestamp_mode)s\ntimestamp_mode = hardware\n\n")
    # The reader expands them, so this record does not come back unchanged.
    read, _ = program_reads(tmp_path, text, write=False)
    assert read == ["zelvo_config\tmain_nic\t['100%']", "zelvo_config\tptp_nic\t['hardware']",
                    "zelvo_config\ttimestamp_mode\t['hardware']"]
