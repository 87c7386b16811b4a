"""Inputs of the benchmarks, generated from a fixed seed so that every run
measures the same bytes.

    make_inputs.py FOLDER

writes into FOLDER:
  socket.cfg                  a small saved configuration, Socket mode
  norqconfig_socket.xml       the small Socket template the service ships
  keys_10000.cfg, keys_100000.cfg
                              configuration files of that many keys, values
                              mixing every literal kind and raw texts
  template_1mb.xml, template_10mb.xml
                              Socket templates of about that size, 10,000 and
                              100,000 elements
  cpu/                        a CPU tree: kernel_max 8191, 2 sockets of 64
                              cores of 2 threads (256 present CPUs)
"""
import random
import shutil
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from sandbox import make_cpu_tree  # noqa: E402

SMALL_CONFIG = """[zelvo_config]
dpdk_mode = False
forbidden_cores = [3, 5]
network_buffer_queue_depth_rx = 4096
use_ptp = True
ptp_domain = 127
ptp_nic = 'eth0'
timestamp_mode = 'hardware'
"""

KEYS_PER_SECTION = 1000


def literal(rng, n):
    kind = n % 12
    if kind == 0:
        return str(rng.randrange(-10**6, 10**6))
    if kind == 1:
        return repr(rng.uniform(-1e6, 1e6))
    if kind == 2:
        return rng.choice(["True", "False", "None"])
    if kind == 3:
        return repr(f"eth{rng.randrange(64)}")
    if kind == 4:
        return '"tab\\there, quote \\" and \\u00e9"'
    if kind == 5:
        return "[" + ", ".join(str(rng.randrange(256)) for _ in range(rng.randrange(1, 9))) + "]"
    if kind == 6:
        return f"({rng.randrange(100)}, 'a', {rng.random()!r}, None)"
    if kind == 7:
        return f"{{'rx': {rng.randrange(4096)}, 'tx': [{rng.randrange(8)}, {rng.randrange(8)}]}}"
    if kind == 8:
        return rng.choice(["hardware", "software", "0000:3b:00.0", "a plain text value"])
    if kind == 9:
        return str(rng.randrange(10**30, 10**31))
    if kind == 10:
        return f"{rng.randrange(100)}.5e-3"
    return f"'{rng.randrange(10**6)}%%'"


def config_text(keys, seed=1):
    rng = random.Random(seed)
    lines = ["# generated for the benchmarks\n"]
    for n in range(keys):
        if n % KEYS_PER_SECTION == 0:
            lines.append(f"\n[section_{n // KEYS_PER_SECTION:04d}]\n")
        lines.append(f"key_{n:06d} = {literal(rng, n)}\n")
    return "".join(lines)


TEMPLATE_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<!-- NORQ service configuration (Socket mode template) -->
<Norq>
   <Core>
      <KernelNetworkMode>Socket</KernelNetworkMode>
      <NetworkBufferQueueDepthRX>1024</NetworkBufferQueueDepthRX>
   </Core>
   <CPU>
      <!-- Logical CPUs the service must leave alone -->
   </CPU>
   <Ptp enabled="false">
      <LockPtpConfiguration>true</LockPtpConfiguration>
   </Ptp>
   <Logger>
      <Debug>StdOutputLog</Debug>
   </Logger>
   <Routes>
"""
TEMPLATE_TAIL = "   </Routes>\n</Norq>\n"
ROUTES_PER_GROUP = 9  # a Group element holds nine Route elements


def template_text(elements, size):
    """A Socket template of `elements` elements inside Routes, padded to
    about `size` bytes."""
    groups = elements // (ROUTES_PER_GROUP + 1)
    fixed = len(TEMPLATE_HEAD) + len(TEMPLATE_TAIL)
    bare_route = '         <Route name="r0000000" metric="00"></Route>\n'
    bare_group = '      <Group id="g000000">\n      </Group>\n'
    per_group = len(bare_group) + ROUTES_PER_GROUP * len(bare_route)
    padding = max(0, (size - fixed) // groups - per_group) // ROUTES_PER_GROUP
    text = "destination 10.0.0.0/8 via the uplink " * (padding // 38 + 1)
    parts = [TEMPLATE_HEAD]
    for g in range(groups):
        parts.append(f'      <Group id="g{g:06d}">\n')
        for r in range(ROUTES_PER_GROUP):
            parts.append(f'         <Route name="r{g:06d}{r}" metric="{r:02d}">{text[:padding]}</Route>\n')
        parts.append("      </Group>\n")
    parts.append(TEMPLATE_TAIL)
    return "".join(parts)


def main(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    (out / "socket.cfg").write_text(SMALL_CONFIG)
    shutil.copy(REPO / "tests" / "fixtures" / "norq" / "norqconfig_socket.xml", out / "norqconfig_socket.xml")
    for keys in (10_000, 100_000):
        (out / f"keys_{keys}.cfg").write_text(config_text(keys))
    for megabytes, elements in ((1, 10_000), (10, 100_000)):
        (out / f"template_{megabytes}mb.xml").write_text(template_text(elements, megabytes * 1_000_000))
    make_cpu_tree(out / "cpu", sockets=2, cores=64, threads=2, kernel_max=8191)


if __name__ == "__main__":
    main(sys.argv[1])
