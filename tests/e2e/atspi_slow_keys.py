#!/usr/bin/python3
"""A screen reader's key listener that answers each key DELAY seconds late,
as a busy screen reader does: the accessibility registry then holds every
key of every program until this listener has answered. Prints READY once
listening, and runs until it is ended.

Usage: atspi_slow_keys.py DELAY
"""
import sys
import time

import pyatspi

delay = float(sys.argv[1])


def on_key(_event):
    time.sleep(delay)
    return False  # seen, not consumed: the program gets the key


pyatspi.Registry.registerKeystrokeListener(
    on_key, kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
    mask=pyatspi.allModifiers(), synchronous=True, preemptive=True)
# Programs forward their keys to the registry once a client listens to events.
pyatspi.Registry.registerEventListener(lambda _event: None, "focus:", "object:state-changed:focused")
print("READY", flush=True)
pyatspi.Registry.start()
