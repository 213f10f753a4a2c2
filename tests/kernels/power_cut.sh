#!/usr/bin/env bash
# The free-space job when the power is cut: under a Debian release's own
# kernel (boot_guest.sh), one boot runs the job on three disks of their own
# (vfat, exfat, f2fs) and is killed whole mid-fill; a second boot mounts
# them again and looks at what the fill left, then runs the next job on each
# (job_forensics.py's power-cut-fill and power-cut-after).
#   power_cut.sh CACHE RELEASE BUILD_DIR
# Exit status that of the second boot (77: skipped).
set -euo pipefail
cache=$1 release=$2 build=$3
here=$(cd "$(dirname "$0")" && pwd)
forensics=$here/job_forensics.py
mkdir -p "$cache"
disks=$(mktemp -d "$cache/power-cut.XXXXXX")
trap 'rm -rf "$disks"' EXIT
# As job_forensics.py's FREE_SPACE sizes them.
options=()
for disk in vfat:128 exfat:128 f2fs:192; do
  truncate -s "${disk#*:}M" "$disks/${disk%:*}.img"
  options+=(--disk "$disks/${disk%:*}.img")
done
status=0
bash "$here/boot_guest.sh" "$cache" "$release" "${options[@]}" --power-cut-on cut-now \
  /usr/bin/python3 "$forensics" "$build" power-cut-fill || status=$?
((status == 0)) || exit "$status"
bash "$here/boot_guest.sh" "$cache" "$release" "${options[@]}" \
  /usr/bin/python3 "$forensics" "$build" power-cut-after
