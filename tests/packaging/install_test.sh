#!/usr/bin/env bash
# `cmake --install --strip` into the prefix of the build, staged under a
# temporary folder, puts every file in place, the polkit actions naming the
# helper of that prefix; the installed program is hardened, answers --help, --version and a wrong
# option without a display and in the interface language, takes Qt's own
# options, and its window carries the class the desktop entry names:
# install_test.sh BUILD_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
build=$1 version=$2
tmp=$(mktemp -d)
xvfb=
trap '[[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
out=$(DESTDIR=$tmp/root cmake --install "$build" --prefix "$prefix" --strip) || fail "cmake --install: $out"
actions=$(check_actions "$tmp/root" "$prefix" "$out") || exit 1
check_tree "$tmp/root$prefix" "$actions"
# The metainfo, and with it the desktop entry and the icons found together as
# a software centre would, pass AppStream's strict validation.
out=$(appstream_strict validate "$tmp/root$prefix/share/metainfo/org.purgix.Purgix.metainfo.xml") ||
  fail "appstreamcli validate --strict: $out"
out=$(appstream_strict validate-tree "$tmp/root$prefix") || fail "appstreamcli validate-tree --strict: $out"

purgix=$tmp/root$prefix/bin/purgix
hardened "$purgix" || fail "hardening-check on the program cmake builds"
check_version "$purgix" "$version"

english() { LC_ALL=C.UTF-8 headless "$@"; }
help=$(english "$purgix" --help) || fail "--help failed without a display"
grep -q '^Usage: purgix \[options\] \[PATH\.\.\.\]$' <<<"$help" || fail "--help has no usage line: $help"
grep -q '^  PATH  *files to shred, or one folder$' <<<"$help" || fail "--help does not explain PATH: $help"
if err=$(english "$purgix" --no-such-option 2>&1); then fail "a wrong option was accepted"; fi
grep -q "no-such-option" <<<"$err" || fail "a wrong option is not named: $err"

# Qt's own options, with or without a value, wherever they stand.
out=$(english "$purgix" -platform xcb -style Fusion -reverse --version 2>&1) || fail "Qt's options refused: $out"
[[ $(head -1 <<<"$out") == "purgix $version" ]] || fail "--version after Qt's options printed: $out"
# Without any display, the one line, in the interface language.
if out=$(LC_ALL= LANG=fr_FR.UTF-8 LANGUAGE=it:fr headless "$purgix" -reverse 2>&1); then fail "ran without a display"; fi
[[ $out == "Purgix a besoin d'un bureau graphique"* && $out != *$'\n'* ]] || fail "no display, in French: $out"
out=$(LC_ALL= LANG=fr_FR.UTF-8 headless "$purgix" --help) || fail "--help in French"
[[ $(head -1 <<<"$out") == "Utilisation : purgix [options] [CHEMIN...]" ]] || fail "--help is not French: $out"
out=$(LC_ALL= LANG=de_DE.UTF-8 headless "$purgix" --help) || fail "--help in German"
[[ $(head -1 <<<"$out") == "Aufruf: purgix [Optionen] [PFAD...]" ]] || fail "--help is not German: $out"

# The window's class under a real X server is the desktop entry's
# StartupWMClass, so an X11 desktop groups the window under its entry.
wmclass=$(sed -n 's/^StartupWMClass=//p' "$tmp/root$prefix/share/applications/org.purgix.Purgix.desktop")
[[ -n $wmclass ]] || fail "the desktop entry has no StartupWMClass"
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -u "$fd" display || fail "Xvfb did not start"
mkdir -m 700 "$tmp/runtime"
# Started with no locale at all, as from a bare session: Qt (6.8) would warn
# that it switches to a UTF-8 character type.
env -u LANG -u LANGUAGE -u LC_CTYPE -u LC_MESSAGES LC_ALL= DISPLAY=:$display XDG_RUNTIME_DIR=$tmp/runtime \
  XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM= "$purgix" -platform xcb >"$tmp/purgix.log" 2>&1 &
program=$!
classes=
for _ in $(seq 200); do
  classes=$(DISPLAY=:$display xwininfo -root -tree 2>/dev/null | sed -n 's/.*"Purgix by the Purgix developers": (\(.*\)).*/\1/p')
  [[ -n $classes ]] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.05
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[[ -n $classes ]] || fail "the main window did not show under Xvfb: $(cat "$tmp/purgix.log")"
[[ $classes == *"\"$wmclass\""* ]] || fail "WM_CLASS is ($classes), the desktop entry says $wmclass"
! grep -qi "locale" "$tmp/purgix.log" || fail "started without a locale, it said: $(cat "$tmp/purgix.log")"
echo "install ok"
