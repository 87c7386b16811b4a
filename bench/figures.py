"""Measures every benchmark figure and prints one line per figure: its name,
the ratio, the target and PASS or FAIL. Exits 1 when a target is missed.

    figures.py BUILD_DIR [--markdown FILE] [--quick]

Every figure is a ratio of two medians measured in the same run, so that a
shared, noisy machine shifts both sides alike. Whole processes are timed
with hyperfine inside one sandbox (both commands pay the same namespace and
overlay), in-process figures with the Google Benchmark binary. Inputs live
on a tmpfs (/dev/shm), so that the program's fsync measures our code, not
the disk.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

BENCH = Path(__file__).resolve().parent
REPO = BENCH.parent
sys.path.insert(0, str(REPO / "tests" / "e2e"))

import make_inputs  # noqa: E402
import sandbox as sb  # noqa: E402

PYTHON = "/usr/bin/python3"
NORQ_TEMPLATE = f"{sb.NORQ_DIR}/norqconfig_socket.xml"


@dataclass
class Figure:
    name: str
    value: float
    target: str
    passed: bool | None  # None: a reference, shown but not judged
    detail: str = ""

    @property
    def verdict(self):
        return "-" if self.passed is None else "PASS" if self.passed else "FAIL"

    def line(self):
        verdict = self.verdict
        return f"{self.name:<46} {self.value:>9.2f}   {self.target:<18} {verdict}   {self.detail}"


def at_most(name, value, limit, unit="x", detail=""):
    return Figure(name, value, f"<= {limit:g}{unit}", value <= limit, detail)


def at_least(name, value, limit, unit="x", detail=""):
    return Figure(name, value, f">= {limit:g}{unit}", value >= limit, detail)


def reference(name, value, detail=""):
    return Figure(name, value, "(reference)", None, detail)


def ms(seconds):
    return f"{seconds * 1000:.3g} ms"


class Run:
    def __init__(self, build, quick):
        self.build = Path(build).resolve()
        self.binary = self.build / "zelvo_configure"
        self.bench_binary = self.build / "bench" / "zelvo_bench"
        self.floor_binary = self.build / "bench" / "startup_floor"
        self.quick = quick
        shm = Path("/dev/shm")
        self.root = Path(tempfile.mkdtemp(prefix="zelvo-bench-", dir=shm if shm.is_dir() else None))
        self.inputs = self.root / "inputs"
        make_inputs.main(self.inputs)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def sandbox(self, name):
        box = sb.Sandbox(self.root / name)
        shutil.copy(self.inputs / "socket.cfg", box.work / "socket.cfg")
        return box

    def hyperfine(self, box, commands, runs, warmup):
        """Medians in seconds, in order, of (name, command, prepare or None)
        triples timed by one hyperfine run inside `box`."""
        export = self.root / f"hyperfine-{len(list(self.root.glob('hyperfine-*')))}.json"
        argv = ["hyperfine", "-N", "--style", "none", "--warmup", str(warmup), "--runs", str(runs),
                "--export-json", str(export)]
        for name, _, prepare in commands:
            argv += ["--command-name", name]
            if prepare is not None:
                argv += ["--prepare", prepare]
        argv += [command for _, command, _ in commands]
        result = box.run(argv, timeout=900)
        if result.returncode != 0:
            raise RuntimeError("hyperfine failed:\n" + result.stdout.decode() + result.stderr.decode())
        return [entry["median"] for entry in json.loads(export.read_text())["results"]]

    # --- figures 1 and 2: the file run as a whole process --------------------

    def startup(self):
        box = self.sandbox("startup")
        shutil.copy(self.inputs / "norqconfig_socket.xml", box.norq / "norqconfig_socket.xml")
        zelvo = f"{self.binary} -c socket.cfg"
        python = f"{PYTHON} {BENCH / 'python_pipeline.py'} socket.cfg"
        commands = [("zelvo_configure -c", zelvo, None), ("/bin/true", "/bin/true", None),
                    ("python pipeline", python, None), ("startup_floor", str(self.floor_binary), None)]
        ours, true, stdlib, floor = self.hyperfine(box, commands, runs=30 if self.quick else 200, warmup=10)
        return [
            at_most("1. start-up: -c run / /bin/true", ours / true, 1.5, detail=f"{ms(ours)} vs {ms(true)}"),
            # The floor: the one-line C++ program linked like ours, so the
            # ratio is what the file run costs above being such a process.
            at_most("2. -c run / one-line C++ program", ours / floor, 1.25, detail=f"{ms(ours)} vs {ms(floor)}"),
            reference("2'. Python stdlib pipeline / -c run", stdlib / ours, detail=f"{ms(stdlib)} vs {ms(ours)}"),
        ]

    # --- figure 4: a large template through the -c run, against xmllint ------

    def xml(self):
        box = self.sandbox("xml")
        out = self.root / "xmllint-out.xml"
        templates = {size: self.inputs / f"template_{size}mb.xml" for size in (1, 10)}
        commands = []
        for size, template in templates.items():
            install = f"cp {template} {NORQ_TEMPLATE}"
            commands.append((f"zelvo_configure -c, {size} MB", f"{self.binary} -c socket.cfg", install))
            commands.append((f"xmllint --format, {size} MB", f"xmllint --format --output {out} {template}", install))
        ours_1, lint_1, ours_10, lint_10 = self.hyperfine(box, commands, runs=5 if self.quick else 15, warmup=2)
        shutil.copy(templates[10], box.norq / "norqconfig_socket.xml")
        rss = self.peak_rss(box)
        size = templates[10].stat().st_size
        return [
            at_most("4a. XML 10 MB: -c run / xmllint --format", ours_10 / lint_10, 1,
                    detail=f"{ms(ours_10)} vs {ms(lint_10)} (1 MB: {ms(ours_1)} vs {ms(lint_1)})"),
            at_most("4b. XML growth 1 MB -> 10 MB (-c run)", ours_10 / ours_1, 12),
            at_most("4c. XML 10 MB peak RSS / template size", rss / size, 10,
                    detail=f"{rss / 1e6:.1f} MB for {size / 1e6:.1f} MB"),
        ]

    def peak_rss(self, box):
        """The median over three runs of the -c run's maximum resident set, in bytes."""
        samples = []
        for _ in range(3):
            result = box.run(["/usr/bin/time", "-f", "%M", str(self.binary), "-c", "socket.cfg"], timeout=300)
            if result.returncode != 0:
                raise RuntimeError("the -c run failed:\n" + result.stdout.decode() + result.stderr.decode())
            samples.append(int(result.stderr.decode().strip().splitlines()[-1]) * 1024)
        return sorted(samples)[1]

    # --- figures 3, 5 and 6: in process ---------------------------------------

    def google_benchmark(self):
        """Median real time (seconds) and counters of every benchmark."""
        out = self.root / "benchmark.json"
        env = dict(os.environ, ZELVO_BENCH_INPUTS=str(self.inputs))
        subprocess.run([str(self.bench_binary), "--benchmark_repetitions=" + ("3" if self.quick else "7"),
                        "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.2",
                        "--benchmark_report_aggregates_only=true", f"--benchmark_out={out}",
                        "--benchmark_out_format=json"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
        medians = {}
        for entry in json.loads(out.read_text())["benchmarks"]:
            if entry.get("aggregate_name") == "median":
                entry["seconds"] = entry["real_time"] * scale[entry["time_unit"]]
                medians[entry["run_name"]] = entry
        return medians

    def python_reader(self, keys):
        result = subprocess.run([PYTHON, str(BENCH / "python_config_reader.py"), str(self.inputs / f"keys_{keys}.cfg"),
                                 "3" if self.quick else "5"], capture_output=True, check=True)
        return json.loads(result.stdout)["median"]

    def in_process(self):
        medians = self.google_benchmark()
        figures = []
        reader = {keys: medians[f"BM_ConfigReader/{keys}"]["seconds"] for keys in (10_000, 100_000)}
        figures.append(at_most("3a. config reader growth 10k -> 100k keys", reader[100_000] / reader[10_000], 12,
                               detail=f"{reader[10_000] / 1e4 * 1e6:.2f} vs {reader[100_000] / 1e5 * 1e6:.2f} us/key"))
        for keys in (10_000, 100_000):
            stdlib = self.python_reader(keys)
            figures.append(at_least(f"3b. configparser+literal_eval / reader, {keys // 1000}k", stdlib / reader[keys],
                                    20, detail=f"{ms(stdlib)} vs {ms(reader[keys])}"))
        scan = medians["BM_TopologyScan"]["seconds"]
        files = medians["BM_ReadPresentCpuFiles"]["seconds"]
        figures.append(at_most("5. topology scan / reading its 512 files", scan / files, 2,
                               detail=f"{ms(scan)} vs {ms(files)}"))
        for function in ("ParseIntRange", "PromptCoreParam"):
            for arg, label in ((0, "<99999999999"), (1, "10,000 items"), (2, "0-99999999999")):
                entry = medians[f"BM_{function}/answer:{arg}"]
                name = f"6. {function[0].lower()}{function[1:]} {label}"
                figures.append(at_most(name + ": time", entry["seconds"] * 1e3, 1, unit=" ms"))
                figures.append(at_most(name + ": peak", entry["peak_bytes"] / 2**20, 1, unit=" MiB",
                                       detail=f"{entry['allocated_bytes'] / 2**20:.2f} MiB allocated in all"))
        return figures


class LiteralFigures:
    """Figure 7: integer literals of 200,000 digits read by config_dump, the
    developer tool that prints what the configuration reader made of a file,
    as whole processes timed by hyperfine."""

    DIGITS = 200_000

    def __init__(self, run):
        self.run = run
        self.config_dump = run.build / "tests" / "config_dump"

    def literal_file(self, name, first, rest):
        path = self.run.root / f"{name}.cfg"
        digits = "".join(rest[(7 * i + 3) % len(rest)] for i in range(self.DIGITS - 1))
        path.write_text(f"[s]\nv = {first}{digits}\n")
        return path

    def figures(self):
        hex_file = self.literal_file("hex_literal", "0xf", "0123456789abcdef")
        decimal_file = self.literal_file("decimal_literal", "9", "0123456789")
        export = self.run.root / "hyperfine-literals.json"
        runs = "5" if self.run.quick else "15"
        subprocess.run(["hyperfine", "-N", "--style", "none", "--warmup", "2", "--runs", runs,
                        "--export-json", str(export), f"{self.config_dump} {hex_file}",
                        f"{self.config_dump} {decimal_file}"], check=True, stdout=subprocess.DEVNULL)
        hex_time, decimal_time = [entry["median"] for entry in json.loads(export.read_text())["results"]]
        return [at_most("7. 200,000-digit hex / decimal literal, config_dump", hex_time / decimal_time, 10,
                        detail=f"{ms(hex_time)} vs {ms(decimal_time)}")]


class DiffFigures:
    """Figure 8: the preview's unified diff (the text_diff tool, which runs
    the same code) on 10 MB of 500,000 repetitive lines with 100 scattered
    edits, against `diff -u` on the same pair, as whole processes timed by
    hyperfine; and the length of both diffs."""

    def __init__(self, run):
        self.run = run
        self.text_diff = run.build / "tests" / "text_diff"

    def figures(self):
        from test_diff_differential import changed_lines, repetitive_pair  # noqa: E402
        before, after, _ = repetitive_pair(seed=25)
        old, new = self.run.root / "repetitive_old.txt", self.run.root / "repetitive_new.txt"
        old.write_bytes(before)
        new.write_bytes(after)
        ours = subprocess.run([str(self.text_diff), str(old), str(new)], capture_output=True).stdout
        gnu = subprocess.run(["diff", "-u", str(old), str(new)], capture_output=True).stdout
        export = self.run.root / "hyperfine-diff.json"
        runs = "5" if self.run.quick else "15"
        # Both exit 1 (the texts differ): -i keeps hyperfine going.
        subprocess.run(["hyperfine", "-N", "-i", "--style", "none", "--warmup", "2", "--runs", runs,
                        "--export-json", str(export), f"{self.text_diff} {old} {new}", f"diff -u {old} {new}"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ours_time, gnu_time = [entry["median"] for entry in json.loads(export.read_text())["results"]]
        return [
            at_most("8a. diff 10 MB repetitive: ours / diff -u", ours_time / gnu_time, 1,
                    detail=f"{ms(ours_time)} vs {ms(gnu_time)}"),
            at_most("8b. its changed lines / diff -u's", changed_lines(ours) / changed_lines(gnu), 3,
                    detail=f"{changed_lines(ours)} vs {changed_lines(gnu)} lines, "
                           f"{len(ours):,} vs {len(gnu):,} bytes"),
        ]


def markdown(figures):
    rows = ["| figure | ratio / value | target | result | measured |", "|---|---:|---|---|---|"]
    for f in figures:
        rows.append(f"| {f.name} | {f.value:.2f} | {f.target} | {f.verdict} | {f.detail} |")
    return "\n".join(rows) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--markdown")
    parser.add_argument("--quick", action="store_true", help="fewer repetitions, for a trial")
    args = parser.parse_args()
    available, reason = sb.sandbox_available()
    if not available:
        sys.exit(f"bench: {reason}")
    run = Run(args.build, args.quick)
    figures = []
    try:
        for part in (run.startup, run.in_process, run.xml, LiteralFigures(run).figures, DiffFigures(run).figures):
            new = part()
            for figure in new:
                print(figure.line(), flush=True)
            figures += new
    finally:
        run.close()
    if args.markdown:
        Path(args.markdown).write_text(markdown(figures))
    sys.exit(0 if all(f.passed is not False for f in figures) else 1)


if __name__ == "__main__":
    main()
