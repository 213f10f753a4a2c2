#!/usr/bin/env bash
# The package on a Debian 12 system that has nothing else: a fresh root made
# by debootstrap, where apt installs the .deb with what its Depends pull in
# from the mirror, and the program runs. Three steps, so that the root is
# made while the package builds:
#   fresh_root_test.sh make ROOT                  debootstrap (skipped without debootstrap or the mirror)
#   fresh_root_test.sh install ROOT DEB_DIR VERSION
#   fresh_root_test.sh remove ROOT
# The packages downloaded are kept in ROOT.cache for the next run: the root
# is unpacked afresh each time, but not fetched again.
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
skip() { echo "SKIPPED: $*"; exit 77; }
step=$1 root=$2
cache=$root.cache

# The mirror this machine's apt uses, read from its sources.
mirror() {
  local uri
  uri=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1)
  [[ -n $uri ]] || uri=$(awk '$1 == "deb" && $0 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  echo "$uri"
}

case $step in
  make)
    rm -rf "$root"
    command -v debootstrap >/dev/null || skip "debootstrap is not installed"
    ((EUID == 0)) || skip "making a root with debootstrap needs root"
    url=$(mirror)
    [[ -n $url ]] || skip "no Debian mirror in the apt sources"
    mkdir -p "$cache/debootstrap" "$cache/apt"
    debootstrap --variant=minbase --cache-dir="$cache/debootstrap" bookworm "$root" "$url" >"$root.log" 2>&1 ||
      { tail -3 "$root.log"; rm -rf "$root"; skip "debootstrap could not make a root from $url"; }
    touch "$root/.made-by-test"
    echo "root made" ;;
  install)
    deb=$3/purgix_$4_$(dpkg --print-architecture).deb version=$4
    [[ -e $root/.made-by-test ]] || skip "no fresh root (see packaging.fresh_root_make)"
    [[ -f $deb ]] || fail "no package $deb"
    cp "$deb" "$root/tmp/"
    in_root() { env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive chroot "$root" "$@"; }
    # debootstrap leaves the package lists it read: no second update. A
    # root thrown away after the test needs no fsync after every file,
    # which costs minutes on a disk that benchmarks keep busy.
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/purgix-test-unsafe-io"
    cp "$cache/apt/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
    in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >"$root.log" 2>&1 ||
      { tail -20 "$root.log"; fail "apt-get install of the package in a fresh root"; }
    find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -t "$cache/apt/" {} +
    missing=$(in_root ldd /usr/bin/purgix | grep "not found" || true)
    [[ -z $missing ]] || fail "libraries missing in the fresh root: $missing"
    out=$(in_root /usr/bin/purgix --version) || fail "purgix --version failed in the fresh root"
    [[ $(head -1 <<<"$out") == "purgix $version" ]] || fail "purgix --version in the fresh root: $out"
    echo "fresh root ok" ;;
  remove)
    # Only a root this test made, and never across a mount.
    if [[ -e $root/.made-by-test ]]; then
      ! grep -q " $root/" /proc/mounts || fail "something is mounted under $root"
      rm -rf --one-file-system "$root"
    fi
    rm -f "$root.log" ;;
  *) fail "unknown step $step" ;;
esac
