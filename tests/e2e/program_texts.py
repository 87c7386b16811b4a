"""Texts the program prints, byte for byte, that more than one test file checks."""

HELP = (
    "usage: zelvo_configure [-h] [-c CONFIG_FILE]\n"
    "\n"
    "ZELVO configuration script\n"
    "\n"
    "options:\n"
    "  -h, --help            show this help message and exit\n"
    "  -c CONFIG_FILE, --config_file CONFIG_FILE\n"
    "                        Config file path to load\n"
)
