#!/usr/bin/env python3
"""Prints this machine's apt sources for Debian 12 in one-line form, for
mmdebstrap to build a chroot from ("mmdebstrap ... bookworm DIR - <list").

Reads both forms apt reads: /etc/apt/sources.list and sources.list.d/*.list
(one entry a line), and sources.list.d/*.sources (deb822 stanzas). Keeps the
binary entries of the bookworm suites (bookworm, bookworm-updates,
bookworm-security, ...) with their options; skips source entries, disabled
stanzas, other distributions and what cannot serve a chroot, such as the
installer's "deb cdrom:" lines. Exits 1, naming the files it read, when none
is left.
Usage: scripts/bookworm-sources.py [APT_DIR]   (APT_DIR: /etc/apt unless given)
"""
import glob
import os
import re
import sys

SUITE = re.compile(r"bookworm(-[a-z]+)?$")


def usable(uri, suite):
    return SUITE.match(suite) and not uri.startswith(("cdrom:", "file:"))


def one_line_entries(text):
    """(options, uri, suite, components) of each usable line of a .list file."""
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line.startswith("deb "):
            continue
        options = ""
        rest = line[4:].strip()
        if rest.startswith("["):
            options, _, rest = rest[1:].partition("]")
            options = options.strip()
        fields = rest.split()
        if len(fields) >= 3 and usable(fields[0], fields[1]):
            yield options, fields[0], fields[1], tuple(fields[2:])


def stanzas(text):
    """The deb822 stanzas of a .sources file as dicts; continuation lines joined."""
    stanza, key = {}, None
    for line in text.splitlines() + [""]:
        if line.startswith("#"):
            continue
        if not line.strip():
            if stanza:
                yield stanza
            stanza, key = {}, None
        elif line[0] in " \t" and key:
            stanza[key] += "\n" + line.strip()
        elif ":" in line:
            key, _, value = line.partition(":")
            key = key.strip().lower()
            stanza[key] = value.strip()


def deb822_entries(text):
    for stanza in stanzas(text):
        if "deb" not in stanza.get("types", "").split():
            continue
        if stanza.get("enabled", "yes").lower() == "no":
            continue
        options = []
        signed_by = stanza.get("signed-by", "")
        if signed_by and "\n" not in signed_by:  # a key written inline has no one-line form
            options.append("signed-by=" + signed_by)
        for field, option in (("architectures", "arch"), ("trusted", "trusted")):
            if field in stanza:
                options.append(f"{option}={','.join(stanza[field].split())}")
        for uri in stanza.get("uris", "").split():
            for suite in stanza.get("suites", "").split():
                if usable(uri, suite):
                    yield " ".join(options), uri, suite, tuple(stanza.get("components", "").split())


def main():
    apt = sys.argv[1] if len(sys.argv) > 1 else "/etc/apt"
    one_line = [os.path.join(apt, "sources.list")] + sorted(glob.glob(os.path.join(apt, "sources.list.d", "*.list")))
    deb822 = sorted(glob.glob(os.path.join(apt, "sources.list.d", "*.sources")))
    entries = []
    for path in one_line + deb822:
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except FileNotFoundError:
            continue
        entries += (deb822_entries if path.endswith(".sources") else one_line_entries)(text)
    if not entries:
        looked = ", ".join([one_line[0], os.path.join(apt, "sources.list.d", "*.list"),
                            os.path.join(apt, "sources.list.d", "*.sources")])
        print(f"no apt source for Debian 12 (bookworm) in {looked}", file=sys.stderr)
        return 1
    for options, uri, suite, components in dict.fromkeys(entries):
        print(" ".join(["deb"] + ([f"[{options}]"] if options else []) + [uri, suite] + list(components)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
