"""The Linux artifacts that scripts/package leaves in build/package/: the
Debian package, the RPM and the tarball (and the Windows zip when it was
built).

Nothing is built or installed here: the artifacts are unpacked into temporary
folders and their contents and fields are checked, and the tarball's programs
are run in a root folder that holds nothing else. The real install, run and
removal of the packages (in private mount namespaces) is scripts/package's
own check; scripts/test runs scripts/package before these tests, and a
missing artifact fails them rather than passing them by.
"""

import gzip
import hashlib
import os
import re
import shutil
import stat
import subprocess
import tarfile
import zipfile
from pathlib import Path

import pytest

from program_texts import HELP

REPO = Path(__file__).resolve().parents[2]
PACKAGE_DIR = REPO / "build" / "package"
PROGRAMS = ("zelvo_configure", "zelvo_preview")
NOTICES = "THIRD_PARTY_NOTICES"

# The files every Linux package holds, with their modes; directories aside.
COMMON_FILES = {
    "usr/sbin/zelvo_configure": "-rwxr-xr-x",
    "usr/sbin/zelvo_preview": "-rwxr-xr-x",
    "usr/share/man/man8/zelvo_configure.8.gz": "-rw-r--r--",
    "usr/share/man/man8/zelvo_preview.8.gz": "-rw-r--r--",
    f"usr/share/doc/zelvo-configure/{NOTICES}": "-rw-r--r--",
}
# The .deb adds what Debian asks of a package.
EXPECTED_FILES = COMMON_FILES | {
    "usr/share/doc/zelvo-configure/copyright": "-rw-r--r--",
    "usr/share/doc/zelvo-configure/changelog.gz": "-rw-r--r--",
    "usr/share/lintian/overrides/zelvo-configure": "-rw-r--r--",
}


