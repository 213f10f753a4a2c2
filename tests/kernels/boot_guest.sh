#!/usr/bin/env bash
# Runs one case under a Debian release's own kernel, booted in QEMU, so that
# the kernel's vfat, exfat, f2fs and ntfs3 drivers are the ones a case meets,
# whatever kernel this machine runs.
#   boot_guest.sh CACHE RELEASE [--disk IMAGE]... [--power-cut-on NAME] COMMAND [ARG...]
# RELEASE is a Debian codename (bookworm, trixie). The kernel is the one
# linux-image-amd64 of that release depends on when this runs (a kernel
# package named by version leaves the archive at the next point release): the
# machine's own apt for its own release, a private apt setup over the same
# mirror for the other. It is fetched, unpacked and given a small initramfs
# once, under CACHE.
#
# The guest mounts this machine's / read-only over 9p as the lower layer of an
# overlay with a tmpfs upper, so it runs the host's own programs and the
# build's binaries; a fresh tmpfs is its /tmp. A writable 9p share, the case's
# folder (made under CACHE, at the same path inside the guest as here), holds
# what the case writes. COMMAND runs there as root in the chroot, and its exit
# status is this script's. --disk attaches IMAGE as a virtio disk of its own
# (/dev/vda in the guest, then /dev/vdb..., no cache in between).
#
# --power-cut-on NAME cuts the guest's power: once the case makes NAME in its
# folder, the whole QEMU is killed at once (what the guest wrote to its disks
# stays, nothing of its caches), and the exit status is 0; a case that ends
# before it made NAME gives its own status, as without the option.
#
# Exit status 77 (a skip) where QEMU, busybox or the kernel cannot be had,
# with the reason.
set -euo pipefail
# depmod and modprobe live in the sbin folders, which a person's PATH lacks.
PATH="${PATH:-/usr/bin:/bin}:/usr/sbin:/sbin"
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

cache=$1 release=$2
shift 2
disks=() power_cut_on=
while (($#)); do
  case $1 in
    --disk) disks+=("$2"); shift 2 ;;
    --power-cut-on) power_cut_on=$2; shift 2 ;;
    *) break ;;
  esac
