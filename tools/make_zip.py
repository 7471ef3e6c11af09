#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on the files' names and contents.

Every entry gets the one given date (seconds since 1970, read as UTC, so the
time zone does not leak into the DOS times), mode 0755 when the file is
executable and 0644 otherwise (whatever the umask made), no owner, and the
entries come in sorted order. No extra fields are written.
Usage: tools/make_zip.py OUTPUT EPOCH FILE...   (FILE relative to the current folder)
"""
import os
import stat
import sys
import time
import zipfile


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    output, epoch, names = sys.argv[1], sys.argv[2], sorted(sys.argv[3:])
    if not epoch.isdigit():
        print(f"make_zip.py: the date must be seconds since 1970, not '{epoch}'", file=sys.stderr)
        return 2
    # DOS times start in 1980 and have two-second steps.
    date_time = time.gmtime(max(int(epoch), 315532800))[:6]
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in names:
            mode = 0o755 if os.stat(name).st_mode & stat.S_IXUSR else 0o644
            entry = zipfile.ZipInfo(name, date_time)
            entry.create_system = 3  # Unix, so that the mode is read
            entry.external_attr = (stat.S_IFREG | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(name, "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
