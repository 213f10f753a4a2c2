#!/usr/bin/env bash
# Runs a test program on a private X server with a real window manager
# (openbox), where windows take and give back the keyboard focus as on a
# desktop. Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
#   under_window_manager.sh PROGRAM [ARGUMENT...]
set -euo pipefail
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps)"; exit 77; }
done

runtime=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$runtime"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do [[ -s $runtime/display ]] && break; sleep 0.05; done
[[ -s $runtime/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$runtime/display")

# The window manager says when it manages the screen.
openbox --sm-disable --startup "touch $runtime/managing" 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do [[ -e $runtime/managing ]] && break; sleep 0.05; done
[[ -e $runtime/managing ]] || { echo "openbox did not start" >&2; exit 1; }

env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" "$@"
