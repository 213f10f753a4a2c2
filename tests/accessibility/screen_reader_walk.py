#!/usr/bin/python3
"""What a screen reader finds in the program's windows, read over AT-SPI as
Orca reads them: in US English and every language of po/LINGUAS, the main
window, the About box, the folder browser and a message box (the
confirmation) are each shown by purgix_show_window and walked whole. Every
control, picture and header must have a name, and the texts of the About box,
the folder browser and the box are read in the order they stand, top to
bottom.

    screen_reader_walk.py SHOW_WINDOW SOURCE_DIR

Runs on a session bus of its own (dbus-run-session), where the bus of the
assistive technologies is started on demand, on an X server under a window
manager (screen_reader_walk.sh). Exits 77 when AT-SPI cannot be had here."""

import os
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi
except ImportError:
    print("skipped: python3-pyatspi is not installed (scripts/install-deps)")
    sys.exit(77)

WINDOWS = {"main": 1, "about": 2, "browser": 2, "box": 2}  # the windows each run shows
# What holds controls without being one: a screen reader names what is in it.
CONTAINERS = {pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_VIEWPORT,
              pyatspi.ROLE_LAYERED_PANE}
# A view's scroll bar is read with its view, by role and value.
PARTS = {pyatspi.ROLE_SCROLL_BAR}
# A header is read even where the view hides it.
HEADERS = {pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_TABLE_COLUMN_HEADER, pyatspi.ROLE_ROW_HEADER,
           pyatspi.ROLE_TABLE_ROW_HEADER}
WINDOW_ROLES = {pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW}
PATIENCE = 30  # seconds a window may take to show, under load


def languages(source):
    with open(os.path.join(source, "po", "LINGUAS")) as lines:
        codes = [line.strip() for line in lines if line.strip() and not line.startswith("#")]
    return ["en"] + codes


def locale_of(code):
    return "en_US.UTF-8" if code == "en" else "%s_%s.UTF-8" % (code, code.upper())


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def application_of(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def shown_windows(app):
    return [w for w in app if w is not None and w.getRole() in WINDOW_ROLES and showing(w)]


def has_items(node):
    """Whether a tree in `node` has been filled with folders."""
    if node.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE):
        return node.childCount > 1
    return any(child is not None and has_items(child) for child in node)


def ready(app, window):
    if app is None:
        return False
    windows = shown_windows(app)
    if len(windows) != WINDOWS[window] or any(w.childCount == 0 for w in windows):
        return False
    return window != "browser" or any(has_items(w) for w in windows)


def unnamed(node, where, found):
    """Adds to `found` every node under `node` a screen reader finds no name
    for; returns how many nodes needed one."""
    role = node.getRole()
    here = "%s > %s" % (where, node.getRoleName())
    if role in HEADERS:
        if not node.name.strip() or node.name.strip().isdigit():
            found.append("%s read as %r" % (here, node.name))
        return 1
    if not showing(node):
        return 0
    named = role not in CONTAINERS and role not in PARTS
    if named and not node.name.strip():
        found.append(here + " has no name")
    if role in PARTS:
        return 0
    return int(named) + sum(unnamed(child, "%s %r" % (here, node.name[:20]), found) for child in node
                            if child is not None)


def out_of_order(window):
    """The window's texts, when they are not read top to bottom."""
    texts = [c for c in window if c is not None and c.getRole() == pyatspi.ROLE_LABEL and showing(c)]
    tops = [t.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y for t in texts]
    if tops == sorted(tops):
        return None
    return " | ".join(t.name[:24] for t in texts)


def walk(show, code, window, folder):
    env = dict(os.environ, LANG=locale_of(code), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               HOME=folder)
    for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    program = subprocess.Popen([show, window, folder], env=env)
    try:
        deadline = time.monotonic() + PATIENCE
        app = None
        while not ready(app, window):
            if program.poll() is not None:
                return ["%s %s: the window ended (status %d)" % (code, window, program.returncode)]
            if time.monotonic() > deadline:
                return ["%s %s: no window reached the screen reader" % (code, window)]
            time.sleep(0.05)
            app = app or application_of(program.pid)
        found = []
        needing = 0
        windows = shown_windows(app)
        for shown in windows:
            needing += unnamed(shown, "%s %s" % (code, window), found)
        # The window the run opened reads its texts as they stand; the main
        # window, behind it, reads the pass count's label just before its
        # box, as its template orders them.
        order = out_of_order(windows[-1]) if window != "main" else None
        if order:
            found.append("%s %s %r: texts read out of order: %s" % (code, window, windows[-1].name, order))
        print("%s %s: %d nodes to name, %d faults" % (code, window, needing, len(found)))
        return found
    finally:
        program.kill()
        program.wait()


def main():
    show, source = sys.argv[1], sys.argv[2]
    try:
        pyatspi.Registry.getDesktop(0).childCount
    except Exception as error:  # no bus of the assistive technologies
        print("skipped: no AT-SPI bus (%s)" % error)
        return 77
    faults = []
    with tempfile.TemporaryDirectory(dir=os.environ.get("PURGIX_KEYS_FOLDER")) as folder:
        for code in languages(source):
            for window in WINDOWS:
                faults += walk(show, code, window, folder)
    for fault in faults:
        print(fault)
    print("%d windows walked in %d languages, %d faults" % (len(WINDOWS), len(languages(source)), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