def output(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def only_artifact(pattern):
    found = sorted(PACKAGE_DIR.glob(pattern))
    if not found:
        pytest.fail(f"no {pattern} in {PACKAGE_DIR}: run scripts/package first")
    assert len(found) == 1, f"more than one {pattern} in {PACKAGE_DIR}: {found}"
    return found[0]


def digest(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


@pytest.fixture(scope="module")
def deb():
    return only_artifact("*.deb")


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
    assert fields["Recommends"] == "python3, ethtool"
    assert re.fullmatch(r"[^<>]+ <[^@<>\s]+@[^@<>\s]+\.[a-z]+>", fields["Maintainer"])
    summary, _, long_text = fields["Description"].partition("\n")
    assert summary and len(summary) <= 80
    assert len(long_text.splitlines()) >= 3
    assert all(len(line) <= 80 for line in long_text.splitlines())


@pytest.mark.parametrize("program", PROGRAMS)
def test_program_loads_no_shared_object(unpacked, program):
    """Linked statically: no program interpreter, no needed library, so the
    package depends on nothing and the program runs on any Linux host."""
    path = str(unpacked / "usr/sbin" / program)
    headers = output("readelf", "-l", "-d", path)
    assert "INTERP" not in headers and "(NEEDED)" not in headers
    ldd = subprocess.run(["ldd", path], capture_output=True, text=True)
    assert ldd.stdout.strip() in {"statically linked", "not a dynamic executable"}, ldd


def test_depends_on_nothing(fields):
    assert "Depends" not in fields and "Pre-Depends" not in fields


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


# --- the RPM -------------------------------------------------------------------

@pytest.fixture(scope="module")
def rpm():
    return only_artifact("*.rpm")


@pytest.fixture(scope="module")
def rpm_unpacked(rpm, tmp_path_factory):
    root = tmp_path_factory.mktemp("rpm")
    archive = subprocess.run(["rpm2cpio", str(rpm)], check=True, capture_output=True).stdout
    subprocess.run(["cpio", "-idm", "--quiet"], input=archive, cwd=root, check=True)
    return root


def rpm_query(rpm, *query):
    return output("rpm", "-qp", *query, str(rpm))


def test_rpm_holds_the_programs_manual_pages_and_notices_only(rpm):
    files = {}
    for line in rpm_query(rpm, "--qf", "[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]").splitlines():
        mode, owner, path = line.split(" ", 2)
        assert owner == "root/root", line
        if not mode.startswith("d"):
            files[path.removeprefix("/")] = mode
    assert files == COMMON_FILES
    assert rpm_query(rpm, "--licensefiles").split() == [f"/usr/share/doc/zelvo-configure/{NOTICES}"]


def test_rpm_fields_match_the_deb(rpm, fields):
    name, version, arch = rpm_query(rpm, "--qf", "%{NAME} %{VERSION} %{ARCH}").split()
    assert (name, version, arch) == (fields["Package"], fields["Version"], "x86_64")
    # A static program needs nothing from the host, not even the loader.
    requires = rpm_query(rpm, "--requires").splitlines()
    assert requires and all(line.startswith("rpmlib(") for line in requires), requires


# --- the same programs everywhere ---------------------------------------------

TARBALL_ROOT_FILES = {
    "INSTALL": "-rw-r--r--",
    NOTICES: "-rw-r--r--",
    "man8/zelvo_configure.8.gz": "-rw-r--r--",
    "man8/zelvo_preview.8.gz": "-rw-r--r--",
    "zelvo_configure": "-rwxr-xr-x",
    "zelvo_preview": "-rwxr-xr-x",
}


@pytest.fixture(scope="module")
def tarball(fields):
    return only_artifact(f"zelvo_configure-{fields['Version']}-linux-x86_64.tar.gz")


@pytest.fixture(scope="module")
def tar_unpacked(tarball, tmp_path_factory):
    root = tmp_path_factory.mktemp("tarball")
    subprocess.run(["tar", "-xzf", str(tarball), "-C", str(root)], check=True)
    return root / tarball.name.removesuffix(".tar.gz")


def test_tarball_holds_the_programs_manual_pages_notices_and_install_text(tarball):
    top = tarball.name.removesuffix(".tar.gz")
    files = {}
    with tarfile.open(tarball) as archive:
        for member in archive.getmembers():
            assert (member.uid, member.gid) == (0, 0), member.name
            assert member.name == top or member.name.startswith(top + "/"), member.name
            if member.isfile():
                files[member.name.removeprefix(top + "/")] = stat.filemode(member.mode | stat.S_IFREG)
    assert files == TARBALL_ROOT_FILES


def test_every_artifact_ships_the_same_programs_manual_pages_and_notices(unpacked, rpm_unpacked, tar_unpacked):
    notices = digest(REPO / "packaging" / NOTICES)
    for path in ("usr/sbin/zelvo_configure", "usr/sbin/zelvo_preview",
                 "usr/share/man/man8/zelvo_configure.8.gz", "usr/share/man/man8/zelvo_preview.8.gz"):
        in_tarball = tar_unpacked / path.replace("usr/sbin/", "").replace("usr/share/man/", "")
        assert digest(unpacked / path) == digest(rpm_unpacked / path) == digest(in_tarball), path
    notices_paths = (unpacked / "usr/share/doc/zelvo-configure" / NOTICES,
                     rpm_unpacked / "usr/share/doc/zelvo-configure" / NOTICES, tar_unpacked / NOTICES)
    assert {digest(path) for path in notices_paths} == {notices}


def test_windows_zip_ships_the_notices(fields):
    zips = sorted(PACKAGE_DIR.glob("*.zip"))
    if not zips:
        pytest.skip("no Windows zip: scripts/package ran without --windows")
    top = f"zelvo_configure-{fields['Version']}-windows-x86_64"
    with zipfile.ZipFile(zips[0]) as archive:
        names = set(archive.namelist())
        assert {f"{top}/zelvo_configure.exe", f"{top}/zelvo_preview.exe", f"{top}/{NOTICES}"} <= names
        assert archive.read(f"{top}/{NOTICES}") == (REPO / "packaging" / NOTICES).read_bytes()


# --- the tarball's programs in a root that holds nothing else -------------------

STRACE = shutil.which("strace")
EMPTY_ROOT_RUN = """set -e
root=$1 log=$2
shift 2
mount --make-rprivate /
mount -t sysfs sysfs "$root/sys"
mount -t proc proc "$root/proc"
exec strace -f -qq -o "$log" -e trace=%file chroot "$root" "$@"
"""
# Where a program that loads libraries, locales, character-set modules or
# user and host databases would look. /usr/lib/libqxapi.so is the QXDPDK
# package's marker, which the program may test for.
LOADER_PLACES = re.compile(r"^/(etc|lib|lib64|usr/lib|usr/lib64|usr/share/locale|usr/share/zoneinfo)(/|$)")
QXDPDK_MARKER = "/usr/lib/libqxapi.so"


def paths_touched(log, program):
    """The paths of the file system calls that `program` made, in the strace
    log of chroot starting it."""
    lines = log.read_text().splitlines()
    start = next(i for i, line in enumerate(lines) if f'execve("{program}"' in line)
    touched = []
    for line in lines[start + 1:]:
        found = re.match(r'^\d+\s+\w+\((?:AT_FDCWD, |-?\d+, )?"([^"]*)"', line)
        if found:
            touched.append(found.group(1))
    return touched


@pytest.mark.skipif(os.geteuid() != 0, reason="chroot and mount namespaces need root")
@pytest.mark.skipif(STRACE is None, reason="strace is needed (Debian package strace)")
def test_tarball_programs_run_in_a_root_without_libraries(tar_unpacked, tmp_path):
    root = tmp_path / "root"
    norq = root / "usr/share/nostrel/norq"
    for folder in ("usr/sbin", "sys", "proc", "work", norq.relative_to(root)):
        (root / folder).mkdir(parents=True, exist_ok=True)
    for program in PROGRAMS:
        shutil.copy2(tar_unpacked / program, root / "usr/sbin" / program)
    shutil.copy(REPO / "tests/fixtures/norq/norqconfig_socket.xml", norq)
    (root / "work/zelvo_config.cfg").write_text(
        "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [1]\nuse_ptp = False\n")
    runs = [
        (["/usr/sbin/zelvo_configure", "-h"], HELP, 0),
        (["/usr/sbin/zelvo_configure", "-c", "/work/zelvo_config.cfg"], "ZELVO configured successfully\n", 0),
        # The preview of the file just applied finds nothing to change.
        (["/usr/sbin/zelvo_preview", "/work/zelvo_config.cfg"],
         "No change to /usr/share/nostrel/norq/norqconfig.xml\n", 0),
    ]
    for number, (argv, expected, status) in enumerate(runs):
        log = tmp_path / f"strace-{number}.log"
        result = subprocess.run(["unshare", "--mount", "--fork", "--", "/bin/sh", "-c", EMPTY_ROOT_RUN, "sh",
                                 str(root), str(log), *argv],
                                capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        assert (result.returncode, result.stdout.decode()) == (status, expected), (argv, result.stderr)
        loaded = [path for path in paths_touched(log, argv[0])
                  if LOADER_PLACES.match(path) and path != QXDPDK_MARKER]
        assert loaded == [], argv
    assert "<ForbiddenCore>1</ForbiddenCore>" in (norq / "norqconfig.xml").read_text()
    assert sorted(path.name for path in root.iterdir()) == ["proc", "sys", "usr", "work"]
    assert sorted(path.name for path in (root / "usr").iterdir()) == ["sbin", "share"]
