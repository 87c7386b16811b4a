"""Runs the Windows build on a wine console. Started on a terminal, wine
gives the program a real console (its standard handles answer
GetConsoleMode) drawn on that terminal: typed keys go through the console's
line editing and echo, and the console draws its screen with a few terminal
sequences. `screen_lines` turns what the terminal received back into lines.
"""
import re

import pexpect

from windows_host import BINARY

# Wide enough that no line of the wizard wraps; high enough that nothing scrolls.
DIMENSIONS = (200, 300)
TIMEOUT = 120

_SEQUENCE = re.compile(r"\x1b\[([0-9;?]*)([A-Za-z])")


def spawn(host, *args):
    child = pexpect.spawn("wine", [str(BINARY), *args], cwd=str(host.work), env=host.environment(), timeout=TIMEOUT,
                          dimensions=DIMENSIONS)
    child.logfile_read = _Log()
    return child


class _Log:
    def __init__(self):
        self.data = b""

    def write(self, data):
        self.data += data

    def flush(self):
        pass


def drive(child, dialogue, until=None):
    """Types each answer of `dialogue` once the text before it is on screen,
    up to (not including) the answer numbered `until`."""
    shown = ""
    answers = 0
    for kind, text in dialogue.parts:
        if kind == "out":
            shown += text
            continue
        if answers == until:
            return shown
        lines = [line for line in shown.split("\r\n") if line.strip()]
        child.expect_exact(lines[-1].rstrip(" "))
        child.send(text + "\r")
        shown = ""
        answers += 1
    return shown


def finish(child):
    child.expect(pexpect.EOF)
    child.close()
    return child.exitstatus if child.exitstatus is not None else 128 + child.signalstatus


def screen_lines(data):
    """The lines a terminal shows for `data`, as far as the console uses the
    terminal: text, carriage return, line feed, erase to the end of the line,
    cursor forward, cursor shown or hidden. Any other sequence is refused, so
    that a change in how wine draws shows up as such."""
    lines = []
    line = []
    column = 0
    text = data.decode("utf-8", "replace")
    at = 0
    while at < len(text):
        match = _SEQUENCE.match(text, at)
        if match:
            argument, command = match.groups()
            if command == "K" and argument in ("", "0"):
                del line[column:]
            elif command == "C":
                column += int(argument or "1")
            elif command in "hl" and argument == "?25":
                pass
            else:
                raise AssertionError(f"terminal sequence not understood: {match.group(0)!r}")
            at = match.end()
            continue
        char = text[at]
        at += 1
        if char == "\r":
            column = 0
        elif char == "\n":
            lines.append("".join(line).rstrip(" "))
            line = []
            column = 0
        else:
            line.extend(" " * (column - len(line)))
            line[column:column + 1] = [char]
            column += 1
    lines.append("".join(line).rstrip(" "))
    return lines
