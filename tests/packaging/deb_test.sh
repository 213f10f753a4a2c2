#!/usr/bin/env bash
# `cpack -G DEB` makes purgix_VERSION_ARCH.deb holding every installed file,
# depending on the Qt 6 libraries and recommending the Wayland plugin and Qt's
# translations; its program runs: deb_test.sh BUILD_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
build=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb=$tmp/out/purgix_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack made: $(ls "$tmp/out")"

dpkg-deb -x "$deb" "$tmp/root"
check_tree "$tmp/root/usr"
check_version "$tmp/root/usr/bin/purgix" "$version"

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
names=", $(sed 's/ ([^)]*)//g' <<<"$depends"), "
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
  [[ $names == *", $lib, "* ]] || fail "Depends lacks $lib: $depends"
done
[[ $(field Recommends) == "qt6-wayland, qt6-translations-l10n" ]] || fail "Recommends: $(field Recommends)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) == *"<"*"@"*">" ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Package) == purgix && $(field Version) == "$version" ]] || fail "not purgix $version"
echo "deb ok"
