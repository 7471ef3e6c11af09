#!/usr/bin/python3
"""Listens on the accessibility bus, as a screen reader does, for the texts
that the focused object announces, and exits 0 once events have carried each
WANTED text as their whole string data, in the order given; 1 after TIMEOUT
seconds without them.

Usage: atspi_listen.py TIMEOUT WANTED...
Prints READY once listening, and one line per event seen.
"""
import sys

import pyatspi
from gi.repository import GLib

timeout, wanted = int(sys.argv[1]), sys.argv[2:]
found = False


def on_event(event):
    global found
    try:
        name = event.source.name
        focused = event.source.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:  # the object may be gone
        name, focused = "?", False
    data = event.any_data
    print(f"{event.type} on {name!r} focused={focused} data={data!r}", flush=True)
    if focused and wanted and data == wanted[0]:
        wanted.pop(0)
    if not wanted:
        found = True
        pyatspi.Registry.stop()


def give_up():
    pyatspi.Registry.stop()
    return False


pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-description")
GLib.timeout_add_seconds(timeout, give_up)
print("READY", flush=True)
pyatspi.Registry.start()
sys.exit(0 if found else 1)
