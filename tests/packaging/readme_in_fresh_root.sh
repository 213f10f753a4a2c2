#!/usr/bin/env bash
# The README's commands, taken literally, on a Debian 12 system that has
# nothing else: a fresh root made by debootstrap, where a person clones
# Purgix, installs what it needs as root, runs it, tests it and builds the
# package as themself, installs the package as root and starts it. Too long
# for the test suite (minutes, and the whole mirror's worth of -dev
# packages); run it by hand, as root, after a change to the README's steps:
#   tests/packaging/readme_in_fresh_root.sh [REPOSITORY]
# The clone is taken from REPOSITORY (this one by default) in place of the
# project's address.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
repository=${1:-$here}
((EUID == 0)) || { echo "readme_in_fresh_root: needs root (debootstrap, chroot)" >&2; exit 1; }
work=$(mktemp -d /var/tmp/purgix-fresh-XXXXXX)
root=$work/root
cleanup() {
  local status=$?
  # The logs of a failed run are kept beside it.
  ((status == 0)) || { mkdir -p "$work-logs" && cp "$work"/*.log "$work-logs/" && echo "logs in $work-logs" >&2; }
  umount "$root/proc" 2>/dev/null || true
  ! grep -q " $root/" /proc/mounts && rm -rf --one-file-system "$work"
}
trap cleanup EXIT
step() { echo "== $*"; }

mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1)
step "debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -5 "$work/debootstrap.log"; exit 1; }
mount -t proc proc "$root/proc"
chroot "$root" useradd -m -s /bin/bash person
git clone -q --bare "$repository" "$root/srv/purgix.git"
chroot "$root" chown -R person:person /srv/purgix.git
# A clone of the repository stands in for the project's address.
url=$(sed -n 's/^    git clone \([^ ]*\) .*/\1/p' "$here/README.md" | head -1)
[[ -n $url ]] || { echo "the README has no git clone line" >&2; exit 1; }
as_root() { env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb chroot "$root" bash -euo pipefail -c "$1"; }
as_person() {
  env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/home/person TERM=dumb LANG=C.UTF-8 \
    /usr/sbin/chroot --userspec=person:person "$root" bash -euo pipefail -c "cd ~ && $1"
}

step "README: apt-get install -y git (as root)"
as_root "apt-get update -qq && apt-get install -y git" >"$work/git.log" 2>&1 || { tail -5 "$work/git.log"; exit 1; }
step "README: git clone $url && cd purgix"
as_person "git config --global url./srv/purgix.git.insteadOf '$url' && git clone -q '$url' && cd purgix && git log --oneline -1"
step "README: su -c 'bash scripts/install-deps' (root, in the clone)"
as_root "cd /home/person/purgix && bash scripts/install-deps" | tail -3
step "README: bash scripts/run (no display here: one line, status 1)"
if as_person "cd purgix && bash scripts/run" >"$work/run.log" 2>&1; then echo "ran without a display" >&2; exit 1; fi
tail -1 "$work/run.log"
step "README: bash scripts/test"
as_person "cd purgix && bash scripts/test" >"$work/test.log" 2>&1 || { tail -30 "$work/test.log"; exit 1; }
grep -E "tests passed|Total Test time" "$work/test.log"
step "README: dpkg-buildpackage -us -uc -b"
as_person "cd purgix && dpkg-buildpackage -us -uc -b" >"$work/deb.log" 2>&1 || { tail -30 "$work/deb.log"; exit 1; }
ls "$root/home/person/"*.deb
step "README: su -c 'apt-get install -y ../purgix_2.1.0_amd64.deb' (root)"
version=$(sed -n '1s/^purgix (\([^)]*\)).*/\1/p' "$root/home/person/purgix/debian/changelog")
as_root "cd /home/person/purgix && apt-get install -y ../purgix_${version}_amd64.deb" >"$work/install.log" 2>&1 ||
  { tail -20 "$work/install.log"; exit 1; }
step "README: purgix --version"
as_person "purgix --version"
step "lintian and hardening-check on what was built and installed"
as_root "lintian -E --pedantic --fail-on error,warning /home/person/purgix_${version}_amd64.deb && hardening-check --nocfprotection /usr/bin/purgix"
echo "README in a fresh root: ok"
