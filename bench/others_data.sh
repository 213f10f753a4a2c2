# Sourced by bench/run: the job and shred -u while other programs write.
#
# Three conditions, each job on a fresh copy: quiet; just after another
# program wrote 2 GB that it has not committed (the job must not wait for
# it); and beside a copy of a 2 GiB file that runs, again and again, from
# before the job starts until it ends. The job runs with --no-verify, as in
# cases 1 to 5. Uses bench/run's helpers and folders.

others_mib=${others_mib:-2000}
copy_mib=${copy_mib:-2048}
# Rounds: beside the copy, shred -u over 2,000 files takes minutes here.
others_runs=${others_runs:-3}
copy_runs=${copy_runs:-1}
copy_src=$work/copy.src
make_file "$copy_src" "$copy_mib"
# The copy loop: started before a timed run (after its fresh copy is synced)
# and stopped before the next one is made.
cat >"$work/copy-start" <<COPY
#!/usr/bin/env bash
setsid bash -c 'while :; do cp --reflink=never $copy_src $work/copy.dst; done' </dev/null >/dev/null 2>&1 &
echo \$! >$work/copy.pid
sleep 1  # the copy in full flow before the job starts
COPY
cat >"$work/copy-stop" <<COPY
#!/usr/bin/env bash
if [[ -s $work/copy.pid ]]; then kill -- -\$(cat $work/copy.pid) 2>/dev/null || true; rm -f $work/copy.pid; fi
while pgrep -f "cp --reflink=never $copy_src" >/dev/null; do sleep 0.05; done
rm -f $work/copy.dst
COPY
chmod +x "$work/copy-start" "$work/copy-stop"

# others_case NAME FRESH PURGIX SHRED: the two commands in the three
# conditions; FRESH makes the fresh copy.
others_case() {
  local name=$1 fresh=$2 job=$3 peer=$4 condition prepare
  local -A quiet=()
  for condition in quiet dirty copy; do
    prepare="$work/copy-stop; rm -f $work/others; $fresh && sync"
    case $condition in
      dirty) prepare+=" && dd if=/dev/zero of=$work/others bs=1M count=$others_mib status=none" ;;
      copy) prepare+=" && $work/copy-start" ;;
    esac
    local n=$others_runs
    [[ $condition == copy ]] && n=$copy_runs
    if [[ $condition == copy && ${copy_shred:-1} == 0 ]]; then
      # shred -u beside the copy may take many minutes: the job alone.
      rounds "$n" "$prepare" purgix "$job"
      t[shred-u]=nan
    else
      rounds "$n" "$prepare" purgix "$job" shred-u "$peer"
    fi
    "$work/copy-stop"
    row "$name $condition" "shred -n $passes -u" "${t[shred-u]}" "-" "s"
    row "$name $condition" "purgix" "${t[purgix]}" "-" "s"
    ratio "$name $condition purgix/shred-u" "${t[purgix]}" "${t[shred-u]}"
    if [[ $condition == quiet ]]; then
      quiet[purgix]=${t[purgix]}
      quiet[shred-u]=${t[shred-u]}
    else
      ratio "$name $condition/quiet, purgix" "${t[purgix]}" "${quiet[purgix]}"
      ratio "$name $condition/quiet, shred -u" "${t[shred-u]}" "${quiet[shred-u]}"
    fi
  done
  rm -f "$work/others"
}

if ((have_purgix)); then
  template=$work/small.src
  mkdir "$template"
  head -c $((small_files * small_kib * 1024)) /dev/zero | (cd "$template" && split -b $((small_kib * 1024)) -a 5 - f)
  big=$work/big.src
  make_file "$big" "$big_mib"
  sync
  others_case "others ${small_files}x${small_kib}KiB" \
    "rm -rf $work/small && cp -a --reflink=never $template $work/small" \
    "${purgix_nv:-$purgix} --passes $passes $work/small" "shred -n $passes -u $work/small/*"
  others_case "others ${big_mib}MiB" "cp --reflink=never $big $work/big" \
    "${purgix_nv:-$purgix} --passes $passes $work/big" "shred -n $passes -u $work/big"
  rm -rf "$template" "$big" "$work/small" "$work/big"
else
  row "others" "purgix" "-" "-" "$skip_row"
fi
rm -f "$copy_src"
