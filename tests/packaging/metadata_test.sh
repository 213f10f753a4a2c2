#!/usr/bin/env bash
# The desktop entry, the file managers' actions, the AppStream metainfo, the
# polkit actions and the man pages (all made from their templates with the
# translations of po/) pass their checks, carry every language and name the
# project's version (the metainfo is validated once installed, see
# install_test.sh):
# metadata_test.sh PACKAGING_DIR BUILT_PACKAGING_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
dir=$1 built=$2 version=$3

out=$(desktop-file-validate "$built/org.purgix.Purgix.desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -E 'error|warning' <<<"$out" && fail "desktop-file-validate complains"
codes=$(grep -v '^#' "$dir/../po/LINGUAS")
# The man pages, in US English and in every language, read without a warning,
# and man-db finds in each the name line that whatis and apropos show, in
# that language.
for page in man1/purgix.1 man8/purgix-helper.8; do
  english=$(lexgrog "$built/man/en/$page") || fail "man-db finds no name line in $page"
  for code in en $codes; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$built/man/$code/$page" 2>&1 >/dev/null)
    [[ -z $out ]] || fail "the $code man page $page warns: $out"
    [[ $code == en ]] && continue
    name=$(lexgrog "$built/man/$code/$page") || fail "man-db finds no name line in the $code $page"
    [[ $name != "$english" ]] || fail "the name line of the $code $page is not translated: $name"
  done
done
# purgix(1) names every language that LANGUAGE can choose.
out=$(LC_ALL=C.UTF-8 MANWIDTH=2000 man -E UTF-8 -l "$built/man/en/man1/purgix.1" 2>/dev/null | tr -s ' ')
grep -qF "names a language of Purgix (en$(printf ', %s' $codes)) decides" <<<"$out" ||
  fail "purgix(1) does not name the languages of po/LINGUAS: $(grep -A3 '^ LANGUAGE' <<<"$out")"
# The polkit actions are well-formed, each standing for the one operation it
# names, with the administrator asked once a while, in every language.
policy=$built/org.purgix.Purgix.policy
xmllint --noout --nonet "$policy" || fail "the polkit policy is not well-formed"
for operation in erase-journal trim; do
  action="//action[@id='org.purgix.Purgix.$operation']"
  xmllint --nonet --xpath "$action" "$policy" | grep -q ">$operation</annotate>" || fail "no polkit action for $operation"
  for code in $codes; do
    for text in description message; do
      [[ $(xmllint --nonet --xpath "count($action/$text[@xml:lang='$code'])" "$policy") == 1 ]] ||
        fail "the $operation action has no $text in $code"
    done
  done
done
grep -E '<allow_(any|inactive|active)>' "$policy" | grep -qv auth_admin_keep &&
  fail "an action does not ask for the administrator"
# The journal's password serves the trim that follows it in the same job.
xmllint --nonet --xpath "//action[@id='org.purgix.Purgix.erase-journal']" "$policy" |
  grep -q '"org.freedesktop.policykit.imply">org.purgix.Purgix.trim<' || fail "the journal's action does not imply the trim"

# A new version needs its release entry and its man page date.
grep -q "<release version=\"$version\" date=" "$built/org.purgix.Purgix.metainfo.xml" ||
  fail "the metainfo has no release $version"
grep -q "^\.TH PURGIX 1 [0-9-]* \"Purgix $version\"" "$built/man/en/man1/purgix.1" || fail "the man page is not for $version"
# Every language of po/LINGUAS, in the entry, the file managers' actions and the metainfo.
for code in $codes; do
  grep -q "^GenericName\[$code\]=" "$built/org.purgix.Purgix.desktop" || fail "the desktop entry has no GenericName[$code]"
  grep -q "^Name\[$code\]=" "$built/dolphin/org.purgix.Purgix.shred.desktop" || fail "Dolphin's action has no Name[$code]"
  grep -q "^Name\[$code\]=" "$built/nemo/purgix-shred.nemo_action" || fail "Nemo's action has no Name[$code]"
  grep -q "<summary xml:lang=\"$code\">" "$built/org.purgix.Purgix.metainfo.xml" || fail "the metainfo has no $code summary"
done
grep -qx 'Comment\[fr\]=Réécrire des fichiers plusieurs fois, puis les supprimer' "$built/org.purgix.Purgix.desktop" ||
  fail "the French comment of the desktop entry changed"
echo "metadata ok"
