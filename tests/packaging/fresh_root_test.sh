#!/usr/bin/env bash
# The package on a Debian system that has nothing else: a fresh root made by
# debootstrap, where apt installs the .deb with what its Depends pull in from
# the mirror, and the program runs. On the Debian release this machine does
# not run, the whole tree is first built and tested there as CI would.
#   fresh_root_test.sh make ROOT SUITE            debootstrap (skipped without debootstrap or the mirror)
#   fresh_root_test.sh install ROOT DEB_DIR VERSION BENCH
#   fresh_root_test.sh build ROOT SOURCE_DIR VERSION
#                     scripts/test inside the root, then its own package installed there
# After the install, in both, the privileged path as a person meets it: a
# system bus and polkitd started in the root, pkttyagent as the agent, and
# the package's helper erasing an ext4 image's journal (check_polkit; BENCH
# is the headless driver, the build step's own in its root).
#   fresh_root_test.sh remove ROOT
# The packages downloaded are kept in ROOT.cache for the next run: the root
# is unpacked afresh each time, but not fetched again. Inside a root made
# here, no root is made again.
set -euo pipefail
source "$(dirname "$0")/tree_checks.sh"
skip() { echo "SKIPPED: $*"; exit 77; }
# debootstrap, mkfs and chroot live in the sbin folders, which a PATH kept
# by su may lack.
PATH=$PATH:/usr/sbin:/sbin
step=$1 root=$2
# debootstrap wants its cache by a full path, and the processes of the root
# are known by theirs.
[[ $root == /* ]] || root=$PWD/$root
cache=$root.cache

# The mirror this machine's apt uses, read from its sources.
mirror() {
  local uri
  uri=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1)
  [[ -n $uri ]] || uri=$(awk '$1 == "deb" && $0 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  echo "$uri"
}

# Nothing of this environment but the number of jobs a shared machine allows.
in_root() {
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb DEBIAN_FRONTEND=noninteractive \
    ${OMP_NUM_THREADS:+OMP_NUM_THREADS=$OMP_NUM_THREADS} chroot "$root" "$@"
}
# The packages apt fetched into the root, kept for the next one.
keep_downloads() { find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -nt "$cache/apt/" {} +; }

# The package a build left in DEB_DIR, installed with apt in the root; the
# program finds its libraries and answers.
install_package() {  # deb version
  local deb=$1 version=$2 missing out
  [[ -f $deb ]] || fail "no package $deb"
  cp "$deb" "$root/tmp/"
  cp "$cache/apt/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
  in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >"$root.log" 2>&1 ||
    { tail -20 "$root.log"; fail "apt-get install of the package in a fresh root"; }
  keep_downloads
  missing=$(in_root ldd /usr/bin/purgix | grep "not found" || true)
  [[ -z $missing ]] || fail "libraries missing in the fresh root: $missing"
  out=$(in_root /usr/bin/purgix --version) || fail "purgix --version failed in the fresh root"
  [[ $(head -1 <<<"$out") == "purgix $version" ]] || fail "purgix --version in the fresh root: $out"
}

# The system's own file systems, as a booted system has them, until the
# step ends; the tests mount loop images and FUSE beneath /tmp, which the
# root keeps apart.
mount_system() {
  trap 'for dir in dev sys proc; do umount -R "$root/$dir" 2>/dev/null || true; done' EXIT
  for dir in proc sys dev; do
    mount --rbind "/$dir" "$root/$dir" && mount --make-rslave "$root/$dir"
  done
}

# Ends the daemons check_polkit started and waits until they have: a daemon
# still running holds the root's /dev, which could then not be unmounted.
stop_daemons() {
  local pid
  kill "${daemons[@]}" 2>/dev/null || true
  for pid in "${daemons[@]}"; do
    wait "$pid" 2>/dev/null || true  # reaps the one that is this shell's child
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
}

# The privileged path, in the root where the package is installed: polkitd
# and a system bus started there, and pkttyagent as the agent of a person
# in a bare session (polkit_agent.py types the password on its terminal).
# The package's action asks with its own message; a wrong password gives
# pkexec's 127 and erases nothing; the root's password erases the journal of
# an ext4 image (the names of files the driver destroyed there, on the raw
# image, go to none), and the trim is then allowed without a second prompt
# (auth_admin_keep, the journal's action implying the trim's); and a job of
# the headless driver run by the person reaches the helper with one prompt.
check_polkit() {  # bench, as the root sees it
  local bench=$1 policy=$root/usr/share/polkit-1/actions/org.purgix.Purgix.policy person=purgix-person
  local mnt=/mnt/purgix-journal helper password out message before after
  in_root apt-get install -y -qq --no-install-recommends polkitd pkexec dbus-daemon e2fsprogs python3 \
    >>"$root.log" 2>&1 || { tail -20 "$root.log"; fail "apt-get install of polkitd and pkexec in the root"; }
  keep_downloads
  # The helper the action names, which the package installs there.
  action() { sed -n '/<action id="org.purgix.Purgix.erase-journal">/,/<\/action>/p' "$policy"; }
  helper=$(action | sed -n 's|.*"org.freedesktop.policykit.exec.path">\(.*\)</annotate>.*|\1|p')
  [[ -n $helper && -x $root$helper ]] || fail "the erase-journal action names no installed helper: '$helper'"
  message=$(action | sed -n 's|^ *<message>\(.*\)</message>$|\1|p')
  [[ -n $message ]] || fail "the erase-journal action has no message"
  cp "$(dirname "$0")/polkit_agent.py" "$root/tmp/"
  # A debootstrapped root's root password is locked.
  password=purgix-$RANDOM-$RANDOM
  echo "root:$password" | in_root chpasswd
  id_in_root() { in_root id -u "$person" >/dev/null 2>&1; }
  id_in_root || in_root useradd -m "$person"
  mkdir -p "$root/run/dbus" "$root$mnt"
  # What is started here is stopped, and the root's password locked again,
  # when the step ends, before the system's file systems go.
  daemons=()
  trap 'umount "$root'"$mnt"'" 2>/dev/null || true; stop_daemons; in_root passwd -q -l root >/dev/null 2>&1 || true
        for dir in dev sys proc; do umount -R "$root/$dir" 2>/dev/null || true; done' EXIT
  daemons+=("$(in_root dbus-daemon --system --fork --print-pid)") || fail "no system bus in the root"
  in_root /usr/lib/polkit-1/polkitd --no-debug >>"$root.log" 2>&1 &
  daemons+=($!)
  truncate -s 64M "$root/tmp/journal.img" && mkfs.ext4 -q -F -J size=8 "$root/tmp/journal.img"
  mount -o loop "$root/tmp/journal.img" "$root$mnt"
  for _ in $(seq 100); do in_root pkaction --action-id org.purgix.Purgix.erase-journal >/dev/null 2>&1 && break; sleep 0.1; done
  in_root pkaction --action-id org.purgix.Purgix.erase-journal >/dev/null || fail "polkitd does not know the action"

  as_person() { env -i PATH=/usr/bin:/bin HOME=/home/$person LANG=C.UTF-8 "$(command -v chroot)" --userspec=$person:$person "$root" "$@"; }
  names() { grep -a -o 'old-name-of-a-letter-' "$root/tmp/journal.img" | wc -l; }
  letters() {  # the person's files, on the image
    umount "$root$mnt"; mount -o loop "$root/tmp/journal.img" "$root$mnt"
    mkdir -p "$root$mnt/letters" && in_root chown "$person:" "$mnt/letters"
    for i in 1 2 3 4 5 6 7 8; do as_person sh -c "echo dear >$mnt/letters/old-name-of-a-letter-$i.txt"; done
    sync
  }
  agent() {  # password command...
    out=$(as_person python3 /tmp/polkit_agent.py "$1" "$mnt" "${@:2}") || fail "the agent did not end: $out"
  }
  said() { sed -n "s/^$1: //p" <<<"$out"; }
  released() { sync; umount "$root$mnt"; names; mount -o loop "$root/tmp/journal.img" "$root$mnt"; }

  letters
  as_person "$bench" --keep-journal --helper "$helper" "$mnt/letters" >/dev/null 2>&1 || fail "the driver's job failed"
  before=$(released)
  ((before > 0)) || fail "no names in the journal to erase"
  # pkexec asks for its parent, the process the agent is for: a shell here.
  agent wrong-password sh -c "pkexec $helper erase-journal; exit \$?"
  [[ $(said status) == 127 ]] || fail "a wrong password did not give pkexec's 127: $out"
  [[ $(said prompts) -ge 1 ]] || fail "the agent did not ask for the password: $out"
  [[ $(released) -gt 0 ]] || fail "a wrong password erased the journal"
  agent "$password" sh -c "pkexec $helper erase-journal; echo erase: \$?; pkexec $helper trim 0+1048576; echo trim: \$?"
  grep -qF "$message" <<<"$out" || fail "the agent did not show the action's own message ($message): $out"
  [[ $(said erase) == 0 ]] || fail "the helper did not erase the journal: $out"
  [[ $(said trim) == 0 || $(said trim) == 6 ]] || fail "the trim was not allowed after the erase: $out"
  [[ $(said prompts) == 1 ]] || fail "asked $(said prompts) times for the erase and the trim: $out"
  after=$(released)
  ((after == 0)) || fail "$after names left in the journal after its erase ($before before)"
  echo "polkit: the action's prompt, a wrong password refused (127), the journal erased ($before names, then 0)" \
    "and the trim allowed with one password"

  letters
  agent "$password" "$bench" --helper "$helper" "$mnt/letters"
  [[ $(said status) == 0 ]] || fail "the person's job failed: $out"
  [[ $(said prompts) == 1 ]] || fail "the person's job asked $(said prompts) times: $out"
  after=$(released)
  ((after == 0)) || fail "$after names left after the person's job"
  echo "polkit: the person's job reached the helper with one prompt"
}

# The root of an earlier run, and the image it lived on; never across a
# mount beneath it.
discard_root() {
  # A process a test left running in the root (a daemon it started) would
  # keep the root's file system busy: those alone are ended, and named, as
  # the test that left it is to be mended.
  local proc
  for proc in /proc/[0-9]*; do
    [[ $(readlink "$proc/root" 2>/dev/null) == "$root" ]] || continue
    echo "left running in the root: $(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null)"
    kill -KILL "${proc#/proc/}" 2>/dev/null || true
  done
  if mountpoint -q "$root"; then
    ! grep -q " $root/" /proc/mounts || fail "something is mounted under $root"
    umount "$root"
  fi
  rm -rf --one-file-system "$root"
  rm -f "$root.img"
}

case $step in
  make)
    discard_root
    [[ ! -e /.made-by-test ]] || skip "this is itself a root made by the test"
    ((EUID == 0)) || skip "making a root with debootstrap needs root"
    command -v debootstrap >/dev/null || skip "debootstrap is not installed (scripts/install-deps)"
    url=$(mirror)
    [[ -n $url ]] || skip "no Debian mirror in the apt sources"
    # this: the release of this machine; other: Debian 12 on 13, 13 on 12.
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    if [[ $3 == other ]]; then
      case $suite in bookworm) suite=trixie ;; trixie) suite=bookworm ;; *) skip "no other release next to $suite" ;; esac
    fi
    [[ -e /usr/share/debootstrap/scripts/$suite ]] || skip "this debootstrap does not know $suite"
    mkdir -p "$cache/debootstrap" "$cache/apt"
    if [[ $3 == other ]]; then
      # The tests built there look at the mounts (a bind mount of /etc is
      # still /etc): the root is a file system of its own, as a booted
      # system's is, not a folder of this one's.
      truncate -s 16G "$root.img" && mkfs.ext4 -q -F "$root.img" && mkdir -p "$root" &&
        mount -o loop "$root.img" "$root" || { discard_root; skip "no loop-mounted file system for the root"; }
    fi
    debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$suite" "$root" "$url" >"$root.log" 2>&1 ||
      { tail -3 "$root.log"; discard_root; skip "debootstrap could not make a $suite root from $url"; }
    # A root thrown away after the test needs no fsync after every file,
    # which costs minutes on a disk that benchmarks keep busy.
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/purgix-test-unsafe-io"
    touch "$root/.made-by-test"
    echo "$suite root made" ;;
  install)
    [[ -e $root/.made-by-test ]] || skip "no fresh root (see packaging.fresh_root_make)"
    # debootstrap leaves the package lists it read: no second update.
    install_package "$3/purgix_$4_$(dpkg --print-architecture).deb" "$4"
    mount_system
    mkdir -p "$root/usr/local/bin" && cp "$5" "$root/usr/local/bin/purgix-bench"
    check_polkit /usr/local/bin/purgix-bench
    echo "fresh root ok" ;;
  build)
    source=$3 version=$4
    [[ -e $root/.made-by-test ]] || skip "no fresh root (see packaging.other_release_root_make)"
    release=$(. "$root/etc/os-release" && echo "Debian $VERSION_ID")
    mount_system
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # What a clone holds, with the files not yet committed, where a person
    # keeps their work: the tests' folders are shredded whole, which Purgix
    # refuses under a system folder such as /usr.
    # The clone may be a person's, read here by root: git is told it is safe
    # for this call only, and the copy is root's, as a clone CI makes is.
    mkdir -p "$root/home/purgix"
    git -c safe.directory="$(cd "$source" && pwd -P)" -C "$source" ls-files -z --cached --others --exclude-standard |
      (cd "$source" && tar --null -T - -cf -) | tar --no-same-owner -xf - -C "$root/home/purgix"
    cp "$cache/apt/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
    # The sanitizers' stage ran on this machine's release already.
    in_root env PURGIX_SANITIZERS=0 bash /home/purgix/scripts/test >"$root.test.log" 2>&1 ||
      { keep_downloads; grep -E "tests passed|\*\*\*|Failed|FAIL" "$root.test.log" | tail -30
        fail "bash scripts/test on $release (log: $root.test.log)"; }
    keep_downloads
    grep -E "tests passed|Total Test time" "$root.test.log"
    install_package "$root/home/purgix/build/deb/purgix_${version}_$(dpkg --print-architecture).deb" "$version"
    check_polkit /home/purgix/build/bench/purgix-bench
    echo "$release: built, tested and installed" ;;
  remove)
    # Only a root this test made, and never across a mount.
    if [[ -e $root/.made-by-test ]]; then
      ! grep -q " $root/" /proc/mounts || fail "something is mounted under $root"
      discard_root
    fi
    rm -f "$root.log" ;;
  *) fail "unknown step $step" ;;
esac
