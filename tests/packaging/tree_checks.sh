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
