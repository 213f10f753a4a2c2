# Checks shared by the install and package tests; sourced by them.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

# The files an install puts under its prefix: those of installed-files.txt,
# and for each language of po/LINGUAS its catalogue and its man pages.
installed_files() {
  cat "$here/installed-files.txt"
  grep -v '^#' "$here/../../po/LINGUAS" |
    sed 's|.*|share/locale/&/LC_MESSAGES/purgix.mo\nshare/man/&/man1/purgix.1\nshare/man/&/man8/purgix-helper.8|'
}

# The files under an installed prefix are exactly installed_files (in a
# Debian package: the man page compressed, and the package's own documents;
# without-actions: the polkit actions left out, see check_actions), the
# program is stripped, and the icons have the size their folder says.
check_tree() {  # prefix [deb|without-actions]
  local prefix=$1 found size expected
  found=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  expected=$(installed_files)
  if [[ ${2:-} == without-actions ]]; then
    expected=$(grep -v '^share/polkit-1/actions/' <<<"$expected")
  elif [[ ${2:-} == deb ]]; then
    expected=$(sed 's|^share/man/.*\.[18]$|&.gz|' <<<"$expected"
               printf 'share/doc/purgix/%s\n' README.md.gz changelog.gz copyright)
  fi
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$found") >&2 ||
    fail "installed files differ from installed-files.txt and po/LINGUAS (< expected, > installed)"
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

# appstreamcli's strict validation, CMD being validate or validate-tree, with
# no exception: the build makes the metainfo for the AppStream it finds (0.16
# on Debian 12, 1.0 on 13), so that each release's validator passes it. Prints
# what the validator said.
appstream_strict() {  # CMD PATH
  appstreamcli "$1" --strict --no-net "$2" 2>&1
}

# The polkit actions of an install into PREFIX (staged under ROOT), after
# cmake --install said OUTPUT: each names the helper of that prefix, the one
# the program calls; or, where the system's polkitd does not read that
# prefix's actions, none is installed and the install says so. Prints
# without-actions in that case, for check_tree.
check_actions() {  # root prefix output
  local root=$1 prefix=$2 output=$3 policy helper
  policy=$root$prefix/share/polkit-1/actions/org.purgix.Purgix.policy
  helper=$prefix/libexec/purgix/purgix-helper
  if [[ ! -e $policy ]]; then
    [[ $prefix != /usr ]] || fail "no polkit actions under /usr"
    grep -q "The polkit actions are NOT installed: .*copy .* into /usr/share/polkit-1/actions as root" <<<"$output" ||
      fail "the polkit actions were left out of $prefix without a word: $output"
    echo without-actions
  else
    [[ $(xmllint --nonet --xpath "count(//action)" "$policy") == 2 &&
       $(xmllint --nonet --xpath \
           "count(//action/annotate[@key='org.freedesktop.policykit.exec.path' and normalize-space()='$helper'])" \
           "$policy") == 2 ]] || fail "an action of $policy does not name $helper"
  fi
  # One of the program's strings, between two NULs.
  grep -qazxF "$helper" "$root$prefix/bin/purgix" ||
    fail "the program does not call $helper: $(grep -aoz '[^[:cntrl:]]*libexec/purgix[^[:cntrl:]]*' \
           "$root$prefix/bin/purgix" | tr '\0' ' ')"
}
