"""In-process timing of Python's standard library reading a configuration
file the way the program does: configparser (keys case-sensitive, "=" as the
only delimiter, full-line comments, % interpolation) and ast.literal_eval on
every value, a value that is no literal kept as its text.

    python_config_reader.py FILE REPETITIONS

prints {"median": seconds, "times": [...]} as JSON.
"""
import ast
import configparser
import json
import statistics
import sys
import time
import warnings


def value_of(text):
    try:
        return ast.literal_eval(text)
    except Exception:  # not a literal: the raw text
        return text


def read_config(path):
    parser = configparser.ConfigParser(delimiters=("=",), comment_prefixes=("#", ";"), inline_comment_prefixes=None,
                                       strict=True, empty_lines_in_values=True,
                                       interpolation=configparser.BasicInterpolation())
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f, path)
    return {section: {key: value_of(value) for key, value in parser.items(section)} for section in parser.sections()}


def main(path, repetitions):
    warnings.simplefilter("ignore")
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        read_config(path)
        times.append(time.perf_counter() - start)
    print(json.dumps({"median": statistics.median(times), "times": times}))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
