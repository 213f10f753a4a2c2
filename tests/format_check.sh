#!/usr/bin/env bash
# The sources are laid out as .clang-format says, by clang-format 14 (the
# version the tree is formatted with: other major versions lay the same code
# out differently, so under them this check skips and says why).
#   format_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $tool ]]; then
  echo "SKIP: no clang-format 14 here (install-deps installs it on Debian 12)"
  exit 77
fi
major=$("$tool" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [[ $major != 14 ]]; then
  echo "SKIP: $tool is version $major; the tree is laid out by clang-format 14"
  exit 77
fi
find src tests bench -name '*.cpp' -o -name '*.h' | sort | xargs "$tool" --dry-run --Werror
