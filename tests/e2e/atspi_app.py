"""The accessibility-bus lookups that the end-to-end scripts share."""
import sys
import time

import pyatspi


def descendant(pid, predicate, timeout=30):
    """The first accessible object of the application with process id PID
    that satisfies PREDICATE, waiting up to TIMEOUT seconds for it to show;
    exits the script when it does not."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    found = pyatspi.findDescendant(app, predicate)
                    if found is not None:
                        return found
            except Exception:  # an application that went away
                pass
        time.sleep(0.1)
    sys.exit(f"nothing sought in process {pid} on the accessibility bus")
