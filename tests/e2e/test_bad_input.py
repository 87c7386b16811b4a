"""Bad input: malformed and oversized configuration files, hostile or broken
templates, and answers the wizard cannot use. Each gives one error line and
the right status; the previous files stay as they were."""

import os
import threading

import pytest

import fault_host as fh
import hardening_rows
import sandbox as sb

GROUP = "Bad input"
HEAD = "[zelvo_config]\ndpdk_mode = False\n"


def error(text):
    return b"\x1b[31mERROR : " + text.encode() + b"\x1b[0m\n"


def parsing(text):
    return error("Parsing config file 'in.cfg': " + text)


def substitution(text):
    return parsing("Bad value substitution: option 'x' in section 'zelvo_config'" + text + " (line 3)")


LOOP = ("Recursion limit exceeded in value substitution: option 'x' in section 'zelvo_config' contains an "
        "interpolation key which cannot be substituted in 10 steps. Raw value: '{raw}' (line 3)")

# (case, file bytes, whole expected output)
READER_CASES = [
    ("malformed line", HEAD + "garbage\n",
     parsing("Source contains parsing errors: 'in.cfg'\n\t[line  3]: 'garbage\\n'")),
    ("duplicate section", HEAD + "[zelvo_config]\nuse_ptp = False\n",
     parsing("While reading from 'in.cfg' [line  3]: section 'zelvo_config' already exists")),
    ("duplicate key", HEAD + "dpdk_mode = True\n",
     parsing("While reading from 'in.cfg' [line  3]: option 'dpdk_mode' in section 'zelvo_config' already exists")),
    ("% reference never closed", HEAD + "x = %(y\n",
     substitution(": bad interpolation variable reference '%(y'")),
    ("% not followed by % or (", HEAD + "x = %q\n",
     substitution(": '%' must be followed by '%' or '(', found: '%q'")),
    ("% reference to a missing key", HEAD + "x = %(nokey)s\n",
     substitution(" contains an interpolation key 'nokey' which is not a valid option name. "
                  "Raw value: '%(nokey)s'")),
    ("interpolation loop x -> y -> x", HEAD + "x = %(y)s\ny = %(x)s\n", parsing(LOOP.format(raw="%(y)s"))),
    ("interpolation loop x -> x", HEAD + "x = %(x)s\n", parsing(LOOP.format(raw="%(x)s"))),
    ("invalid UTF-8 in a value", (HEAD + "ptp_nic = ").encode() + b"\xff\xfe\n",
     error("Reading config file 'in.cfg': invalid UTF-8 byte 0xff on line 3")),
    ("invalid UTF-8 before the first section", b"\xc3(" + HEAD.encode(),
     error("Reading config file 'in.cfg': invalid UTF-8 byte 0xc3 on line 1")),
    ("a directory as the file", None, error("Reading config file 'in.cfg': Is a directory")),
    ("deeply nested list: 100,000 brackets", HEAD + "forbidden_cores = " + "[" * 100_000 + "]" * 100_000 + "\n",
     error("The value of 'forbidden_cores' must be a list of cores, not " + "[" * 100_000 + "]" * 100_000)),
    ("deeply nested list never closed: 100,000 brackets", HEAD + "forbidden_cores = " + "[" * 100_000 + "\n",
     error("The value of 'forbidden_cores' must be a list of cores, not " + "[" * 100_000)),
]


@pytest.mark.parametrize("case, contents, expected", READER_CASES, ids=[c[0] for c in READER_CASES])
def test_configuration_reader_refuses_with_one_error_line(sandbox, case, contents, expected):
    fh.socket_host(sandbox)
    path = sandbox.work / "in.cfg"
    if contents is None:
        path.mkdir()
    else:
        path.write_bytes(contents.encode() if isinstance(contents, str) else contents)
    result = sandbox.zelvo("-c", "in.cfg")
    assert (result.stdout, result.stderr, result.returncode) == (expected, b"", 1)
    assert fh.previous_intact(sandbox)
    assert fh.stray_temp_files(sandbox.norq, sandbox.work) == []
    note = f"the error line is {len(expected) - 1:,} bytes long: it quotes the value" if len(expected) > 1000 else ""
    hardening_rows.record(GROUP, f"Configuration file: {case}", hardening_rows.first_line(result.stdout),
                          result.returncode, "yes", note)


