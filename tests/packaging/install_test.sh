#!/usr/bin/env bash
# `cmake --install --strip` into a temporary prefix puts every file in place,
# and the installed program answers --help, --version and a wrong option
# without a display: install_test.sh BUILD_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
build=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/usr" --strip >/dev/null
check_tree "$tmp/usr"
# Desktop entry, icons and metainfo found together, as a software centre would.
appstreamcli validate-tree --strict --no-net "$tmp" >&2 || fail "appstreamcli validate-tree"

purgix=$tmp/usr/bin/purgix
check_version "$purgix" "$version"
help=$(headless "$purgix" --help) || fail "--help failed without a display"
grep -q '^Usage: purgix \[options\] \[PATH\.\.\.\]$' <<<"$help" || fail "--help has no usage line: $help"
grep -q 'files to shred, or one folder' <<<"$help" || fail "--help does not explain PATH: $help"
if err=$(headless "$purgix" --no-such-option 2>&1); then fail "a wrong option was accepted"; fi
grep -q "no-such-option" <<<"$err" || fail "a wrong option is not named: $err"
echo "install ok"
