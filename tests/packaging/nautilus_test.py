"""The Nautilus extension, loaded as python3-nautilus loads it, with the one
module this machine lacks (Nautilus) stood in for by what the extension
uses of it; GObject and Gio are the real ones. "Shred with Purgix" shows for
local files only, in the interface language, and runs purgix over exactly
the selection: nautilus_test.py EXTENSION LOCALE_DIR (the compiled
catalogues, put beside the extension as the package installs them)"""
import importlib.util
import os
import shutil
import sys
import tempfile
import types
from pathlib import Path

from gi.repository import Gio


class MenuItem:
    def __init__(self, **properties):
        self.properties = properties
        self.handlers = []

    def connect(self, signal, handler, *data):
        self.handlers.append((signal, handler, data))

    def activate(self):
        return [handler(self, *data) for signal, handler, data in self.handlers if signal == "activate"]


sys.modules["gi.repository.Nautilus"] = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}),
                                                               MenuItem=MenuItem)
# The extension where the package puts it, under share/, with share/locale.
prefix = Path(tempfile.mkdtemp())
(prefix / "share/nautilus-python/extensions").mkdir(parents=True)
shutil.copy(sys.argv[1], prefix / "share/nautilus-python/extensions/purgix-shred.py")
(prefix / "share/locale").symlink_to(Path(sys.argv[2]).resolve())
spec = importlib.util.spec_from_file_location("purgix_shred", prefix / "share/nautilus-python/extensions/purgix-shred.py")
extension = importlib.util.module_from_spec(spec)
spec.loader.exec_module(extension)


class File:
    """What Nautilus hands over for one selected item."""

    def __init__(self, uri):
        self.location = Gio.File.new_for_uri(uri)

    def get_uri_scheme(self):
        return self.location.get_uri_scheme()

    def get_location(self):
        return self.location


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def environment(**values):
    for name in ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"):
        os.environ.pop(name, None)
    os.environ.update(values)


tmp = Path(tempfile.mkdtemp())
# A purgix that writes down the arguments it was given, one per line.
(tmp / "bin").mkdir()
(tmp / "bin/purgix").write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" > "{tmp}/given"\n')
(tmp / "bin/purgix").chmod(0o755)
os.environ["PATH"] = f"{tmp / 'bin'}:{os.environ['PATH']}"

menu = extension.PurgixShredMenu()
paths = [str(tmp / "a file.txt"), str(tmp / "-dash"), str(tmp / "café"), str(tmp / "folder")]
selection = [File(Path(p).as_uri()) for p in paths]

environment(LANG="C.UTF-8")
items = menu.get_file_items(selection)
check(len(items) == 1, f"one item for local files, got {items}")
check(items[0].properties.get("label") == "Shred with Purgix", f"English label: {items[0].properties}")
check(items[0].properties.get("icon") == "org.purgix.Purgix", f"icon: {items[0].properties}")
for process in items[0].activate():
    process.wait()
check((tmp / "given").read_text().splitlines() == ["--", *paths], f"purgix got {(tmp / 'given').read_text()!r}")

# The window first, as Nautilus before 43 calls it.
check(len(menu.get_file_items(None, selection[:1])) == 1, "the older call gives no item")

# A selection with anything not on a local disk gets no item.
for uri in ("sftp://host/home/x", "trash:///x", "smb://server/share/x"):
    check(menu.get_file_items(selection[:1] + [File(uri)]) == [], f"an item over {uri}")
check(menu.get_file_items([]) == [], "an item for an empty selection")

languages = [
    ({"LANG": "fr_FR.UTF-8"}, "Détruire avec Purgix"),
    ({"LANGUAGE": "it:fr", "LANG": "en_US.UTF-8"}, "Détruire avec Purgix"),
    ({"LANGUAGE": "it:en_GB:fr", "LANG": "fr_FR.UTF-8"}, "Shred with Purgix"),
    ({"LC_ALL": "C", "LANGUAGE": "fr", "LANG": "fr_FR.UTF-8"}, "Shred with Purgix"),
    ({"LC_MESSAGES": "fr_CA.UTF-8", "LANG": "en_US.UTF-8"}, "Détruire avec Purgix"),
    ({"LANG": "de_DE.UTF-8"}, "Mit Purgix vernichten"),
    ({"LANGUAGE": "it:de:fr", "LANG": "en_US.UTF-8"}, "Mit Purgix vernichten"),
    ({"LANG": "it_IT.UTF-8"}, "Shred with Purgix"),
]
for env, label in languages:
    environment(**env)
    shown = menu.get_file_items(selection[:1])[0].properties.get("label")
    check(shown == label, f"{env}: {shown!r}, not {label!r}")

shutil.rmtree(tmp)
shutil.rmtree(prefix)
for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
