#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo and the man page pass their
# validators and name the project's version: metadata_test.sh PACKAGING_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
dir=$1 version=$2

out=$(desktop-file-validate "$dir/org.purgix.Purgix.desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -E 'error|warning' <<<"$out" && fail "desktop-file-validate complains"
out=$(appstreamcli validate --pedantic --strict --no-net "$dir/org.purgix.Purgix.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate --strict: $out"
# Pedantic notes are all fixed but one: the id keeps its capital, which the
# desktop entry, the icons and the Wayland app id share.
grep -E '^[A-Z]:' <<<"$out" | grep -v '^P: org.purgix.Purgix:[0-9]*: cid-contains-uppercase-letter' &&
  fail "appstreamcli validate --pedantic complains"
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$dir/purgix.1" 2>&1 >/dev/null)
[[ -z $out ]] || fail "man page warnings: $out"
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$dir/purgix-helper.8" 2>&1 >/dev/null)
[[ -z $out ]] || fail "the helper's man page warns: $out"
# The polkit actions are well-formed, each naming the installed helper and
# the one operation it stands for, with the administrator asked once a while.
xmllint --noout --nonet "$dir/org.purgix.Purgix.policy" || fail "the polkit policy is not well-formed"
for operation in erase-journal; do
  xmllint --nonet --xpath "//action[@id='org.purgix.Purgix.$operation']" "$dir/org.purgix.Purgix.policy" |
    grep -q ">$operation</annotate>" || fail "no polkit action for $operation"
done
[[ $(grep -c '/usr/libexec/purgix/purgix-helper' "$dir/org.purgix.Purgix.policy") == \
   $(grep -c '<action ' "$dir/org.purgix.Purgix.policy") ]] || fail "an action does not name the helper"
grep -E '<allow_(any|inactive|active)>' "$dir/org.purgix.Purgix.policy" | grep -qv auth_admin_keep &&
  fail "an action does not ask for the administrator"

# A new version needs its release entry and its man page date.
grep -q "<release version=\"$version\" date=" "$dir/org.purgix.Purgix.metainfo.xml" ||
  fail "the metainfo has no release $version"
grep -q "^\.TH PURGIX 1 [0-9-]* \"Purgix $version\"" "$dir/purgix.1" || fail "the man page is not for $version"
echo "metadata ok"
