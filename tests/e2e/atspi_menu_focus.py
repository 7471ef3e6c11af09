#!/usr/bin/python3
"""Exits 0 when the menu command of the program of process PID has the
focus (the menu bar is open on it, as a tap of Alt leaves it), 1 otherwise.

Usage: atspi_menu_focus.py PID
"""
import sys

import pyatspi

from atspi_app import descendant

command = descendant(int(sys.argv[1]), lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM)
sys.exit(0 if command.getState().contains(pyatspi.STATE_FOCUSED) else 1)
