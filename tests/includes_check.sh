#!/usr/bin/env bash
# Every include of the program names a header by its layer's folder: none
# climbs out of a folder with "..", which would reach a layer the build does
# not let it see. The windows see the engine through a narrow seam, the
# headers of engine/api/; the build refuses any other engine header in a
# window, also one reached through another header.
#   includes_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*\.\./' src tests bench; then
  echo "FAIL: the includes above climb out of their folder" >&2
  exit 1
fi
seam='engine/api/[a-z_]+\.h"'
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"engine/' src/ui | grep -vE "$seam"; then
  echo "FAIL: the windows include the engine headers above; they see only ${seam%\"}" >&2
  exit 1
fi
