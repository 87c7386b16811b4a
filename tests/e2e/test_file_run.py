"""`zelvo_configure -c FILE`: the saved configuration applied without a question."""

import shutil

import pytest

import sandbox as sb
import xml_oracle

SOCKET_OUTPUT = (
    '<?xml version="1.0" ?>\n'
    "<Norq>\n"
    "   <Core>\n"
    "      <KernelNetworkMode>Socket</KernelNetworkMode>\n"
    "   </Core>\n"
    "   <CPU>\n"
    "      <!-- Logical CPUs the service must leave alone -->\n"
    "      <ForbiddenCore>3</ForbiddenCore>\n"
    "      <ForbiddenCore>5</ForbiddenCore>\n"
    "   </CPU>\n"
    "   <Network>\n"
    "      <ListenAddress>0.0.0.0</ListenAddress>\n"
    "   </Network>\n"
    "   <Logger>\n"
    "      <Level>Info</Level>\n"
    "      <Debug>StdOutputLog,SysLog</Debug>\n"
    "   </Logger>\n"
    "</Norq>"
)


def service_folder(sandbox, *names):
    for name in names:
        shutil.copy(sb.FIXTURES / "norq" / name, sandbox.norq / name)


def saved_file(sandbox, text, name="zelvo_config.cfg"):
    path = sandbox.work / name
    path.write_text(text)
    return path


def test_socket_mode_writes_the_service_configuration(sandbox):
    service_folder(sandbox, "norqconfig_socket.xml")
    saved_file(sandbox, "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [3, 5]\nuse_ptp = False\n")
    result = sandbox.zelvo("-c", "zelvo_config.cfg")
    assert (result.stdout, result.stderr, result.returncode) == (b"ZELVO configured successfully\n", b"", 0)
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == SOCKET_OUTPUT.encode()
    # Nothing is asked, saved or restarted.
    assert sorted(p.name for p in sandbox.work.iterdir()) == ["zelvo_config.cfg"]


# Templates saved on Windows, in a Cyrillic locale, and with another
# spelling of UTF-8: (declared name, codec, comment, attribute, text).
DECLARED_ENCODINGS = [
    ("windows-1252", "cp1252", "caf\u00e9 \u20ac", "Zo\u00eb", "cr\u00e8me br\u00fbl\u00e9e"),
    ("KOI8-R", "koi8_r", "\u043f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", "\u0416\u0443\u043a",
     "\u0421\u0435\u0440\u0432\u0438\u0441"),
    ("utf8", "utf-8", "caf\u00e9 \u20ac", "\u4e2d", "\U0001F600"),
]


@pytest.mark.parametrize("name, codec, comment, attribute, text", DECLARED_ENCODINGS,
                         ids=[d[0] for d in DECLARED_ENCODINGS])
def test_template_is_read_in_the_encoding_it_declares(sandbox, name, codec, comment, attribute, text):
    template = (f'<?xml version="1.0" encoding="{name}"?>\r\n<Norq>\r\n   <!-- {comment} -->\r\n'
                f'   <Core name="{attribute}">\r\n      <Name>{text}</Name>\r\n   </Core>\r\n</Norq>\r\n').encode(codec)
    (sandbox.norq / "norqconfig_socket.xml").write_bytes(template)
    saved_file(sandbox, "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [3]\nuse_ptp = False\n")
    result = sandbox.zelvo("-c", "zelvo_config.cfg")
    expected, errors = xml_oracle.rewrite(template, {"dpdk_mode": False, "forbidden_cores": [3], "use_ptp": False})
    assert (result.stdout, result.stderr, result.returncode, errors) == (
        b"ZELVO configured successfully\n", b"", 0, [])
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == expected
    references = "".join(c if ord(c) < 128 else f"&#{ord(c)};" for c in comment)
    assert expected.startswith(f'<?xml version="1.0" ?>\n<Norq>\n   <!-- {references} -->\n'
                               f'   <Core name="{attribute}">\n      <Name>{text}</Name>\n'.encode())


def test_run_whose_messages_cannot_be_written_fails(sandbox):
    service_folder(sandbox, "norqconfig_socket.xml")
    saved_file(sandbox, "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [3, 5]\nuse_ptp = False\n")
    result = sandbox.run(["sh", "-c", f'exec "{sb.BINARY}" -c zelvo_config.cfg >/dev/full'])
    assert (result.stdout, result.stderr, result.returncode) == (
        b"", b"zelvo_configure: error: cannot write to standard output\n", 1)
    # The work itself was done.
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == SOCKET_OUTPUT.encode()


def test_missing_file_is_one_error_line(sandbox):
    service_folder(sandbox, "norqconfig_socket.xml")
    result = sandbox.zelvo("--config_file=absent.cfg")
    assert (result.stdout, result.returncode) == (b"\x1b[31mERROR : Config file 'absent.cfg' not found.\x1b[0m\n", 1)
    assert not (sandbox.norq / "norqconfig.xml").exists()


def test_malformed_file_is_reported_and_nothing_written(sandbox):
    service_folder(sandbox, "norqconfig_socket.xml")
    saved_file(sandbox, "[s]\na = 1\ngarbage\n", name="x.cfg")
    result = sandbox.zelvo("-cx.cfg")
    assert result.returncode == 1
    assert result.stdout == (
        b"\x1b[31mERROR : Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n"
        b"\t[line  3]: 'garbage\\n'\x1b[0m\n")
    assert not (sandbox.norq / "norqconfig.xml").exists()


def test_previous_configuration_survives_a_failed_run(sandbox):
    (sandbox.norq / "norqconfig.xml").write_bytes(b"<previous/>")
    saved_file(sandbox, "[zelvo_config]\ndpdk_mode = False\nuse_ptp = False\n")
    result = sandbox.zelvo("-c", "zelvo_config.cfg")  # no template in the service folder
    assert result.returncode == 1
    assert result.stdout.startswith(b"\x1b[31mERROR : ")
    assert result.stdout.count(b"\n") == 1
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == b"<previous/>"


@pytest.mark.parametrize("line, key, character", [
    (r"ptp_nic = 'eth\x01'", "ptp_nic", "U+0001"),
    (r"ptp_nic = 'eth\ud800'", "ptp_nic", "U+D800"),
    (r"timestamp_mode = '\uffff'", "timestamp_mode", "U+FFFF"),
], ids=["control character", "lone surrogate", "U+FFFF"])
def test_value_xml_cannot_hold_is_refused_before_anything_is_written(sandbox, line, key, character):
    service_folder(sandbox, "norqconfig_socket.xml")
    (sandbox.norq / "norqconfig.xml").write_bytes(b"<previous/>")
    saved_file(sandbox, f"[zelvo_config]\ndpdk_mode = False\nptp_domain = 0\n{line}\nuse_ptp = True\n")
    result = sandbox.zelvo("-c", "zelvo_config.cfg")
    message = f"ERROR : The value of '{key}' cannot be written to XML: character {character}"
    assert (result.stdout, result.stderr, result.returncode) == (f"\x1b[31m{message}\x1b[0m\n".encode(), b"", 1)
    assert (sandbox.norq / "norqconfig.xml").read_bytes() == b"<previous/>"
