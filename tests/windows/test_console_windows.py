"""The Windows build on a wine console: answers typed at the console and the
lines it shows, beyond the console's code page.

What wine 8's console on a terminal cannot show, and is therefore tested only
as data (tests/unit/console):
- a character outside the Basic Multilingual Plane is drawn as two U+FFFD,
  one per half of its surrogate pair, although the program reads and writes
  the pair whole (the saved file's name holds the character);
- Ctrl-C does not end a console read at once, as a Windows console does: the
  read goes on to the end of the line, and the run ends as interrupted there;
- Ctrl-Z never reaches the program (wine's line editing swallows it, with
  the text typed before it on that line), so the end of input it means on
  Windows cannot be typed;
- adapter names are the host's own interface names, so none beyond ASCII
  can be listed without changing the host.
"""
from windows_host import PROGRAM, Dialogue
from windows_runs import (CHECK_SAYS, DPDK_SAVED, NOT_CONFIGURED, dpdk_dialogue, needs_four_cpus, prepare_dpdk,
                          wizard_head)
import wine_console

# Outside every ANSI and OEM code page, and one character outside the Basic
# Multilingual Plane, which UTF-16 holds as a surrogate pair.
FILE_NAME = "réseau 中 😀.cfg"
# Wine's console draws each half of a surrogate pair on a terminal as U+FFFD.
WINE_DRAWS_PAIR_AS = "\ufffd\ufffd"


def test_non_ascii_file_name_typed_at_the_console_names_the_saved_file(host):
    needs_four_cpus()
    prepare_dpdk(host)
    dialogue = dpdk_dialogue(host, FILE_NAME)

    child = wine_console.spawn(host)
    wine_console.drive(child, dialogue)
    assert wine_console.finish(child) == 0

    assert (host.norq / FILE_NAME).read_bytes() == DPDK_SAVED.encode()
    shown = wine_console.screen_lines(child.logfile_read.data)
    expected = [line.replace("😀", WINE_DRAWS_PAIR_AS) for line in dialogue.screen()]
    assert shown == expected
    assert f"Config saved to {host.norq_name}\\réseau 中 {WINE_DRAWS_PAIR_AS}.cfg" in shown
    # The setup tool read its line from the same console, and only that.
    assert [call["answer"] for call in host.calls("qxconfig_setup")] == ["0,1"]


def test_package_output_beyond_ascii_shows_on_the_console(host):
    host.answer("qxcheck_config", stdout=CHECK_SAYS, status=1)
    dialogue = Dialogue()
    wizard_head(dialogue, "y")
    dialogue.lines([CHECK_SAYS, NOT_CONFIGURED])

    child = wine_console.spawn(host)
    wine_console.drive(child, dialogue)
    assert wine_console.finish(child) == 1
    assert wine_console.screen_lines(child.logfile_read.data) == dialogue.screen()


def test_ctrl_c_at_a_console_question_ends_the_run_with_status_130(host):
    needs_four_cpus()
    prepare_dpdk(host)
    dialogue = dpdk_dialogue(host)

    child = wine_console.spawn(host)
    shown = wine_console.drive(child, dialogue, until=5)  # up to the PTP question
    child.expect_exact(shown.rstrip().split("\r\n")[-1].rstrip(" "))
    child.send("\x03")
    # Wine lets the console read go on to the end of the line, where a
    # Windows console would return at once; the run ends either way.
    child.send("\r")
    assert wine_console.finish(child) == 130
    assert not (host.norq / "zelvo_config.cfg").exists()
    assert not (host.norq / "norqconfig.xml").exists()


def test_command_line_error_beyond_ascii_shows_on_the_console(host):
    child = wine_console.spawn(host, "--bogus", "naïve-中")
    assert wine_console.finish(child) == 2
    assert wine_console.screen_lines(child.logfile_read.data) == [
        f"usage: {PROGRAM} [-h] [-c CONFIG_FILE]",
        f"{PROGRAM}: error: unrecognized arguments: --bogus naïve-中",
        "",
    ]
