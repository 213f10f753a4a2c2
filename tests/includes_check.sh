#!/usr/bin/env bash
# Every include of the program names a header by its layer's folder: none
# climbs out of a folder with "..", which would reach a layer the build does
# not let it see. The windows see the engine through a narrow seam: the host,
# the report, the job's options and its entry points.
#   includes_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*\.\./' src tests bench; then
  echo "FAIL: the includes above climb out of their folder" >&2
  exit 1
fi
seam='engine/(job_host|job_report|job_options|shred_job)\.h"'
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"engine/' src/ui | grep -vE "$seam"; then
  echo "FAIL: the windows include the engine headers above; they see only ${seam%\"}" >&2
  exit 1
fi
