#!/usr/bin/env bash
# After `bash scripts/run`, which builds the program alone, `cmake --install
# build --prefix /usr/local --strip` puts every file in place (staged under a
# temporary folder), with the polkit actions naming /usr/local's helper, the
# one the program calls, or left out with a word where the system's polkitd
# reads no actions from /usr/local (install_test.sh does the same after a
# whole build): prefix_install_test.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# scripts/run in a build folder of its own; with no display, the program it
# starts says so and ends.
if out=$(PURGIX_BUILD_DIR=$tmp/build LC_ALL=C.UTF-8 headless bash "$source/scripts/run" 2>&1); then
  fail "scripts/run started the program without a display"
fi
grep -q "^Purgix needs a graphical desktop" <<<"$out" || fail "scripts/run did not build and start purgix: $(tail -5 <<<"$out")"
out=$(DESTDIR=$tmp/root cmake --install "$tmp/build" --prefix /usr/local --strip 2>&1) ||
  fail "cmake --install after scripts/run: $out"
actions=$(check_actions "$tmp/root" /usr/local "$out") || exit 1
check_tree "$tmp/root/usr/local" "$actions"
echo "prefix install after scripts/run ok"
