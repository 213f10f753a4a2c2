#!/usr/bin/env bash
# dpkg-buildpackage builds purgix_VERSION_ARCH.deb from a copy of the source
# tree; lintian finds no error or warning in it, even pedantic; it holds
# every installed file, its program is hardened and answers --version, and
# its Depends name the package of every library the program loads:
# deb_test.sh SOURCE_DIR OUT_DIR VERSION (the .deb is left in OUT_DIR)
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
source=$1 out=$2 version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# What a clone holds, with the files not yet committed: no build folder.
mkdir "$tmp/src"
# Run as root in a person's clone, git is told that the clone is safe to read
# (for this call only: no setting of anybody's is changed).
git=(git -c safe.directory="$(cd "$source" && pwd -P)" -C "$source")
if "${git[@]}" rev-parse --git-dir >/dev/null 2>&1; then
  "${git[@]}" ls-files -z --cached --others --exclude-standard | (cd "$source" && tar --null -T - -cf -) |
    tar -xf - -C "$tmp/src"
else
  tar -C "$source" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$tmp/src"
fi
(cd "$tmp/src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$tmp/build.log" 2>&1) ||
  { tail -40 "$tmp/build.log" >&2; fail "dpkg-buildpackage"; }
deb=$tmp/purgix_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $(basename "$deb"); dpkg-buildpackage made: $(ls "$tmp")"

lintian -E --pedantic --fail-on error,warning "$deb" >&2 || fail "lintian: errors or warnings"

dpkg-deb -x "$deb" "$tmp/root"
check_tree "$tmp/root/usr" deb
check_actions "$tmp/root" /usr "" >/dev/null
hardened "$tmp/root/usr/bin/purgix" || fail "hardening-check"
hardened "$tmp/root/usr/libexec/purgix/purgix-helper" || fail "hardening-check of the helper"
check_version "$tmp/root/usr/bin/purgix" "$version"
zcat "$tmp/root/usr/share/doc/purgix/changelog.gz" | grep -q "^purgix ($version)" ||
  fail "the changelog has no entry for $version"

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
names=", $(sed 's/ ([^)]*)//g' <<<"$depends"), "
# Every library the program needs, found where the loader finds it here,
# is owned by a package that Depends names.
declare -A found
while read -r soname arrow path _; do
  [[ $arrow == "=>" ]] && found[$soname]=$path
done < <(ldd "$tmp/root/usr/bin/purgix")
for soname in $(readelf -d "$tmp/root/usr/bin/purgix" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  path=${found[$soname]:-}
  [[ -n $path ]] || fail "the loader does not find $soname"
  owner=$( (dpkg -S "$path" || dpkg -S "$(readlink -f "$path")") 2>/dev/null | head -1 | cut -d: -f1)
  [[ -n $owner ]] || fail "no package here owns $soname ($path)"
  [[ $names == *", $owner, "* ]] || fail "Depends lacks $owner, which holds $soname: $depends"
done
[[ $(field Recommends) == "pkexec, python3-nautilus, qt6-translations-l10n, qt6-wayland" ]] ||
  fail "Recommends: $(field Recommends)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ $(field Package) == purgix && $(field Version) == "$version" ]] || fail "not purgix $version"

mkdir -p "$out"
cp "$deb" "$out/"
echo "deb ok"
