"""The Debian package that scripts/package leaves in build/package/.

Nothing is built or installed here: the package is unpacked with dpkg-deb into
a temporary folder and its contents and control fields are checked. The real
install, run and removal on the machine is scripts/package's own check.
"""

import gzip
import os
import re
import subprocess
from pathlib import Path

import pytest

from program_texts import HELP

REPO = Path(__file__).resolve().parents[2]
PACKAGE_DIR = REPO / "build" / "package"


# Every file the package may hold, with its mode; directories aside.
EXPECTED_FILES = {
    "usr/sbin/zelvo_configure": "-rwxr-xr-x",
    "usr/sbin/zelvo_preview": "-rwxr-xr-x",
    "usr/share/man/man8/zelvo_configure.8.gz": "-rw-r--r--",
    "usr/share/man/man8/zelvo_preview.8.gz": "-rw-r--r--",
    "usr/share/doc/zelvo-configure/copyright": "-rw-r--r--",
    "usr/share/doc/zelvo-configure/changelog.gz": "-rw-r--r--",
}


def output(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


@pytest.fixture(scope="module")
def deb():
    debs = sorted(PACKAGE_DIR.glob("*.deb"))
    if not debs:
        pytest.skip(f"no package in {PACKAGE_DIR}: run scripts/package first")
    assert len(debs) == 1, f"more than one package in {PACKAGE_DIR}: {debs}"
    return debs[0]


@pytest.fixture(scope="module")
def unpacked(deb, tmp_path_factory):
    root = tmp_path_factory.mktemp("unpacked")
    subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
    return root


@pytest.fixture(scope="module")
def fields(deb):
    text = output("dpkg-deb", "-f", str(deb))
    parsed, key = {}, None
    for line in text.splitlines():
        if line.startswith(" ") and key:
            parsed[key] += "\n" + line
        else:
            key, _, value = line.partition(":")
            parsed[key] = value.strip()
    return parsed


def package_names(relation_field):
    """The package names of a Depends-style field, versions and alternatives aside."""
    names = set()
    for relation in relation_field.split(","):
        for alternative in relation.split("|"):
            names.add(re.sub(r"\s*\(.*\)", "", alternative).strip().split(":")[0])
    return names - {""}


def owning_package(soname):
    """The Debian package that ships the host's library of that soname."""
    entries = [line.split(" => ", 1) for line in output("ldconfig", "-p").splitlines() if " => " in line]
    paths = [path for name, path in entries if name.split()[0] == soname]
    # ldconfig lists the native library first when other architectures have one too.
    assert paths, f"{soname} is not in the host's library cache"
    for candidate in (paths[0], "/usr" + paths[0], os.path.realpath(paths[0])):
        found = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if found.returncode == 0:
            return found.stdout.split(":")[0]
    pytest.fail(f"no installed package ships {paths[0]}")


def test_holds_the_programs_their_manual_pages_and_documents_only(deb):
    listing = output("dpkg-deb", "-c", str(deb)).splitlines()
    files = {}
    for line in listing:
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        assert owner == "root/root", line
        if not mode.startswith("d"):
            files[path.removeprefix("./")] = mode
    assert files == EXPECTED_FILES


@pytest.mark.parametrize("program", ["zelvo_configure", "zelvo_preview"])
def test_program_is_stripped_and_for_the_package_architecture(unpacked, fields, program):
    description = output("file", "-b", str(unpacked / "usr/sbin" / program))
    assert "ELF" in description and ", stripped" in description
    assert fields["Architecture"] == output("dpkg", "--print-architecture").strip()


def test_control_fields(fields):
    assert fields["Package"] == "zelvo-configure"
    assert fields["Section"] == "admin"
    assert fields["Priority"] == "optional"
    assert package_names(fields["Recommends"]) == {"python3", "ethtool"}
    assert re.fullmatch(r"[^<>]+ <[^@<>\s]+@[^@<>\s]+\.[a-z]+>", fields["Maintainer"])
    summary, _, long_text = fields["Description"].partition("\n")
    assert summary and len(summary) <= 80
    assert len(long_text.splitlines()) >= 3
    assert all(len(line) <= 80 for line in long_text.splitlines())


@pytest.mark.parametrize("program", ["zelvo_configure", "zelvo_preview"])
def test_depends_covers_every_library_the_program_links(unpacked, fields, program):
    depends = package_names(fields.get("Depends", ""))
    assert "libc6" in depends
    dynamic = output("readelf", "-d", str(unpacked / "usr/sbin" / program))
    sonames = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    assert sonames
    owners = {soname: owning_package(soname) for soname in sonames}
    missing = {soname: owner for soname, owner in owners.items() if owner not in depends}
    assert not missing, f"Depends lacks the packages of {missing}"


def test_manual_page_is_compressed_and_renders_without_warnings(unpacked, fields, tmp_path):
    compressed = unpacked / "usr/share/man/man8/zelvo_configure.8.gz"
    with gzip.open(compressed, "rt", encoding="utf-8") as page:
        source = page.read()
    title = re.search(r"^\.TH ZELVO_CONFIGURE 8 \S+ \"zelvo_configure (\S+)\"", source, re.M)
    assert title and title.group(1) == fields["Version"]
    assert re.search(r"^\.SH NAME\nzelvo_configure \\- \S", source, re.M)
    for section in ("SYNOPSIS", "DESCRIPTION", "OPTIONS", "QUESTIONS", "FILES",
                    "EXIT STATUS", "EXAMPLES", "NOTES"):
        assert re.search(rf"^\.SH \"?{section}\"?$", source, re.M), section
    plain = tmp_path / "zelvo_configure.8"
    plain.write_text(source, encoding="utf-8")
    checked = subprocess.run(["groff", "-man", "-ww", "-z", str(plain)], capture_output=True, text=True)
    assert (checked.returncode, checked.stderr) == (0, "")


def test_preview_manual_page_renders_without_warnings(unpacked, fields, tmp_path):
    with gzip.open(unpacked / "usr/share/man/man8/zelvo_preview.8.gz", "rt", encoding="utf-8") as page:
        source = page.read()
    title = re.search(r"^\.TH ZELVO_PREVIEW 8 \S+ \"zelvo_preview (\S+)\"", source, re.M)
    assert title and title.group(1) == fields["Version"]
    assert re.search(r"^\.SH NAME\nzelvo_preview \\- \S", source, re.M)
    for section in ("SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES", "SEE ALSO"):
        assert re.search(rf"^\.SH \"?{section}\"?$", source, re.M), section
    plain = tmp_path / "zelvo_preview.8"
    plain.write_text(source, encoding="utf-8")
    checked = subprocess.run(["groff", "-man", "-ww", "-z", str(plain)], capture_output=True, text=True)
    assert (checked.returncode, checked.stderr) == (0, "")


def test_packaged_preview_prints_its_help(unpacked):
    result = subprocess.run([str(unpacked / "usr/sbin/zelvo_preview"), "-h"],
                            capture_output=True, stdin=subprocess.DEVNULL, timeout=30)
    assert (result.returncode, result.stderr) == (0, b"")
    assert result.stdout.startswith(b"usage: zelvo_preview [-h] [--output PATH] [--strict] CONFIG_FILE\n")


def test_changelog_names_the_package_version(unpacked, fields):
    with gzip.open(unpacked / "usr/share/doc/zelvo-configure/changelog.gz", "rt") as changelog:
        first = changelog.readline()
    assert first.startswith(f"zelvo-configure ({fields['Version']}) ")


@pytest.mark.skipif(os.geteuid() != 0, reason="the program refuses to run without root")
def test_packaged_program_prints_its_help(unpacked):
    result = subprocess.run([str(unpacked / "usr/sbin/zelvo_configure"), "-h"],
                            capture_output=True, stdin=subprocess.DEVNULL, timeout=30)
    assert (result.returncode, result.stdout.decode(), result.stderr) == (0, HELP, b"")
