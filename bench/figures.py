"""Measures every benchmark figure and prints one line per figure: its name,
the ratio, the target and PASS or FAIL. Exits 1 when a target is missed.

    figures.py BUILD_DIR [--markdown FILE] [--quick]

Every ratio is taken from its two sides measured interleaved, A B A B ...:
in rounds, each round timing both sides one after the other, so that load
on a shared machine hits both alike. The figure is the median of the
per-round ratios, and the spread beside it is their minimum and maximum.
Whole processes are timed with hyperfine inside one sandbox (both commands
pay the same namespace and overlay), one hyperfine run per round;
in-process figures with the Google Benchmark binary, whose repetitions of
all benchmarks are interleaved at random (repetition i of each side makes
a pair). Inputs live on a tmpfs (/dev/shm), so that the program's fsync
measures our code, not the disk.
"""
import argparse
import json
import os
import shlex
import shutil
import statistics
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
    spread: tuple[float, float] | None = None  # the lowest and highest per-round value

    @property
    def verdict(self):
        return "-" if self.passed is None else "PASS" if self.passed else "FAIL"

    @property
    def spread_text(self):
        return "" if self.spread is None else f"{self.spread[0]:.2f}-{self.spread[1]:.2f}"

    def line(self):
        verdict = self.verdict
        return (f"{self.name:<46} {self.value:>9.2f} {self.spread_text:>13}   {self.target:<18} {verdict}   "
                f"{self.detail}")


@dataclass
class Rounds:
    """One value per round (a per-round ratio, or a time); the figure is
    their median."""
    values: list[float]

    @staticmethod
    def ratio(a, b):
        """Per-round ratios of two sides measured in the same rounds."""
        assert len(a) == len(b) and a, (a, b)
        return Rounds([x / y for x, y in zip(a, b)])

    @property
    def median(self):
        return statistics.median(self.values)

    @property
    def spread(self):
        return min(self.values), max(self.values)


def at_most(name, rounds, limit, unit="x", detail=""):
    return Figure(name, rounds.median, f"<= {limit:g}{unit}", rounds.median <= limit, detail, rounds.spread)


def at_least(name, rounds, limit, unit="x", detail=""):
    return Figure(name, rounds.median, f">= {limit:g}{unit}", rounds.median >= limit, detail, rounds.spread)


