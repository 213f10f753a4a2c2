#!/usr/bin/env bash
# Every include of the program names a header by its layer's folder: none
# climbs out of a folder with "..", which would reach a layer the build does
# not let it see.
#   includes_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*\.\./' src tests bench; then
  echo "FAIL: the includes above climb out of their folder" >&2
  exit 1
fi
