# Checks shared by the install and package tests; sourced by them.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

# The files under an installed prefix are exactly those of installed-files.txt
# (in a Debian package: the man page compressed, and the package's own
# documents), the program is stripped, and the icons have the size their
# folder says.
check_tree() {  # prefix [deb]
  local prefix=$1 found size expected
  found=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  expected=$(cat "$here/installed-files.txt")
  if [[ ${2:-} == deb ]]; then
    expected=$(sed 's|^share/man/man1/purgix\.1$|&.gz|; s|^share/man/man8/purgix-helper\.8$|&.gz|' <<<"$expected"
               printf 'share/doc/purgix/%s\n' README.md.gz changelog.gz copyright)
  fi
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$found") >&2 ||
    fail "installed files differ from installed-files.txt (< expected, > installed)"
  readelf -S "$prefix/bin/purgix" | grep -Eq '\.(symtab|debug_info)' && fail "bin/purgix is not stripped"
  readelf -S "$prefix/libexec/purgix/purgix-helper" | grep -Eq '\.(symtab|debug_info)' &&
    fail "libexec/purgix/purgix-helper is not stripped"
  for size in 16 32 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/org.purgix.Purgix.png" |
      grep -q "PNG image data, $size x $size," || fail "the ${size}x$size icon is not $size pixels square"
  done
  local action
  for action in share/kio/servicemenus/org.purgix.Purgix.shred.desktop share/nemo/actions/purgix-shred.nemo_action; do
    grep -qx 'Exec=purgix %F' "$prefix/$action" || fail "$action does not run purgix %F"
  done
}

# Runs a program with no desktop at all.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

# --version names the version, then the licence of LICENSE.
check_version() {  # program version
  local out
  out=$(LC_ALL=C.UTF-8 headless "$1" --version) || fail "$1 --version failed without a display"
  [[ $(head -1 <<<"$out") == "purgix $2" ]] || fail "$1 --version printed '$out', not 'purgix $2' first"
  grep -q '^License GPLv3+: GNU GPL version 3 or later' <<<"$out" || fail "$1 --version has no licence line: $out"
}

# hardening-check asks for what this architecture's programs can have: Debian's
# start files carry no control-flow mark (Debian 12 and 13), so no program
# linked here has it; branch protection (BTI and PAC, which the newer
# hardening-check reports) exists on arm64 only.
hardened() {  # program
  local options=(--nocfprotection)
  # Read from the script itself: its --help needs Perl modules a minimal
  # system lacks.
  [[ $(dpkg --print-architecture) != arm64 ]] && grep -q -- --nobranchprotection "$(command -v hardening-check)" &&
    options+=(--nobranchprotection)
  hardening-check "${options[@]}" "$1" >&2
}

# appstreamcli validate --strict, CMD being validate or validate-tree. The
# metainfo names its developer with <developer_name>, the only form that
# AppStream 0.16 (Debian 12) accepts; AppStream 1.0 (Debian 13) prefers
# <developer id><name> and says so in exactly two infos, which alone are let
# pass there, with the one pedantic note of the capital in the id (see
# metadata_test.sh). Prints what the validator said.
appstream_strict() {  # CMD PATH
  local out status=0 left
  out=$(appstreamcli "$1" --pedantic --strict --no-net "$2" 2>&1) || status=$?
  echo "$out"
  ((status == 0)) && return 0
  [[ $(appstreamcli --version) == *"version: 0."* ]] && return 1
  left=$(sed 's/^ *//' <<<"$out" | grep -E '^[EWIP]:' |
    grep -Ev '^I: org\.purgix\.Purgix:[0-9~]*: (developer-name-tag-deprecated|developer-info-missing)( |$)' |
    grep -v '^P: org.purgix.Purgix:[0-9]*: cid-contains-uppercase-letter')
  [[ -z $left ]]
}