def reference(name, rounds, detail=""):
    return Figure(name, rounds.median, "(reference)", None, detail, rounds.spread)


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

    def hyperfine(self, box, commands, runs, warmup, rounds):
        """For each of the (name, command, prepare or None) triples, in
        order, its median time (seconds) in each round: one hyperfine run per
        round inside `box` times every command, so the commands alternate
        round by round."""
        first = len(list(self.root.glob("hyperfine-*")))
        exports = [self.root / f"hyperfine-{first + i}.json" for i in range(rounds)]
        argv = ["hyperfine", "-N", "--style", "none", "--warmup", str(warmup), "--runs", str(runs)]
        for name, _, prepare in commands:
            argv += ["--command-name", name]
            if prepare is not None:
                argv += ["--prepare", prepare]
        argv += [command for _, command, _ in commands]
        script = " && ".join(shlex.join(argv + ["--export-json", str(export)]) for export in exports)
        result = box.run(["/bin/sh", "-c", script], timeout=1800)
        if result.returncode != 0:
            raise RuntimeError("hyperfine failed:\n" + result.stdout.decode() + result.stderr.decode())
        per_round = [[entry["median"] for entry in json.loads(export.read_text())["results"]] for export in exports]
        return [[medians[i] for medians in per_round] for i in range(len(commands))]

    # --- figures 1 and 2: the file run as a whole process --------------------

    def startup(self):
        box = self.sandbox("startup")
        shutil.copy(self.inputs / "norqconfig_socket.xml", box.norq / "norqconfig_socket.xml")
        zelvo = f"{self.binary} -c socket.cfg"
        python = f"{PYTHON} {BENCH / 'python_pipeline.py'} socket.cfg"
        commands = [("zelvo_configure -c", zelvo, None), ("/bin/true", "/bin/true", None),
                    ("python pipeline", python, None), ("startup_floor", str(self.floor_binary), None)]
        ours, true, stdlib, floor = self.hyperfine(box, commands, runs=10 if self.quick else 20, warmup=3,
                                                   rounds=3 if self.quick else 10)
        m = statistics.median
        return [
            at_most("1. start-up: -c run / /bin/true", Rounds.ratio(ours, true), 1.5,
                    detail=f"{ms(m(ours))} vs {ms(m(true))}"),
            # The floor: the one-line C++ program linked like ours, so the
            # ratio is what the file run costs above being such a process.
            at_most("2. -c run / one-line C++ program", Rounds.ratio(ours, floor), 1.25,
                    detail=f"{ms(m(ours))} vs {ms(m(floor))}"),
            reference("2'. Python stdlib pipeline / -c run", Rounds.ratio(stdlib, ours),
                      detail=f"{ms(m(stdlib))} vs {ms(m(ours))}"),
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
        ours_1, lint_1, ours_10, lint_10 = self.hyperfine(box, commands, runs=3, warmup=1,
                                                          rounds=2 if self.quick else 5)
        shutil.copy(templates[10], box.norq / "norqconfig_socket.xml")
        size = templates[10].stat().st_size
        rss = Rounds([sample / size for sample in self.peak_rss(box)])
        m = statistics.median
        return [
            at_most("4a. XML 10 MB: -c run / xmllint --format", Rounds.ratio(ours_10, lint_10), 1,
                    detail=f"{ms(m(ours_10))} vs {ms(m(lint_10))} (1 MB: {ms(m(ours_1))} vs {ms(m(lint_1))})"),
            at_most("4b. XML growth 1 MB -> 10 MB (-c run)", Rounds.ratio(ours_10, ours_1), 12),
            at_most("4c. XML 10 MB peak RSS / template size", rss, 10,
                    detail=f"{rss.median * size / 1e6:.1f} MB for {size / 1e6:.1f} MB"),
        ]

    def peak_rss(self, box):
        """The -c run's maximum resident set in three runs, in bytes."""
        samples = []
        for _ in range(3):
            result = box.run(["/usr/bin/time", "-f", "%M", str(self.binary), "-c", "socket.cfg"], timeout=300)
            if result.returncode != 0:
                raise RuntimeError("the -c run failed:\n" + result.stdout.decode() + result.stderr.decode())
            samples.append(int(result.stderr.decode().strip().splitlines()[-1]) * 1024)
        return samples

    # --- figures 3, 5 and 6: in process ---------------------------------------

    def google_benchmark(self, repetitions, only=None):
        """Every benchmark's repetitions, {run name: [entry, ...]} in
        repetition order, each entry with its real time in seconds. The
        repetitions of all benchmarks are interleaved at random."""
        out = self.root / "benchmark.json"
        env = dict(os.environ, ZELVO_BENCH_INPUTS=str(self.inputs))
        argv = [str(self.bench_binary), f"--benchmark_repetitions={repetitions}",
                "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.2",
                "--benchmark_report_aggregates_only=false", f"--benchmark_out={out}", "--benchmark_out_format=json"]
        if only:
            argv.append(f"--benchmark_filter={only}")
        subprocess.run(argv, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
        runs = {}
        for entry in json.loads(out.read_text())["benchmarks"]:
            if entry.get("run_type") == "iteration":
                entry["seconds"] = entry["real_time"] * scale[entry["time_unit"]]
                runs.setdefault(entry["run_name"], []).append(entry)
        for entries in runs.values():
            entries.sort(key=lambda entry: entry.get("repetition_index", 0))
        return runs

    def python_reader(self, keys):
        result = subprocess.run([PYTHON, str(BENCH / "python_config_reader.py"), str(self.inputs / f"keys_{keys}.cfg"),
                                 "1"], capture_output=True, check=True)
        return json.loads(result.stdout)["median"]

    def reader_against_python(self, keys, rounds):
        """The Python reader and ours on the same file, alternating round by round."""
        stdlib, ours = [], []
        for _ in range(rounds):
            stdlib.append(self.python_reader(keys))
            entries = self.google_benchmark(1, only=f"^BM_ConfigReader/{keys}$")[f"BM_ConfigReader/{keys}"]
            ours.append(entries[0]["seconds"])
        return stdlib, ours

    def in_process(self):
        runs = self.google_benchmark(3 if self.quick else 9)
        seconds = {name: [entry["seconds"] for entry in entries] for name, entries in runs.items()}
        m = statistics.median
        figures = []
        reader = {keys: seconds[f"BM_ConfigReader/{keys}"] for keys in (10_000, 100_000)}
        figures.append(at_most("3a. config reader growth 10k -> 100k keys", Rounds.ratio(reader[100_000], reader[10_000]),
                               12, detail=f"{m(reader[10_000]) / 1e4 * 1e6:.2f} vs "
                                          f"{m(reader[100_000]) / 1e5 * 1e6:.2f} us/key"))
        for keys in (10_000, 100_000):
            stdlib, ours = self.reader_against_python(keys, 3 if self.quick else 5)
            figures.append(at_least(f"3b. configparser+literal_eval / reader, {keys // 1000}k",
                                    Rounds.ratio(stdlib, ours), 20, detail=f"{ms(m(stdlib))} vs {ms(m(ours))}"))
        scan, files = seconds["BM_TopologyScan"], seconds["BM_ReadPresentCpuFiles"]
        figures.append(at_most("5. topology scan / reading its 512 files", Rounds.ratio(scan, files), 2,
                               detail=f"{ms(m(scan))} vs {ms(m(files))}"))
        for function in ("ParseIntRange", "PromptCoreParam"):
            for arg, label in ((0, "<99999999999"), (1, "10,000 items"), (2, "0-99999999999")):
                entries = runs[f"BM_{function}/answer:{arg}"]
                name = f"6. {function[0].lower()}{function[1:]} {label}"
                figures.append(at_most(name + ": time", Rounds([e["seconds"] * 1e3 for e in entries]), 1, unit=" ms"))
                figures.append(at_most(name + ": peak", Rounds([e["peak_bytes"] / 2**20 for e in entries]), 1,
                                       unit=" MiB",
                                       detail=f"{entries[0]['allocated_bytes'] / 2**20:.2f} MiB allocated in all"))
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
        rounds = 2 if self.run.quick else 5
        exports = [self.run.root / f"hyperfine-literals-{i}.json" for i in range(rounds)]
        hex_times, decimal_times = [], []
        for export in exports:
            subprocess.run(["hyperfine", "-N", "--style", "none", "--warmup", "1", "--runs", "3",
                            "--export-json", str(export), f"{self.config_dump} {hex_file}",
                            f"{self.config_dump} {decimal_file}"], check=True, stdout=subprocess.DEVNULL)
            hex_time, decimal_time = [entry["median"] for entry in json.loads(export.read_text())["results"]]
            hex_times.append(hex_time)
            decimal_times.append(decimal_time)
        m = statistics.median
        return [at_most("7. 200,000-digit hex / decimal literal, config_dump", Rounds.ratio(hex_times, decimal_times),
                        10, detail=f"{ms(m(hex_times))} vs {ms(m(decimal_times))}")]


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
        rounds = 2 if self.run.quick else 5
        ours_times, gnu_times = [], []
        for i in range(rounds):
            export = self.run.root / f"hyperfine-diff-{i}.json"
            # Both exit 1 (the texts differ): -i keeps hyperfine going.
            subprocess.run(["hyperfine", "-N", "-i", "--style", "none", "--warmup", "1", "--runs", "3",
                            "--export-json", str(export), f"{self.text_diff} {old} {new}", f"diff -u {old} {new}"],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            ours_time, gnu_time = [entry["median"] for entry in json.loads(export.read_text())["results"]]
            ours_times.append(ours_time)
            gnu_times.append(gnu_time)
        m = statistics.median
        return [
            at_most("8a. diff 10 MB repetitive: ours / diff -u", Rounds.ratio(ours_times, gnu_times), 1,
                    detail=f"{ms(m(ours_times))} vs {ms(m(gnu_times))}"),
            at_most("8b. its changed lines / diff -u's", Rounds([changed_lines(ours) / changed_lines(gnu)]), 3,
                    detail=f"{changed_lines(ours)} vs {changed_lines(gnu)} lines, "
                           f"{len(ours):,} vs {len(gnu):,} bytes"),
        ]


def markdown(figures):
    rows = ["| figure | ratio / value | spread (min-max) | target | result | measured |", "|---|---:|---:|---|---|---|"]
    for f in figures:
        rows.append(f"| {f.name} | {f.value:.2f} | {f.spread_text} | {f.target} | {f.verdict} | {f.detail} |")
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
