"""The file run done with Python's standard library, as the reference for
the start-up figure: read the saved configuration (configparser +
ast.literal_eval), edit the Socket or DPDK template with ElementTree, format
it with minidom's toprettyxml(indent="   ") without the white-space-only
lines, and replace norqconfig.xml atomically (temporary file, fsync, rename).

    python_pipeline.py CONFIG_FILE
"""
import ast
import configparser
import os
import sys
import tempfile
import xml.etree.ElementTree as ET
from xml.dom import minidom

NORQ = "/usr/share/nostrel/norq"

LIST_ROWS = [
    ("conductor_cores", "./Core/DPDK/ConductorCore"),
    ("virtual_interface_polling_core", "./Core/DPDK/VirtualInterfacePollingCore"),
    ("main_core", "./Core/DPDK/MainCore"),
    ("forbidden_cores", "./CPU/ForbiddenCore"),
]
VALUE_ROWS = [
    ("network_buffer_queue_depth_rx", "./Core/NetworkBufferQueueDepthRX"),
    ("network_buffer_queue_depth_tx", "./Core/NetworkBufferQueueDepthTX"),
    ("max_rx_queues", "./Network/DPDK/MaxRxQueues"),
    ("max_tx_queues", "./Network/DPDK/MaxTxQueues"),
]
PTP_ROWS = [("ptp_domain", "./Ptp/DomainNumber"), ("ptp_nic", "./Ptp/InterfaceName"),
            ("timestamp_mode", "./Ptp/TimeStamping")]


def value_of(text):
    try:
        return ast.literal_eval(text)
    except Exception:  # not a literal: the raw text
        return text


def read_config(path):
    parser = configparser.ConfigParser(delimiters=("=",), inline_comment_prefixes=None, strict=True,
                                       interpolation=configparser.BasicInterpolation())
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f, path)
    return {key: value_of(value) for key, value in parser.items("zelvo_config")}


def remove(root, path):
    parent_path, tag = path.rsplit("/", 1)
    for parent in root.findall(parent_path):
        for child in [c for c in parent if c.tag == tag]:
            parent.remove(child)


def add(root, path, values):
    *containers, tag = path.split("/")
    node = root
    for name in containers[1:]:
        found = node.find(name)
        node = found if found is not None else ET.SubElement(node, name)
    for value in values:
        ET.SubElement(node, tag).text = str(value)


def edit(root, config):
    remove(root, "./Core/KernelNetworkMode")
    add(root, "./Core/KernelNetworkMode", ["DPDK" if config.get("dpdk_mode") else "Socket"])
    for key, path in LIST_ROWS:
        remove(root, path)
        if config.get(key) is not None:
            add(root, path, list(config[key]))
    for key, path in VALUE_ROWS:
        remove(root, path)
        if config.get(key) is not None:
            add(root, path, [config[key]])
    remove(root, "./Ptp")
    if config.get("use_ptp"):
        add(root, "./Ptp/LockPtpConfiguration", ["false"])
        for key, path in PTP_ROWS:
            if config.get(key) is not None:
                add(root, path, [config[key]])
    remove(root, "./Logger/Debug")
    add(root, "./Logger/Debug", ["StdOutputLog,SysLog"])


def replace_atomically(path, data):
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path))
    with os.fdopen(fd, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)


def main(config_path):
    config = read_config(config_path)
    template = "norqconfig_dpdk.xml" if config.get("dpdk_mode") else "norqconfig_socket.xml"
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    root = ET.parse(os.path.join(NORQ, template), parser=parser).getroot()
    edit(root, config)
    pretty = minidom.parseString(ET.tostring(root)).toprettyxml(indent="   ")
    text = "\n".join(line for line in pretty.split("\n") if line.strip())
    replace_atomically(os.path.join(NORQ, "norqconfig.xml"), text.encode("utf-8"))
    print("ZELVO configured successfully")


if __name__ == "__main__":
    main(sys.argv[1])
