#!/usr/bin/env python3
"""scripts/bookworm-sources.py on apt directories written here: the
installer's sources.list (with its "deb cdrom:" line), deb822 .sources files
(disabled stanzas, several suites and addresses, an inline key), .list files
with options, other distributions and source entries; and no bookworm
entry at all, which fails naming the files it read.
Usage: bookworm_sources_test.py SCRIPT"""
import pathlib
import subprocess
import sys
import tempfile

INSTALLER = """\
# deb cdrom:[Debian GNU/Linux 12.8.0 _Bookworm_ - Official amd64 DVD Binary-1 with firmware 20241109-11:05]/ bookworm contrib main non-free-firmware

deb cdrom:[Debian GNU/Linux 12.8.0 _Bookworm_ - Official amd64 DVD Binary-1 with firmware 20241109-11:05]/ bookworm contrib main non-free-firmware

deb http://deb.debian.org/debian/ bookworm main non-free-firmware
deb-src http://deb.debian.org/debian/ bookworm main non-free-firmware

deb http://security.debian.org/debian-security bookworm-security main non-free-firmware
deb http://deb.debian.org/debian/ bookworm-updates main non-free-firmware
"""
DEB822 = """\
Types: deb deb-src
# a comment inside the stanza
URIs: http://deb.debian.org/debian http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Enabled: no

Types: deb
URIs: http://inline.example/debian
Suites: bookworm
Components: main
Architectures: amd64 arm64
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBF...
 -----END PGP PUBLIC KEY BLOCK-----
"""
CASES = [
    ("the installer's sources.list", {"sources.list": INSTALLER}, 0, [
        "deb http://deb.debian.org/debian/ bookworm main non-free-firmware",
        "deb http://security.debian.org/debian-security bookworm-security main non-free-firmware",
        "deb http://deb.debian.org/debian/ bookworm-updates main non-free-firmware",
    ]),
    ("deb822 stanzas", {"sources.list.d/debian.sources": DEB822}, 0, [
        "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main contrib",
        "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main contrib",
        "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian bookworm main contrib",
        "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian bookworm-updates main contrib",
        "deb [arch=amd64,arm64] http://inline.example/debian bookworm main",
    ]),
    ("a .list with options, beside other distributions", {
        "sources.list": "deb http://archive.ubuntu.com/ubuntu jammy main\n",
        "sources.list.d/extra.list": "deb [arch=amd64 signed-by=/k.gpg] http://deb.debian.org/debian bookworm main # note\n"
                                     "deb https://packages.example/apt cloud-sdk-bookworm main\n",
        "sources.list.d/off.list.disabled": "deb http://deb.debian.org/debian bookworm main\n",
    }, 0, ["deb [arch=amd64 signed-by=/k.gpg] http://deb.debian.org/debian bookworm main"]),
    ("only a cdrom and another distribution", {
        "sources.list": "deb cdrom:[Debian]/ bookworm main\n",
        "sources.list.d/trixie.sources": "Types: deb\nURIs: http://deb.debian.org/debian\nSuites: trixie\nComponents: main\n",
    }, 1, []),
]


def main():
    script = sys.argv[1]
    failed = 0
    for name, files, status, lines in CASES:
        with tempfile.TemporaryDirectory() as apt:
            (pathlib.Path(apt) / "sources.list.d").mkdir()
            for path, text in files.items():
                (pathlib.Path(apt) / path).write_text(text)
            run = subprocess.run([sys.executable, script, apt], capture_output=True, text=True)
            got = run.stdout.splitlines()
            if run.returncode != status or got != lines:
                print(f"FAIL: {name}: exit code {run.returncode}, printed {got}, {run.stderr.strip()}")
                failed += 1
            elif status and not all(f in run.stderr for f in ("sources.list,", "*.list", "*.sources")):
                print(f"FAIL: {name}: the message names no files: {run.stderr.strip()}")
                failed += 1
    print(f"bookworm-sources: {len(CASES) - failed} of {len(CASES)} cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