def test_sixty_megabyte_file_is_read_to_its_malformed_last_line(sandbox):
    fh.socket_host(sandbox)
    path = sandbox.work / "in.cfg"
    line = "k{} = " + "x" * 90 + "\n"
    count = 620_000
    try:
        with open(path, "w") as out:
            out.write(HEAD)
            for index in range(count):
                out.write(line.format(index))
            out.write("garbage\n")
        assert 60_000_000 < path.stat().st_size < 64 << 20
        result = sandbox.zelvo("-c", "in.cfg", timeout=300)
    finally:
        path.unlink()
    expected = parsing(f"Source contains parsing errors: 'in.cfg'\n\t[line {count + 3}]: 'garbage\\n'")
    assert (result.stdout, result.stderr, result.returncode) == (expected, b"", 1)
    assert fh.previous_intact(sandbox)
    hardening_rows.record(GROUP, "Configuration file of 60 MB (620,000 keys), malformed last line",
                          hardening_rows.first_line(result.stdout), result.returncode, "yes",
                          "the whole file is read; the file is generated in the test folder and deleted")


@pytest.mark.parametrize("case, name", [
    ("an endless device", "/dev/zero"),
    ("a sparse file of 64 MiB and one byte", "in.cfg"),
])
def test_a_file_past_64_mib_is_refused_with_one_error_line(sandbox, case, name):
    fh.socket_host(sandbox)
    if name == "in.cfg":
        with open(sandbox.work / name, "wb") as out:
            out.write(HEAD.encode())
            out.truncate((64 << 20) + 1)
    result = sandbox.zelvo("-c", name, timeout=120)
    expected = error(f"Reading config file '{name}': larger than the limit of 64 MiB")
    assert (result.stdout, result.stderr, result.returncode) == (expected, b"", 1)
    assert fh.previous_intact(sandbox)
    hardening_rows.record(GROUP, f"Configuration file past 64 MiB: {case} ({name})",
                          hardening_rows.first_line(result.stdout), result.returncode, "yes",
                          "reading stops one byte past the limit")


def test_a_pipe_below_the_limit_is_read(sandbox):
    """A FIFO and the standard input hold no size to check before reading."""
    fh.socket_host(sandbox)
    record = HEAD + "forbidden_cores = [3]\nuse_ptp = False\n"
    result = sandbox.zelvo("-c", "/dev/stdin", input=record.encode())
    assert (result.stderr, result.returncode) == (b"", 0), result.stdout
    assert result.stdout.endswith(b"ZELVO configured successfully\n")
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == socket_output()
    fifo = sandbox.work / "fifo.cfg"
    os.mkfifo(fifo)
    writer = threading.Thread(target=lambda: fifo.write_text(record.replace("[3]", "[3, 5]")))
    writer.start()
    try:
        result = sandbox.zelvo("-c", "fifo.cfg")
    finally:
        if writer.is_alive():  # the program never opened the FIFO: let the writer go
            os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))
        writer.join(timeout=60)
    assert (result.stderr, result.returncode) == (b"", 0), result.stdout
    assert b"<ForbiddenCore>5</ForbiddenCore>" in (sandbox.norq / "norqconfig.xml").read_bytes()


