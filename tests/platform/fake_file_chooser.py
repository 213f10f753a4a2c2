#!/usr/bin/env python3
"""A desktop's file chooser portal, as the tests need one.

usage: fake_file_chooser.py RECORD CODE [URI...]

On the session bus of DBUS_SESSION_BUS_ADDRESS it owns
org.freedesktop.portal.Desktop and serves org.freedesktop.portal.FileChooser.
Each OpenFile call is written to RECORD as JSON (the parent window, the title
and the options as they came), and answered on its request object with
response CODE (0 chosen, 1 cancelled, 2 ended otherwise) and, for 0, the
URIs. It writes "ready" on its standard output once it owns the name.
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
REQUEST = "org.freedesktop.portal.Request"


def plain(value):
    """D-Bus values as JSON takes them: structs and arrays as lists."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Struct, dbus.Array, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.String):
        return str(value)
    if isinstance(value, (dbus.Byte, dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, int)):
        return int(value)
    return value


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, code, results):
        pass


class FileChooser(dbus.service.Object):
    def __init__(self, bus, record, code, uris):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus, self.record, self.code, self.uris = bus, record, code, uris
        self.requests = []

    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender):
        with open(self.record, "w", encoding="utf-8") as out:
            json.dump({"parent": str(parent), "title": str(title), "options": plain(options)}, out)
        token = str(options.get("handle_token", "fake"))
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
        request = Request(self.bus, path)
        self.requests.append(request)
        results = {"uris": dbus.Array(self.uris, signature="s")} if self.code == 0 else {}
        # The answer follows the call's reply, as a person's choice does.
        GLib.idle_add(lambda: request.Response(dbus.UInt32(self.code), dbus.Dictionary(results, signature="sv")))
        return dbus.ObjectPath(path)


def main():
    record, code, uris = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    chooser = FileChooser(bus, record, code, uris)
    name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del chooser, name


if __name__ == "__main__":
    main()
