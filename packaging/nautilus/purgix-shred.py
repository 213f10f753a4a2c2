"""Nautilus: "Shred with Purgix" in the right-click menu of local files and
folders. The selection goes to purgix, which asks for the confirmation
itself; nothing is touched here. Loaded by python3-nautilus."""
import gettext
import os
from pathlib import Path

from gi.repository import GObject, Gio, Nautilus

# The label and the tip in US English; their translations are purgix's own,
# installed beside this extension (<prefix>/share/locale).
SOURCE = ("Shred with Purgix", "Overwrite the selection many times, then delete it")
LOCALE_DIR = Path(__file__).resolve().parents[2] / "locale"


def spoken():
    """The languages purgix speaks: US English, and those it has a catalogue for."""
    return {"en"} | {mo.parents[1].name for mo in LOCALE_DIR.glob("*/LC_MESSAGES/purgix.mo")}


def labels(code):
    """The label and the tip in the language `code`."""
    if code == "en":
        return SOURCE
    translation = gettext.translation("purgix", LOCALE_DIR, languages=[code], fallback=True)
    return tuple(translation.gettext(text) for text in SOURCE)


def language(env=os.environ):
    """The language Purgix shows, by the rule purgix itself follows (the one
    of gettext): the locale of messages, LANGUAGE first unless it is C."""
    locale = next((env[name] for name in ("LC_ALL", "LC_MESSAGES", "LANG") if env.get(name)), "")
    names = [locale]
    if locale and locale not in ("C", "POSIX") and not locale.startswith("C."):
        names = env.get("LANGUAGE", "").split(":") + names
    known = spoken()
    for name in names:
        code = name.split("_")[0].split(".")[0].split("@")[0]
        if code in known:
            return code
    return "en"


def local_paths(files):
    """The paths of `files`, or None when one of them is not on a local disk."""
    paths = []
    for f in files:
        path = f.get_location().get_path() if f.get_uri_scheme() == "file" else None
        if not path:
            return None
        paths.append(path)
    return paths


class PurgixShredMenu(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *args):
        # Nautilus 43 and later pass the files alone, older ones the window first.
        paths = local_paths(args[-1])
        if not paths:
            return []
        label, tip = labels(language())
        item = Nautilus.MenuItem(name="PurgixShred::shred", label=label, tip=tip, icon="org.purgix.Purgix")
        item.connect("activate", self.shred, paths)
        return [item]

    def shred(self, _item, paths):
        # "--": every name is a path, even one that starts with a dash. The
        # main loop of Nautilus reaps the process when it ends.
        return Gio.Subprocess.new(["purgix", "--", *paths], Gio.SubprocessFlags.NONE)
