#!/usr/bin/python3
"""Listens on the accessibility bus, as a screen reader does, for the texts
that the focused object announces, and exits 0 once events have carried each
WANTED text as their whole string data, in the order given and each object
that announced reads its own description again, as this caching client sees
it; 1 after TIMEOUT seconds without them, or when an announced text stays
in place of a description.

Usage: atspi_listen.py TIMEOUT WANTED...
Prints READY once listening, and one line per event seen.
"""
import sys

import pyatspi
from gi.repository import GLib

timeout, wanted = int(sys.argv[1]), sys.argv[2:]
found = False
announcers = []
problem = None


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
        announcers.append(event.source)
        if not wanted:
            found = True
            GLib.timeout_add(1000, check_descriptions)  # after the events that follow


def check_descriptions():
    """libatspi keeps a description carried by an event as the object's own
    while its main loop runs; a read after the cache is cleared asks the
    program."""
    global problem
    for source in announcers:
        cached = source.description
        source.clear_cache()
        if cached != source.description:
            problem = f"{source.name!r} is described as {cached!r} after its announcement, not {source.description!r}"
    pyatspi.Registry.stop()
    return False


def give_up():
    pyatspi.Registry.stop()
    return False


pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-description")
GLib.timeout_add_seconds(timeout, give_up)
print("READY", flush=True)
pyatspi.Registry.start()
if problem or not found:
    sys.exit(problem or 1)
print("descriptions as the program has them", flush=True)
