#!/usr/bin/env bash
# Walks the program's windows as a screen reader does (screen_reader_walk.py),
# on a session bus of its own, where the AT-SPI bus starts on demand, on a
# private X server under openbox (tests/keyboard/under_window_manager.sh, as
# an unprivileged user when run as root). Exits 77 (skipped), saying why,
# where the session bus, the AT-SPI bus or pyatspi cannot be had.
#   screen_reader_walk.sh FOLDER_BASE FLAG_SERVER SHOW_WINDOW SOURCE_DIR
set -euo pipefail
base=$1 flag_server=$2 show=$3 source=$4
dbus=$(command -v dbus-run-session) || { echo "skipped: dbus-run-session is not installed (scripts/install-deps)"; exit 77; }
[[ -x /usr/libexec/at-spi-bus-launcher ]] ||
  { echo "skipped: at-spi2-core is not installed (scripts/install-deps)"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  { echo "skipped: python3-pyatspi is not installed (scripts/install-deps)"; exit 77; }
exec bash "$source/tests/keyboard/under_window_manager.sh" "$base" "$flag_server" \
  "$dbus" -- /usr/bin/python3 "$source/tests/accessibility/screen_reader_walk.py" "$show" "$source"
