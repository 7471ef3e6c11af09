#!/usr/bin/python3
"""Asks the display of process PID, over the accessibility bus, for its text
by every query a screen reader makes: GetTextAtOffset, GetTextBeforeOffset
and GetTextAfterOffset, with each boundary type, at every offset from 0 to
the length, for several display texts. Each answer must come within a
second; the line and the sentence at every offset must be the whole text.

Usage: atspi_text.py PID
Exits 0 when every answer came in time and right, 1 otherwise.
"""
import sys
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

from atspi_app import descendant  # noqa: E402

Atspi.set_timeout(1000, 15000)  # a query unanswered after a second fails
pid = int(sys.argv[1])
TEXTS = ["", " ", "1", "3.5", "1234567890" * 4]
BOUNDARIES = {
    "CHAR": pyatspi.TEXT_BOUNDARY_CHAR, "WORD_START": pyatspi.TEXT_BOUNDARY_WORD_START,
    "WORD_END": pyatspi.TEXT_BOUNDARY_WORD_END, "SENTENCE_START": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
    "SENTENCE_END": pyatspi.TEXT_BOUNDARY_SENTENCE_END, "LINE_START": pyatspi.TEXT_BOUNDARY_LINE_START,
    "LINE_END": pyatspi.TEXT_BOUNDARY_LINE_END,
}
WHOLE = {"SENTENCE_START", "SENTENCE_END", "LINE_START", "LINE_END"}

failures = []
edit = descendant(pid, lambda a: a.getRole() == pyatspi.ROLE_TEXT)
for content in TEXTS:
    try:
        edit.queryEditableText().setTextContents(content)
    except Exception as error:
        sys.exit(f"setting {content!r}: {error}")
    text = edit.queryText()
    if text.getText(0, -1) != content:
        failures.append(f"set {content!r}: reads {text.getText(0, -1)!r}")
        continue
    for offset in range(len(content) + 1):
        for name, boundary in BOUNDARIES.items():
            for query in ("getTextAtOffset", "getTextBeforeOffset", "getTextAfterOffset"):
                started = time.monotonic()
                try:
                    got, start, end = getattr(text, query)(offset, boundary)
                except Exception as error:  # no answer within the second: the program hangs
                    failures.append(f"{query}({offset}, {name}) on {content!r}: {error}")
                    print("\n".join(failures))
                    sys.exit(1)
                took = time.monotonic() - started
                if took > 1:
                    failures.append(f"{query}({offset}, {name}) on {content!r} took {took:.1f} s")
                if got and not (0 <= start <= end <= len(content) and got == content[start:end]):
                    failures.append(f"{query}({offset}, {name}) on {content!r}: {got!r} at {start}..{end}")
                if query == "getTextAtOffset" and name in WHOLE and got != content:
                    failures.append(f"{query}({offset}, {name}) on {content!r}: {got!r}, not the whole text")
print("\n".join(failures) if failures else f"every text query answered ({len(TEXTS)} texts)")
sys.exit(1 if failures else 0)
