#!/usr/bin/env bash
# Runs a test program on a private X server with a real window manager
# (openbox), where windows take and give back the keyboard focus as on a
# desktop. Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
#   under_window_manager.sh FOLDER_BASE FLAG_SERVER PROGRAM [ARGUMENT...]
# The program gets a throwaway folder of its own, made in FOLDER_BASE, in
# PURGIX_KEYS_FOLDER.
#
# A key typed by a script can slip (a Tab too many, a Return too soon) and
# start a job on a folder nobody meant, even /. So, run as root, this starts
# the window manager and the program as the unprivileged user purgix-kbd,
# made here when missing, who may write in its throwaway folders and in no
# folder of anybody else. The one fixture that takes root, an immutable
# file, is asked of FLAG_SERVER (purgix_immutable_flag_server), which stays
# root and does only that. Run as anybody else, all of it runs as that user.
set -euo pipefail
base=$1 flag_server=$2
shift 2
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps)"; exit 77; }
done

runtime=$(mktemp -d)
keys=$(mktemp -d "$base/purgix-keys-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$runtime" "$keys"
}
trap cleanup EXIT

as_user=()
if ((EUID == 0)); then
  # A user of its own rather than nobody: nobody is shared with daemons, whose
  # files and processes a test running as nobody could reach. Made with
  # useradd (Debian's passwd package, in every root debootstrap makes); two
  # runs may make it at once, and useradd refuses while another holds the
  # user database, so it is tried until the user is there.
  user=purgix-kbd
  for _ in $(seq 100); do
    id -u "$user" >/dev/null 2>&1 && break
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" \
      2>/dev/null || sleep 0.1
  done
  id -u "$user" >/dev/null 2>&1 || { echo "useradd could not make the user $user" >&2; exit 1; }
  uid=$(id -u "$user") gid=$(id -g "$user")
  chown "$uid:$gid" "$runtime" "$keys"
  # No supplementary groups, no capabilities, and no way back to any through
  # a setuid program.
  as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --inh-caps=-all --no-new-privs --
           env -u XAUTHORITY HOME="$runtime" USER="$user" LOGNAME="$user")
  # A build tree others cannot reach (a clone in a private folder, under
  # /root) is left where it is: the program is copied to the user's own
  # runtime folder and the throwaway folder is made in /tmp instead.
  if ! "${as_user[@]}" test -x "$1" -a -w "$keys"; then
    rm -rf "$keys"
    keys=$(mktemp -d /tmp/purgix-keys-XXXXXX)
    chown "$uid:$gid" "$keys"
    cp "$1" "$runtime/"
    set -- "$runtime/$(basename "$1")" "${@:2}"
    chown "$uid:$gid" "$1"
  fi
  "${as_user[@]}" test -x "$1" -a -w "$keys" ||
    { echo "$user cannot run $1 or write in $keys" >&2; exit 1; }

  socket=$runtime/immutable-flag
  "$flag_server" "$socket" "$uid" &
  pids+=($!)
  for _ in $(seq 200); do [[ -S $socket ]] && break; sleep 0.05; done
  [[ -S $socket ]] || { echo "the immutable flag server did not start" >&2; exit 1; }
  export PURGIX_IMMUTABLE_FLAG_SOCKET=$socket
  # A file of root's beside the tests' folders, which the server must refuse.
  export PURGIX_ROOTS_FILE=$keys/of-root
  : >"$PURGIX_ROOTS_FILE"
fi

# The server picks a free display itself and writes its number. It takes
# clients of any local user (-ac), the program's among them; it listens on
# no network.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$runtime/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do [[ -s $runtime/display ]] && break; sleep 0.05; done
[[ -s $runtime/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$runtime/display")

# The window manager says when it manages the screen. It runs as the
# program's user: a key that reaches it can start what its menus start.
"${as_user[@]}" openbox --sm-disable --startup "touch $runtime/managing" 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do [[ -e $runtime/managing ]] && break; sleep 0.05; done
[[ -e $runtime/managing ]] || { echo "openbox did not start" >&2; exit 1; }

"${as_user[@]}" env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" PURGIX_KEYS_FOLDER="$keys" "$@"
