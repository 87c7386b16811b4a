# Runs inside the python3 co-process that hosts the QXDPDK package.
#
# argv: tools_dir request_fd reply_fd. Standard input, output and error are
# the operator's console; the two extra pipes carry one JSON object per line.
# First a load report: {"ok": null}, {"missing": module} or
# {"error": text, "module": module}. Then, per request {"call": name, ...},
# one reply: {"ok": result}, {"error": "Type: message"} or {"interrupted": true}.
# The driver ends when the request pipe is closed.

import importlib
import io
import json
import math
import os
import signal
import sys

MODULES = ("qxtools", "qxconfig_setup", "qxutils")


class ExactLineReader(io.TextIOBase):
    """Standard input read one byte at a time, so that a line read for the
    package never takes bytes meant for the program's own next question."""

    def __init__(self, encoding, errors):
        self._encoding = encoding or "utf-8"
        self._errors = errors or "strict"

    @property
    def encoding(self):
        return self._encoding

    @property
    def errors(self):
        return self._errors

    def readable(self):
        return True

    def fileno(self):
        return 0

    def isatty(self):
        return os.isatty(0)

    def _read_bytes(self, limit):
        data = bytearray()
        while limit < 0 or len(data) < limit:
            byte = os.read(0, 1)
            if not byte:
                break
            data += byte
            if byte == b"\n":
                break
        return bytes(data)

    def readline(self, size=-1):
        if size is None:
            size = -1
        return self._read_bytes(size).decode(self._encoding, self._errors)

    def read(self, size=-1):
        if size is None or size < 0:
            chunks = []
            while True:
                line = self.readline()
                if not line:
                    return "".join(chunks)
                chunks.append(line)
        return self.readline(size)


def wire_json(value):
    """A package result as plain JSON data: mappings become objects with text
    keys, sequences become arrays, anything else its text."""
    if value is None or isinstance(value, (bool, str)):
        return value
    if isinstance(value, int):
        return value
    if isinstance(value, float):
        return value if math.isfinite(value) else repr(value)
    if isinstance(value, dict):
        return {str(key): wire_json(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [wire_json(item) for item in value]
    return str(value)


def from_wire(tagged):
    """A configuration value sent as {"kind": payload} back to Python."""
    (kind, payload), = tagged.items()
    if kind == "none":
        return None
    if kind == "bool":
        return bool(payload)
    if kind == "int":
        return int(payload)
    if kind == "float":
        return float(payload)
    if kind == "complex":
        return complex(float(payload[0]), float(payload[1]))
    if kind == "str":
        return payload
    if kind == "bytes":
        return bytes.fromhex(payload)
    if kind == "ellipsis":
        return ...
    if kind == "list":
        return [from_wire(item) for item in payload]
    if kind == "tuple":
        return tuple(from_wire(item) for item in payload)
    if kind == "set":
        return {from_wire(item) for item in payload}
    if kind == "dict":
        return {from_wire(key): from_wire(item) for key, item in payload}
    raise ValueError("unknown value kind " + kind)


def describe(error):
    text = str(error)
    return type(error).__name__ + (": " + text if text else "")


class Server:
    def __init__(self, modules):
        self.qxtools, self.qxconfig_setup, _ = modules
        # The package's own record objects, by their JSON text, so that
        # records shown later go back exactly as the package made them.
        self.records = {}

    def nic_records(self, result):
        converted = []
        for record in result:
            if not isinstance(record, dict):
                raise TypeError("a NIC record is not a mapping: " + repr(record))
            wire = wire_json(record)
            self.records[json.dumps(wire, sort_keys=True)] = record
            converted.append(wire)
        return converted

    def reserve_nic(self, request):
        return self.nic_records(self.qxconfig_setup.reserve_nic())

    def get_nic_list(self, request):
        return self.nic_records(self.qxtools.get_nic_list())

    def disp_nic_list(self, request):
        nics = [self.records.get(json.dumps(nic, sort_keys=True), nic) for nic in request["nics"]]
        self.qxtools.disp_nic_list(nics)
        return None

    def get_numa_entries(self, request):
        entries = self.qxconfig_setup.get_numa_entries()
        try:
            return len(entries)
        except TypeError:
            return len(list(entries))

    def save_config(self, request):
        plan = [{"1G_pages": 0, "2M_pages": 0} for _ in range(request["numa_nodes"])]
        settings = (
            list(request["other_addresses"]),
            list(request["mellanox_addresses"]),
            ("1G", plan),
            [from_wire(core) for core in request["isolated_cores"]],
        )
        self.qxconfig_setup.save_config(settings, request["file_name"])
        return None

    def serve(self, request):
        handler = {
            "reserve_nic": self.reserve_nic,
            "get_nic_list": self.get_nic_list,
            "disp_nic_list": self.disp_nic_list,
            "get_numa_entries": self.get_numa_entries,
            "save_config": self.save_config,
        }.get(request.get("call"))
        if handler is None:
            return {"error": "unknown call " + repr(request.get("call"))}
        try:
            return {"ok": handler(request)}
        except KeyboardInterrupt:
            return {"interrupted": True}
        except BaseException as error:  # the package may even call sys.exit
            return {"error": describe(error)}
        finally:
            flush_console()


def flush_console():
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except Exception:
            pass


def load_modules(tools_dir):
    sys.path.append(tools_dir)
    modules = []
    for name in MODULES:
        try:
            modules.append(importlib.import_module(name))
        except ModuleNotFoundError as error:
            return None, {"missing": error.name or name}
        except KeyboardInterrupt:
            return None, {"interrupted": True}
        except BaseException as error:
            return None, {"error": describe(error), "module": name}
        finally:
            flush_console()
    return modules, {"ok": None}


def restore_search_path():
    # Isolated mode ignores PYTHONPATH; its absolute entries still count, in
    # front of the standard places, as they would without isolation. Relative
    # and empty entries would name the current directory and stay out.
    extra = [entry for entry in os.environ.get("PYTHONPATH", "").split(os.pathsep) if os.path.isabs(entry)]
    sys.path[0:0] = extra


def main():
    tools_dir, request_fd, reply_fd = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    for fd in (request_fd, reply_fd):
        os.set_inheritable(fd, False)  # the package's own children must not hold them
    requests = os.fdopen(request_fd, "rb")
    replies = os.fdopen(reply_fd, "wb", buffering=0)

    def reply(message):
        replies.write(json.dumps(message, allow_nan=False).encode("ascii") + b"\n")

    signal.signal(signal.SIGINT, signal.default_int_handler)
    sys.stdin = ExactLineReader(getattr(sys.__stdin__, "encoding", None), getattr(sys.__stdin__, "errors", None))
    restore_search_path()
    try:
        modules, report = load_modules(tools_dir)
        reply(report)
        if modules is None:
            return 0
        server = Server(modules)
        for line in requests:
            try:
                request = json.loads(line.decode("utf-8"))
                answer = server.serve(request)
                reply(answer)
            except (ValueError, TypeError, KeyError) as error:
                reply({"error": describe(error)})
    except KeyboardInterrupt:
        return 130  # between calls: the run is ending anyway
    except BrokenPipeError:
        return 1  # the program is gone
    return 0


sys.exit(main())