def socket_output(ptp_nic=None, queue_depth_tx=None):
    """The Socket template's output for forbidden core 3, with PTP in domain 0
    on `ptp_nic` and a transmit queue depth when given."""
    core = f"      <NetworkBufferQueueDepthTX>{queue_depth_tx}</NetworkBufferQueueDepthTX>\n" if queue_depth_tx else ""
    ptp = ("   <Ptp>\n      <LockPtpConfiguration>false</LockPtpConfiguration>\n"
           f"      <DomainNumber>0</DomainNumber>\n      <InterfaceName>{ptp_nic}</InterfaceName>\n   </Ptp>\n"
           if ptp_nic is not None else "")
    return ('<?xml version="1.0" ?>\n<Norq>\n   <Core>\n      <KernelNetworkMode>Socket</KernelNetworkMode>\n'
            f"{core}   </Core>\n   <CPU>\n"
            "      <!-- Logical CPUs the service must leave alone -->\n      <ForbiddenCore>3</ForbiddenCore>\n"
            "   </CPU>\n   <Network>\n      <ListenAddress>0.0.0.0</ListenAddress>\n   </Network>\n"
            "   <Logger>\n      <Level>Info</Level>\n      <Debug>StdOutputLog,SysLog</Debug>\n   </Logger>\n"
            f"{ptp}</Norq>").encode()


def test_ten_megabyte_value_is_written_whole(sandbox):
    fh.socket_host(sandbox)
    value = "v" * 10_000_000
    (sandbox.work / "in.cfg").write_text(HEAD + f"forbidden_cores = [3]\nuse_ptp = True\nptp_domain = 0\n"
                                                f"ptp_nic = {value}\n")
    result = sandbox.zelvo("-c", "in.cfg", timeout=120)
    assert (result.stdout, result.stderr, result.returncode) == (b"ZELVO configured successfully\n", b"", 0)
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == socket_output(value)
    assert (sandbox.work / fh.SAVED_NAME).read_bytes() == fh.PREVIOUS_SAVED
    hardening_rows.record(GROUP, "Configuration value of 10 MB (ptp_nic)", "ZELVO configured successfully",
                          result.returncode, "new norqconfig.xml, whole (10 MB InterfaceName)",
                          "a value is data, not an error: it is written whole")


def test_hundred_thousand_parentheses_stay_a_text(sandbox):
    fh.socket_host(sandbox)
    nested = "(" * 100_000 + "1" + ")" * 100_000
    (sandbox.work / "in.cfg").write_text(HEAD + "forbidden_cores = [3]\nuse_ptp = False\n"
                                                f"network_buffer_queue_depth_tx = {nested}\n")
    result = sandbox.zelvo("-c", "in.cfg")
    assert (result.stdout, result.returncode) == (b"ZELVO configured successfully\n", 0)
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == socket_output(queue_depth_tx=nested)
    hardening_rows.record(GROUP, "Configuration value nested 100,000 parentheses deep",
                          "ZELVO configured successfully", result.returncode, "new norqconfig.xml, whole",
                          "nesting beyond 200 levels is not read as a literal; the text is written as it is")


# --- templates ----------------------------------------------------------------

LAUGHS = ('<?xml version="1.0"?>\n<!DOCTYPE lolz [\n <!ENTITY lol "lol">\n'
          + "".join(f' <!ENTITY lol{n} "{("&lol" + (str(n - 1) if n > 1 else "") + ";") * 10}">\n'
                    for n in range(1, 10))
          + "]>\n<Norq><Core>&lol9;</Core></Norq>\n")

TEMPLATE = "Could not read template '/usr/share/nostrel/norq/norqconfig_socket.xml': "

