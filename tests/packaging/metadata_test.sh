#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo (both made from their templates
# with the translations of po/) and the man page pass their validators, carry
# every language and name the project's version:
# metadata_test.sh PACKAGING_DIR BUILT_PACKAGING_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
dir=$1 built=$2 version=$3

out=$(desktop-file-validate "$built/org.purgix.Purgix.desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -E 'error|warning' <<<"$out" && fail "desktop-file-validate complains"
out=$(appstream_strict validate "$built/org.purgix.Purgix.metainfo.xml") || fail "appstreamcli validate --strict: $out"
# Pedantic notes are all fixed but one: the id keeps its capital, which the
# desktop entry, the icons and the Wayland app id share (and, on AppStream
# 1.0, the two about <developer_name>: see appstream_strict).
grep -E '^[A-Z]:' <<<"$out" | grep -v '^P: org.purgix.Purgix:[0-9]*: cid-contains-uppercase-letter' |
  grep -Ev '^I: org\.purgix\.Purgix:[0-9~]*: (developer-name-tag-deprecated|developer-info-missing)( |$)' &&
  fail "appstreamcli validate --pedantic complains"
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$dir/purgix.1" 2>&1 >/dev/null)
[[ -z $out ]] || fail "man page warnings: $out"
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$dir/purgix-helper.8" 2>&1 >/dev/null)
[[ -z $out ]] || fail "the helper's man page warns: $out"
# The polkit actions are well-formed, each naming the installed helper and
# the one operation it stands for, with the administrator asked once a while.
xmllint --noout --nonet "$dir/org.purgix.Purgix.policy" || fail "the polkit policy is not well-formed"
for operation in erase-journal trim; do
  xmllint --nonet --xpath "//action[@id='org.purgix.Purgix.$operation']" "$dir/org.purgix.Purgix.policy" |
    grep -q ">$operation</annotate>" || fail "no polkit action for $operation"
done
[[ $(grep -c '/usr/libexec/purgix/purgix-helper' "$dir/org.purgix.Purgix.policy") == \
   $(grep -c '<action ' "$dir/org.purgix.Purgix.policy") ]] || fail "an action does not name the helper"
grep -E '<allow_(any|inactive|active)>' "$dir/org.purgix.Purgix.policy" | grep -qv auth_admin_keep &&
  fail "an action does not ask for the administrator"
# The journal's password serves the trim that follows it in the same job.
xmllint --nonet --xpath "//action[@id='org.purgix.Purgix.erase-journal']" "$dir/org.purgix.Purgix.policy" |
  grep -q '"org.freedesktop.policykit.imply">org.purgix.Purgix.trim<' || fail "the journal's action does not imply the trim"

# A new version needs its release entry and its man page date.
grep -q "<release version=\"$version\" date=" "$built/org.purgix.Purgix.metainfo.xml" ||
  fail "the metainfo has no release $version"
grep -q "^\.TH PURGIX 1 [0-9-]* \"Purgix $version\"" "$dir/purgix.1" || fail "the man page is not for $version"
# Every language of po/LINGUAS, in the entry, the file managers' actions and the metainfo.
for code in $(grep -v '^#' "$dir/../po/LINGUAS"); do
  grep -q "^GenericName\[$code\]=" "$built/org.purgix.Purgix.desktop" || fail "the desktop entry has no GenericName[$code]"
  grep -q "^Name\[$code\]=" "$built/dolphin/org.purgix.Purgix.shred.desktop" || fail "Dolphin's action has no Name[$code]"
  grep -q "^Name\[$code\]=" "$built/nemo/purgix-shred.nemo_action" || fail "Nemo's action has no Name[$code]"
  grep -q "<summary xml:lang=\"$code\">" "$built/org.purgix.Purgix.metainfo.xml" || fail "the metainfo has no $code summary"
done
grep -qx 'Comment\[fr\]=Réécrire des fichiers plusieurs fois, puis les supprimer' "$built/org.purgix.Purgix.desktop" ||
  fail "the French comment of the desktop entry changed"
echo "metadata ok"
