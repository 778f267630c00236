# Timing helpers of scripts/bench-atlas and scripts/bench-tpxo (sourced, not run).

# Runs COMMAND once in a fresh folder out/ (standard output into out/stdout); sets run_s (wall
# time) and run_kib (peak resident memory). Stops the script if COMMAND's status is not
# EXPECTED_STATUS.
time_once() {  # time_once EXPECTED_STATUS COMMAND...
  local expected=$1 status=0
  shift
  rm -rf out && mkdir out
  ( cd out && /usr/bin/time -f "%e %M" -o ../time.txt "$@" > stdout ) || status=$?
  if [ "$status" != "$expected" ]; then
    echo "bench: $* exited with $status, expected $expected" >&2
    exit 1
  fi
  read -r run_s run_kib < <(tail -n 1 time.txt)
}

# Runs COMMAND three times; sets wall_s (shortest) and peak_mib (largest).
time_job() {  # time_job EXPECTED_STATUS COMMAND...
  local round peak_kib=0
  wall_s=""
  for round in 1 2 3; do
    time_once "$@"
    wall_s=$(awk -v a="$wall_s" -v b="$run_s" 'BEGIN { print (a == "" || b < a) ? b : a }')
    peak_kib=$(( run_kib > peak_kib ? run_kib : peak_kib ))
  done
  peak_mib=$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')
}

report() {  # report LABEL [FLOOR_S]
  awk -v label="$1" -v wall="$wall_s" -v peak="$peak_mib" -v floor="${2:-}" 'BEGIN {
    printf "%s\n  wall time %8.2f s\n  peak RSS  %8.1f MiB (goal 256)\n", label, wall, peak
    if (floor != "") printf "  floor     %8.2f s\n  run/floor %8.2f (goal 1.5)\n", floor, wall / floor
  }'
}

# Points uniform over the sphere (land and sea alike), as xyz lines.
scattered() {  # scattered COUNT SEED
  awk -v n="$1" -v seed="$2" 'BEGIN {
    srand(seed)
    for (k = 0; k < n; ++k) {
      z = 2 * rand() - 1
      printf "%.5f %.5f 0\n", 360 * rand() - 180, atan2(z, sqrt(1 - z * z)) * 57.29577951308232
    } }'
}

# Points inside the 2 x 2 degree box lat 44..46, lon 352..354 (-8..-6), as xyz lines.
in_box() {  # in_box COUNT SEED
  awk -v n="$1" -v seed="$2" 'BEGIN { srand(seed); for (k = 0; k < n; ++k)
         printf "%.5f %.5f 0\n", -8 + 2 * rand(), 44 + 2 * rand() }'
}
