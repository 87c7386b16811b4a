"""The reference pipeline for the service XML rewrite: ElementTree for the
tree and the edits, minidom's pretty printer for the layout.

A record is a dict of zelvo_config values as Python values (tuples stay
tuples); None and an absent key both mean "no value".
"""

import codecs
import re
import xml.etree.ElementTree as ET
from xml.dom import minidom

EDIT_ROWS = [
    ("dpdk_mode", "./Core/KernelNetworkMode", "mode"),
    ("conductor_cores", "./Core/DPDK/ConductorCore", "list"),
    ("virtual_interface_polling_core", "./Core/DPDK/VirtualInterfacePollingCore", "list"),
    ("main_core", "./Core/DPDK/MainCore", "list"),
    ("forbidden_cores", "./CPU/ForbiddenCore", "list"),
    ("network_buffer_queue_depth_rx", "./Core/NetworkBufferQueueDepthRX", "value"),
    ("network_buffer_queue_depth_tx", "./Core/NetworkBufferQueueDepthTX", "value"),
    ("max_rx_queues", "./Network/DPDK/MaxRxQueues", "value"),
    ("max_tx_queues", "./Network/DPDK/MaxTxQueues", "value"),
]

PTP_ROWS = [
    ("ptp_domain", "./Ptp/DomainNumber"),
    ("ptp_nic", "./Ptp/InterfaceName"),
    ("timestamp_mode", "./Ptp/TimeStamping"),
]


def remove_values(root, path, errors):
    parent_path, tag = path.rsplit("/", 1)
    parents = root.findall(parent_path)
    if len(parents) > 1:
        errors.append(f"ERROR : Multiple tags for {parent_path}")
        return
    for parent in parents:
        for child in [c for c in parent if c.tag == tag]:
            parent.remove(child)


def add_values(root, path, values):
    *containers, tag = path.split("/")
    node = root
    for name in containers:
        if name == ".":
            continue
        found = node.find(name)
        node = found if found is not None else ET.SubElement(node, name)
    for value in values:
        ET.SubElement(node, tag).text = str(value)


def apply_edits(root, record, windows):
    errors = []
    mode = "DPDK" if record.get("dpdk_mode") else "Socket"
    for key, path, kind in EDIT_ROWS:
        remove_values(root, path, errors)
        value = record.get(key)
        if kind == "mode":
            add_values(root, path, [mode])
        elif value is not None:
            add_values(root, path, list(value) if kind == "list" else [value])
    remove_values(root, "./Ptp", errors)
    if record.get("use_ptp"):
        add_values(root, "./Ptp/LockPtpConfiguration", ["false"])
        for key, path in PTP_ROWS:
            remove_values(root, path, errors)
            if record.get(key) is not None:
                add_values(root, path, [record[key]])
    remove_values(root, "./Logger/Debug", errors)
    add_values(root, "./Logger/Debug", ["StdOutputLog,DebugApiLog" if windows else "StdOutputLog,SysLog"])
    return errors


# The encoding names that expat reads with its own decoders.
EXPAT_NAMES = {"UTF-8", "UTF-16", "UTF-16LE", "UTF-16BE", "ISO-8859-1", "US-ASCII"}

# Python's parser hands every other name to a handler of its own that reads
# one byte as one character: it reads "utf8" as ASCII and refuses "utf16".
# The program reads other spellings of UTF-8 and UTF-16 with expat's own
# decoders, which is what naming the encoding to the parser does here.
EXPAT_DECODERS = {"utf-8": "UTF-8", "utf-8-sig": "UTF-8", "utf-16": "UTF-16", "utf-16-le": "UTF-16LE",
                  "utf-16-be": "UTF-16BE"}

DECLARED_ENCODING = re.compile(rb"^(?:\xef\xbb\xbf|\xff\xfe|\xfe\xff)?<\?xml[^>]*?encoding\s*=\s*[\"']([A-Za-z0-9._-]+)")


def expat_decoder(template_bytes):
    """The name of expat's decoder for a declared spelling of UTF-8 or UTF-16, or None."""
    declaration = DECLARED_ENCODING.match(template_bytes.replace(b"\0", b""))
    if not declaration:
        return None
    name = declaration.group(1).decode("ascii")
    if name.upper() in EXPAT_NAMES:
        return None
    try:
        return EXPAT_DECODERS.get(codecs.lookup(name).name)
    except LookupError:
        return None


def parse(template_bytes):
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True), encoding=expat_decoder(template_bytes))
    return ET.fromstring(template_bytes, parser=parser)


def rewrite(template_bytes, record, windows=False):
    """(output bytes, error lines) of the rewrite of one template."""
    root = parse(template_bytes)
    errors = apply_edits(root, record, windows)
    pretty = minidom.parseString(ET.tostring(root)).toprettyxml(indent="   ")
    # Lines are cut at line feeds only: splitlines() would also cut at the
    # next-line and Unicode line separators, which stay inside a line.
    lines = [line for line in pretty.split("\n") if line.strip()]
    return ("\r\n" if windows else "\n").join(lines).encode("utf-8"), errors
