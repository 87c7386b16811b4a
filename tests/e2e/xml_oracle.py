"""The reference pipeline for the service XML rewrite: ElementTree for the
tree and the edits, minidom's pretty printer for the layout.

A record is a dict of zelvo_config values as Python values (tuples stay
tuples); None and an absent key both mean "no value".
"""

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


def rewrite(template_bytes, record, windows=False):
    """(output bytes, error lines) of the rewrite of one template."""
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    root = ET.fromstring(template_bytes, parser=parser)
    errors = apply_edits(root, record, windows)
    pretty = minidom.parseString(ET.tostring(root)).toprettyxml(indent="   ")
    # Lines are cut at line feeds only: splitlines() would also cut at the
    # next-line and Unicode line separators, which stay inside a line.
    lines = [line for line in pretty.split("\n") if line.strip()]
    return ("\r\n" if windows else "\n").join(lines).encode("utf-8"), errors
