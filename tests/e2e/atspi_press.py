#!/usr/bin/python3
"""Drives the program of process PID over the accessibility bus, as a screen
reader or a switch user does: presses the keys named KEYS through their
default action, prints the display's text, then presses the menu command,
which must be named "Close".

Usage: atspi_press.py PID KEY... 
Prints "display: TEXT" after the keys; exits 1 when the program, a key, the
display or the menu command cannot be found.
"""
import sys
import time

import pyatspi

pid, keys = int(sys.argv[1]), sys.argv[2:]


def application():
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that went away
                pass
        time.sleep(0.1)
    sys.exit(f"no application with process id {pid} on the accessibility bus")


def find(root, predicate):
    found = pyatspi.findDescendant(root, predicate)
    if found is None:
        sys.exit("not found on the accessibility bus")
    return found


def press(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = next((i for i, n in enumerate(names) if n in ("press", "click", "Press")), 0)
    action.doAction(index)


app = application()
for key in keys:
    button = find(app, lambda a, k=key: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == k)
    press(button)
    time.sleep(0.3)  # the button's click is animated
display = find(app, lambda a: a.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and a.getRole() != pyatspi.ROLE_PUSH_BUTTON)
text = display.queryText()
print(f"display: {text.getText(0, -1)}", flush=True)
menu = find(app, lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM)
if menu.name != "Close":  # the caption is Arabic; its spoken name is English
    sys.exit(f"the menu command is named {menu.name!r}, not 'Close'")
press(menu)
