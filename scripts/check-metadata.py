#!/usr/bin/env python3
"""Checks the desktop entry and the AppStream metainfo against the files a
package installs: what Exec and Icon name must be installed, the metainfo's
<id> and <launchable> must name the desktop entry, and both files must be
installed under their ids.

Usage: check-metadata.py FILE_LIST DESKTOP_ENTRY METAINFO
FILE_LIST holds the package's paths, one a line ("./usr/bin/x" or "/usr/bin/x").
Prints each problem and exits 1 when there is one.
"""
import os
import shlex
import sys
import xml.etree.ElementTree as ET

ICON_EXTENSIONS = (".png", ".svg", ".xpm")


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line:
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


def problems(files, desktop_path, metainfo_path):
    found = []
    desktop_name = os.path.basename(desktop_path)
    app_id = desktop_name[:-len(".desktop")] if desktop_name.endswith(".desktop") else desktop_name
    if f"/usr/share/applications/{desktop_name}" not in files:
        found.append(f"the desktop entry {desktop_name} is not installed in /usr/share/applications")

    entry = desktop_entry(desktop_path)
    words = shlex.split(entry.get("Exec", ""))
    program = words[0] if words else ""
    candidates = [program] if program.startswith("/") else [f"/usr/bin/{program}", f"/bin/{program}"]
    if not program or not any(c in files for c in candidates):
        found.append(f"Exec names '{program}', which the package does not install")

    icon = entry.get("Icon", "")
    if icon.startswith("/"):
        icon_ok = icon in files
    else:
        icon_ok = bool(icon) and any(
            (f.startswith("/usr/share/icons/") and os.path.basename(f) in [icon + e for e in ICON_EXTENSIONS]) or
            f in [f"/usr/share/pixmaps/{icon}{e}" for e in ICON_EXTENSIONS]
            for f in files)
    if not icon_ok:
        found.append(f"Icon names '{icon}', which the package does not install")

    root = ET.parse(metainfo_path).getroot()
    component_id = (root.findtext("id") or "").strip()
    if component_id != app_id:
        found.append(f"the metainfo's <id> is '{component_id}', not the desktop entry's id '{app_id}'")
    launchables = [(l.text or "").strip() for l in root.findall("launchable") if l.get("type") == "desktop-id"]
    if launchables != [desktop_name]:
        found.append(f"the metainfo's desktop-id launchable is {launchables}, not ['{desktop_name}']")
    metainfo_name = os.path.basename(metainfo_path)
    if metainfo_name != f"{component_id}.metainfo.xml" or f"/usr/share/metainfo/{metainfo_name}" not in files:
        found.append(f"the metainfo is not installed as /usr/share/metainfo/{component_id}.metainfo.xml")
    return found


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        files = {"/" + line.strip().lstrip("./").rstrip("/") for line in f if line.strip()}
    found = problems(files, argv[2], argv[3])
    for problem in found:
        print(f"metadata: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