TEMPLATE_CASES = [
    ("not XML", b"this is not xml\n", TEMPLATE + "syntax error at line 1, column 1"),
    ("empty", b"", TEMPLATE + "no element found at line 1, column 1"),
    ("cut short", b"<Norq><Core>\n", TEMPLATE + "no element found at line 2, column 1"),
    ("undeclared entity", b"<Norq><Core>&undeclared;</Core></Norq>\n",
     TEMPLATE + "undefined entity at line 1, column 13"),
    ("billion laughs (internal DTD entity expansion)", LAUGHS.encode(),
     TEMPLATE + "entity declarations are not allowed (entity 'lol') at line 3, column 15"),
    ("external entity (file:///etc/passwd)",
     b'<?xml version="1.0"?>\n<!DOCTYPE n [<!ENTITY e SYSTEM "file:///etc/passwd">]>\n<Norq>&e;</Norq>\n',
     TEMPLATE + "entity declarations are not allowed (entity 'e') at line 2, column 52"),
    ("byte undefined in windows-1252",
     b'<?xml version="1.0" encoding="windows-1252"?>\n<Norq><Core>caf\xe9\x81</Core></Norq>\n',
     TEMPLATE + "not well-formed (invalid token) at line 2, column 17"),
    ("multi-byte encoding Shift_JIS", b'<?xml version="1.0" encoding="Shift_JIS"?>\n<Norq/>\n',
     TEMPLATE + "multi-byte encoding 'Shift_JIS' is not supported at line 1, column 31"),
    ("unknown encoding", b'<?xml version="1.0" encoding="KOI9-Z"?>\n<Norq/>\n',
     TEMPLATE + "unknown encoding 'KOI9-Z' at line 1, column 31"),
    # Read as the declaration says, "té" would become "tÃ©".
    ("UTF-8 byte order mark with encoding=\"cp1252\"",
     b'\xef\xbb\xbf<?xml version="1.0" encoding="cp1252"?>\n<Norq><Core>t\xc3\xa9</Core></Norq>\n',
     TEMPLATE + "encoding specified in XML declaration is incorrect at line 1, column 4"),
]


@pytest.mark.parametrize("case, document, message", TEMPLATE_CASES, ids=[c[0] for c in TEMPLATE_CASES])
def test_bad_template_is_refused(sandbox, case, document, message):
    fh.socket_host(sandbox)
    (sandbox.norq / "norqconfig_socket.xml").write_bytes(document)
    (sandbox.work / "in.cfg").write_text(fh.SOCKET_CONFIG)
    result = sandbox.zelvo("-c", "in.cfg")
    assert (result.stdout, result.stderr, result.returncode) == (error(message), b"", 1)
    assert fh.previous_intact(sandbox)
    assert fh.stray_temp_files(sandbox.norq) == []
    hardening_rows.record(GROUP, f"Template: {case}", hardening_rows.first_line(result.stdout),
                          result.returncode, "yes")


def test_utf16_template_is_read(sandbox):
    fh.socket_host(sandbox)
    document = ('<?xml version="1.0" encoding="UTF-16"?>\n<Norq>\n   <Core>\n      <Name>café €</Name>\n'
                "      <!-- é -->\n   </Core>\n</Norq>\n")
    encoded = document.encode("utf-16")
    assert encoded[:2] == b"\xff\xfe"
    (sandbox.norq / "norqconfig_socket.xml").write_bytes(encoded)
    (sandbox.work / "in.cfg").write_text(fh.SOCKET_CONFIG)
    result = sandbox.zelvo("-c", "in.cfg")
    assert (result.stdout, result.returncode) == (b"ZELVO configured successfully\n", 0)
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == (
        '<?xml version="1.0" ?>\n<Norq>\n   <Core>\n      <Name>café €</Name>\n      <!-- &#233; -->\n'
        "      <KernelNetworkMode>Socket</KernelNetworkMode>\n   </Core>\n   <CPU>\n"
        "      <ForbiddenCore>3</ForbiddenCore>\n   </CPU>\n   <Logger>\n      <Debug>StdOutputLog,SysLog</Debug>\n"
        "   </Logger>\n</Norq>").encode()
    hardening_rows.record(GROUP, "Template in UTF-16 with BOM and encoding=\"UTF-16\"",
                          "ZELVO configured successfully", result.returncode, "new norqconfig.xml, whole",
                          "read correctly; written in UTF-8")


# --- answers at the wizard's prompts --------------------------------------------------

# Socket wizard: no cores, PTP on eth0 (index 1) in domain 5, save under the
# default name, apply, no restart.
CLEAN = [b"", b"y", b"5", b"1", b"", b"", b"y", b"n"]
ASKED_AGAIN = [1, 2, 3, 4, 6, 7]  # the questions that refuse a bad answer and ask again