done
(($#)) || fail "no command to run in the guest"
[[ $cache == /* ]] || cache=$PWD/$cache
here=$(cd "$(dirname "$0")" && pwd)

# The modules the cases need, with what they depend on; a module this
# kernel lacks (ntfs3 before 6.12's Debian build) is left out, and the cases
# skip where their file system is missing.
modules=(virtio_pci virtio_blk 9pnet_virtio 9p overlay loop fat vfat msdos nls_cp437 nls_ascii nls_utf8 nls_iso8859-1
         exfat f2fs ntfs3 ext4 xfs btrfs crc32c_generic)

# The root of the other release that the packaging tests build in would
# boot the same two kernels again.
[[ ! -e /.made-by-test ]] || skip "this is itself a root made by the test: the guests run from the machine's own"
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not installed (package qemu-system-x86)"
for tool in cpio depmod modprobe apt-get dpkg-deb xz; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
busybox=$(command -v busybox || true)
[[ -n $busybox ]] || skip "busybox is not installed (package busybox-static)"
[[ $(ldd "$busybox" 2>&1) == *"not a dynamic executable"* ]] ||
  skip "$busybox is not linked statically (package busybox-static)"

machine_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
store=$cache/$release
mkdir -p "$store"
# One run at a time fetches and unpacks a release's kernel and makes its
# initramfs; the guests themselves may run side by side.
exec 9>"$store/.lock"
flock 9

# apt for RELEASE: the machine's own, or one of its own over the machine's
# mirror, with its own lists and downloads under the store.
apt_options=()
if [[ $release != "$machine_release" ]]; then
  mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1)
  [[ -n $mirror ]] || mirror=$(awk '$1 == "deb" && $0 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  [[ -n $mirror ]] || skip "no Debian mirror in the apt sources"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mkdir -p "$store/apt/lists/partial" "$store/apt/cache/archives/partial"
  echo "deb [signed-by=$keyring] $mirror $release main" >"$store/apt/sources.list"
  # Debian's kernels are updated through its security archive first.
  security=$(sed -n 's/^URIs: *\([^ ]*security[^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)
  [[ -n $security ]] || security=$(awk '$1 == "deb" && $0 ~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  [[ -z $security ]] || echo "deb [signed-by=$keyring] $security $release-security main" >>"$store/apt/sources.list"
  apt_options=(-o "Dir::Etc::SourceList=$store/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
               -o "Dir::State::Lists=$store/apt/lists" -o "Dir::Cache=$store/apt/cache" -o Dir::State::status=/dev/null)
  apt-get "${apt_options[@]}" -q update >"$store/apt.log" 2>&1 ||
    skip "the package lists of $release could not be read from $mirror: $(grep -E '^(E|W):' "$store/apt.log" | tail -1)"
fi
package=$(apt-cache "${apt_options[@]}" depends linux-image-amd64 2>/dev/null |
          sed -n 's/^ *Depends: \(linux-image-[^ ]*\)$/\1/p' | head -1)
[[ -n $package ]] || skip "no linux-image-amd64 for $release in apt's package lists (apt-get update first)"
version=${package#linux-image-}

tree=$store/$version
if [[ ! -e $tree/.unpacked ]]; then
  # The kernel of an earlier point release goes: each takes some 400 MiB.
  find "$store" -mindepth 1 -maxdepth 1 -type d -name '[0-9]*' ! -name "$version" -exec rm -rf {} +
  rm -rf "$tree" && mkdir -p "$tree"
  (cd "$store" && rm -f linux-image-*.deb && apt-get "${apt_options[@]}" -q download "$package" >"$store/download.log" 2>&1) ||
    skip "$package could not be downloaded: $(grep -E '^(E|W):' "$store/download.log" | tail -1)"
  dpkg-deb -x "$store"/linux-image-*.deb "$tree"
  rm -f "$store"/linux-image-*.deb
  # Debian 13 keeps modules under usr/lib: depmod -b and modprobe -d look in lib/.
  [[ -e $tree/lib ]] || ln -s usr/lib "$tree/lib"
  depmod -b "$tree" "$version"
  touch "$tree/.unpacked"
fi
kernel=$tree/boot/vmlinuz-$version
[[ -f $kernel ]] || fail "$package holds no $kernel"

# The initramfs, made again when this script or the guest's init changes.
initramfs=$tree/initramfs.cpio.gz
stamp=$(cat "$0" "$here/guest_init.sh" | sha256sum | cut -d' ' -f1)
if [[ ! -f $initramfs || $(cat "$tree/.initramfs-stamp" 2>/dev/null) != "$stamp" ]]; then
  staging=$tree/initramfs
  rm -rf "$staging" && mkdir -p "$staging"/{bin,dev,proc,sys,lower,upper,root,modules}
  cp "$busybox" "$staging/bin/busybox"
  order=()
  for module in "${modules[@]}"; do
    while read -r kind path _; do
      [[ $kind == insmod ]] || continue
      name=$(basename "$path")
      name=${name%.xz}
      [[ -e $staging/modules/$name ]] && continue
      case $path in
        *.xz) xz -dc "$path" >"$staging/modules/$name" ;;
        *) cp "$path" "$staging/modules/$name" ;;
      esac
      order+=("$name")
    done < <(modprobe -d "$tree" -S "$version" --show-depends "$module" 2>/dev/null || true)
  done
  printf '%s\n' "${order[@]}" >"$staging/modules/order"
  cp "$here/guest_init.sh" "$staging/init"
  chmod 755 "$staging/init"
  (cd "$staging" && find . | cpio -o -H newc --quiet | gzip -1) >"$initramfs"
  rm -rf "$staging"
  echo "$stamp" >"$tree/.initramfs-stamp"
fi

flock -u 9

# The case's folder: its command, and its exit status once it ends.
run=$(mktemp -d "$cache/run.XXXXXX")
trap 'rm -rf "$run"' EXIT
[[ $run != *[[:space:]]* ]] || fail "the cache's path holds a space: $cache"
{
  printf 'cd %q || exit 1\n' "$run"
  printf 'export PURGIX_GUEST_KERNEL=%q PURGIX_GUEST_RUN=%q\n' "$version" "$run"
  printf '%q ' "$@"
  echo
} >"$run/case.sh"

# The project's tree and build, seen in the guest where the host has them,
# also where they lie under /tmp, which the guest gives a fresh tmpfs.
source_tree=$(cd "$(dirname "$0")/../.." && pwd)
build_tree=$(cd "$cache/.." && pwd)
[[ $source_tree$build_tree != *[[:space:],]* ]] || fail "the tree's path holds a space or a comma: $source_tree"

echo "booting Debian's $version ($release) for: $*"
drive=()
for disk in "${disks[@]}"; do drive+=(-drive "file=$disk,if=virtio,format=raw,cache=none"); done
# TCG on two processors: with KVM a nested guest hung here, and under TCG
# four processors gave soft lockups. Both on one thread of QEMU's: on a
# thread each, now and then Debian 13's kernel met its own breakpoint while
# it patched its code at boot, and panicked.
qemu=(qemu-system-x86_64 -accel tcg,thread=single -smp 2 -m 3072 -nodefaults -no-reboot
  -display none -serial stdio -kernel "$kernel" -initrd "$initramfs"
  -append "console=ttyS0 quiet loglevel=3 panic=-1 purgix.run=$run purgix.keep=$source_tree,$build_tree"
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap
  -virtfs "local,path=$run,mount_tag=run,security_model=none"
  "${drive[@]}")
status=0
if [[ -n $power_cut_on ]]; then
  # QEMU itself in the background, so that it is the one killed.
  "${qemu[@]}" </dev/null > >(tr -d '\r') &
  guest=$!
  limit=$((SECONDS + ${PURGIX_GUEST_TIMEOUT:-900}))
  while kill -0 "$guest" 2>/dev/null && [[ ! -e $run/$power_cut_on ]] && ((SECONDS < limit)); do sleep 0.05; done
  if [[ -e $run/$power_cut_on ]]; then
    kill -KILL "$guest"
    wait "$guest" 2>/dev/null || true
    echo "power cut: the guest was killed as the case asked ($power_cut_on)"
    exit 0
  fi
  kill -KILL "$guest" 2>/dev/null || true
  wait "$guest" || status=$?
else
  timeout -k 10 "${PURGIX_GUEST_TIMEOUT:-900}" "${qemu[@]}" </dev/null | tr -d '\r' || status=$?
fi
[[ -f $run/status ]] || fail "the guest ended without the case's status (QEMU's status $status)"
exit "$(cat "$run/status")"
