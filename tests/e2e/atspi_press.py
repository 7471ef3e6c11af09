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

from atspi_app import descendant

pid, keys = int(sys.argv[1]), sys.argv[2:]


def press(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = next((i for i, n in enumerate(names) if n in ("press", "click", "Press")), 0)
    action.doAction(index)


for key in keys:
    button = descendant(pid, lambda a, k=key: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == k)
    press(button)
    time.sleep(0.3)  # the button's click is animated
display = descendant(pid, lambda a: a.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY))
text = display.queryText()
print(f"display: {text.getText(0, -1)}", flush=True)
menu = descendant(pid, lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM)
if menu.name != "Close":  # the caption is Arabic; its spoken name is English
    sys.exit(f"the menu command is named {menu.name!r}, not 'Close'")
press(menu)
