#!/usr/bin/env bash
# Runs one case of write_failures.txt.
#   write_failure.sh BINDIR NAME WORKDIR
# The case runs in WORKDIR/run under its limit and once more in WORKDIR/free without it; the
# files of the free run are the whole files to compare with. A case that needs a mount
# namespace where none can be had is skipped (status 77).
set -u
here=$(cd "$(dirname "$0")" && pwd)
bindir=$1 name=$2 work=$3

row=$(grep -E "^$name \| " "$here/write_failures.txt")
if [ -z "$row" ]; then echo "no case $name in write_failures.txt"; exit 2; fi
IFS='|' read -r _ tool job limit older arguments expected_status complete lines <<< "$row"
trim() { local s=$1; s=${s# }; echo -n "${s% }"; }
tool=$(trim "$tool") job=$(trim "$job") limit=$(trim "$limit") older=$(trim "$older")
arguments=$(trim "$arguments") expected_status=$(trim "$expected_status")
complete=$(trim "$complete") lines=${lines# }
[ "$older" = - ] && older=
[ "$complete" = - ] && complete=

if [[ $limit == tmpfs:* || $limit == readonly:* ]] && ! unshare -rm true 2>/dev/null; then
  echo "skipped: no mount namespace to be had"; exit 77
fi
if [[ $limit == readonly:* ]] && { ! command -v gdb > /dev/null ||
     [ "$(head -c 4 "$bindir/$tool" | tail -c 3)" != ELF ]; }; then
  echo "skipped: needs gdb and the tool as a program of its own"; exit 77
fi

# Writes the input files of the job into folder $1.
makeinput() {
  local dir=$1
  echo "stand-in atlas" > "$dir/tide.nc"
  case $job in
    points:*)
      awk -v n="${job#points:}" 'BEGIN {
        print "<begin_xyz>"
        for (i = 0; i < n; i++) printf "%.1f %.1f 0\n", -9.5 + i / 10, 38.7 + i / 10
        printf "<end_xyz>" }' > "$dir/in" ;;
    series:*)
      local shape=${job#series:}
      awk -v n="${shape%%:*}" -v hours="${shape#*:}" 'BEGIN {
        print "Test series"
        print "START : 1985 01 01 00 00 00"
        printf "END : 1985 01 %02d %02d 00 00\n", 1 + int(hours / 24), hours % 24
        print "DT : 600"
        print "<begin_xyz>"
        for (i = 0; i < n; i++) printf "%.1f %.1f 0\n", -9.5 + i / 10, 38.7 + i / 10
        print "<end_xyz>" }' > "$dir/in" ;;
  esac
}

# Prepares folder $1 and runs the case there, under the limit when $2 is "limited"; standard
# output goes to $1.stdout.
run() {
  local dir=$1 limited=$2 file
  rm -rf "$dir" "$dir.stdout" && mkdir -p "$dir/full"
  makeinput "$dir"
  read -r -a words <<< "$arguments"
  local command=("$bindir/$tool" "${words[@]}")
  if [ "$limited" != limited ] || [ "$limit" = none ]; then
    for file in $older; do echo "earlier result" > "$dir/$file"; done
    (cd "$dir" && "${command[@]}") > "$dir.stdout"
    return
  fi
  case $limit in
    fsize:*)
      for file in $older; do echo "earlier result" > "$dir/$file"; done
      # Standard output passes through a pipe, which the limit does not cut short.
      (cd "$dir" && trap '' XFSZ && ulimit -f "${limit#fsize:}" && exec "${command[@]}") |
        cat > "$dir.stdout"
      return "${PIPESTATUS[0]}" ;;
    tmpfs:*)
      local size=${limit#tmpfs:} options
      options=size=${size%%:*}k
      [[ $size == *:* ]] && options+=,nr_inodes=${size#*:}
      # The mount lives as long as the namespace: the older files are written into it, the
      # tool runs, and the files are copied out to the same place in the folder beneath.
      unshare -rm bash -c '
        set -e
        dir=$1 options=$2 older=$3; shift 3
        cp -R "$dir/full" "$dir/full.keep"
        mount -t tmpfs -o "$options" none "$dir/full"
        for file in $older; do echo "earlier result" > "$dir/$file"; done
        status=0
        (cd "$dir" && "$@") || status=$?
        cp -R "$dir/full/." "$dir/full.keep/"
        exit $status' _ "$dir" "$options" "$older" "${command[@]}" > "$dir.stdout"
      local status=$?
      rm -rf "$dir/full" && mv "$dir/full.keep" "$dir/full"
      return $status ;;
    readonly:*)
      # The tool runs under gdb, stopped when its K-th rename has returned: the file system of
      # full/ then turns read-only, and the tool goes on. The leak checker of a sanitizer build
      # cannot work under a debugger.
      local renames=${limit#readonly:} steps=() i
      for ((i = 1; i < renames; ++i)); do steps+=(-ex continue); done
      ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 unshare -rm bash -c '
        set -e
        dir=$1 older=$2; shift 2
        cp -R "$dir/full" "$dir/full.keep"
        mount -t tmpfs -o size=1m none "$dir/full"
        for file in $older; do echo "earlier result" > "$dir/$file"; done
        status=0
        (cd "$dir" && gdb -q -batch "$@") > "$dir.gdb" 2>&1 || status=$?
        cp -R "$dir/full/." "$dir/full.keep/"
        exit $status' _ "$dir" "$older" -ex "set breakpoint pending on" -ex "break rename" \
        -ex "run ${words[*]} > $dir.stdout" "${steps[@]}" -ex finish \
        -ex "shell mount -o remount,ro full" -ex delete -ex continue -ex 'quit $_exitcode' \
        "${command[0]}"
      local status=$?
      rm -rf "$dir/full" && mv "$dir/full.keep" "$dir/full"
      if ! grep -q "^Value returned is" "$dir.gdb"; then
        echo "the tool was never stopped after a rename (see $dir.gdb)"; fail=1
      fi
      return $status ;;
  esac
}

fail=0
run "$work/free" free
run "$work/run" limited
status=$?
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; fail=1
fi
IFS=';' read -r -a expected_lines <<< "$lines"
for line in "${expected_lines[@]}"; do
  line=${line# } line=${line% }
  if ! grep -qxF -- "$line" "$work/run.stdout"; then
    echo "standard output lacks the line: $line"; fail=1
  fi
done
if [ "$status" != 1 ] && grep -qxF -e "Passed the output routines." -e "Passed all. Success!" \
    "$work/run.stdout"; then
  echo "a failed run claims success"; fail=1
fi

# Every file of the run is an input file, an older file as it was, or a whole output file.
while IFS= read -r -d '' file; do
  file=${file#./}
  if [ "$file" = tide.nc ] || [ "$file" = in ]; then continue; fi
  if [[ " $complete " == *" $file "* ]]; then
    if ! cmp -s "$work/free/$file" "$work/run/$file"; then
      echo "output file $file is not whole:"
      echo "  $(wc -c < "$work/run/$file") bytes, $(wc -c < "$work/free/$file") when whole"
      fail=1
    fi
  elif [[ " $older " == *" $file "* ]]; then
    if [ "$(cat "$work/run/$file")" != "earlier result" ]; then
      echo "older file $file changed: $(wc -c < "$work/run/$file") bytes"; fail=1
    fi
  else
    echo "unexpected file $file: $(wc -c < "$work/run/$file") bytes"; fail=1
  fi
done < <(cd "$work/run" && find . -type f -print0)
for file in $complete; do
  if [ ! -f "$work/run/$file" ]; then echo "missing output file $file"; fail=1; fi
done
exit $fail