BAD_ANSWERS = [
    ("control characters", b"\x1b[2J\x07\x00\x7f\x08"),
    ("invalid UTF-8", b"\xff\xfe\xc3("),
    ("a 1 MB line", b"x" * 1_000_000),
]


def wizard_files(sandbox, answers):
    result = sandbox.zelvo(input=b"".join(answer + b"\n" for answer in answers))
    return result, (sandbox.work / fh.SAVED_NAME).read_bytes(), (sandbox.norq / "norqconfig.xml").read_bytes()


@pytest.mark.parametrize("kind, bad", BAD_ANSWERS, ids=[b[0] for b in BAD_ANSWERS])
def test_bad_answers_are_refused_and_asked_again(sandbox, tmp_path, kind, bad):
    clean = fh.socket_host(sb.Sandbox(tmp_path / "clean"))
    clean_result, clean_saved, clean_xml = wizard_files(clean, CLEAN)
    assert clean_result.returncode == 0

    fh.socket_host(sandbox)
    answers = [bad] + CLEAN[1:]  # the optional core list ignores what is not a number
    for position in sorted(ASKED_AGAIN, reverse=True):
        answers.insert(position, bad)
    result, saved, xml = wizard_files(sandbox, answers)
    assert (result.returncode, result.stderr) == (0, b"")
    assert (saved, xml) == (clean_saved.replace(clean.work.as_posix().encode(), sandbox.work.as_posix().encode()),
                            clean_xml)
    out = result.stdout
    assert b"You have selected 0 logical core: []\n" in out
    assert out.count(b"Please respond with 'yes' or 'no' (or 'y' or 'n').\n") == 4
    assert out.count(b"ERROR : ") == 2
    assert error("PTP domain must be in range of 0 to 127 included") in out
    assert b"\x1b[31mERROR : Invalid input \"" + bad + b"\": you must choose one valid NIC Id\n\x1b[0m\n" in out
    hardening_rows.record(
        GROUP, f"Wizard answers with {kind} at every question", hardening_rows.first_line(out),
        result.returncode, "new files, same bytes as a clean run",
        "each question refuses the answer and asks again (the NIC error line quotes it as typed); "
        "the optional core list ignores it")


# The file-name question takes the answer as the name.
FILE_NAMES = [
    ("control characters", b"\x1b[2J\x07.cfg", None, 0),
    ("invalid UTF-8", b"\xff\xfe.cfg", None, 0),
    ("a NUL byte", b"ab\x00cd", "Writing config file 'ab\x00cd': Invalid argument", 1),
    ("a 1 MB line", b"f" * 1_000_000, "Writing config file '" + "f" * 1_000_000 + "': File name too long", 1),
]


@pytest.mark.parametrize("kind, name, message, status", FILE_NAMES, ids=[f[0] for f in FILE_NAMES])
def test_bad_file_name_answer(sandbox, kind, name, message, status):
    fh.socket_host(sandbox)
    result = sandbox.zelvo(input=b"\nn\n\n" + name + b"\nn\nn\n")  # no cores, no PTP, save, no apply
    assert (result.returncode, result.stderr) == (status, b"")
    after_prompt = result.stdout.split(b"Enter filename to save configuration [zelvo_config.cfg]: ")[1]
    if message is None:
        saved_path = sandbox.work / name.decode("utf-8", "surrogateescape")
        assert after_prompt.startswith(b"Config saved to " + bytes(saved_path) + b"\n")
        assert saved_path.read_bytes().endswith(b"[zelvo_config]\ndpdk_mode = False\nuse_ptp = False\n\n")
        saved_path.unlink()
    else:
        assert after_prompt.startswith(error(message))
    assert fh.previous_intact(sandbox)
    assert sorted(path.name for path in sandbox.work.iterdir()) == [fh.SAVED_NAME]
    printed = hardening_rows.first_line(after_prompt.replace(bytes(sandbox.work), b"{work}"))
    hardening_rows.record(GROUP, f"File-name answer with {kind}", printed,
                          result.returncode, "yes",
                          "saved under that exact name" if message is None else "nothing written")
