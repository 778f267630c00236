#!/usr/bin/env bash
# Runs one case of cases.txt.
#   run_row.sh BINDIR NAME WORKDIR [nolimits]
# BINDIR holds quelm-tide and quelm-tide-pred. With "nolimits" a case that needs an
# address-space limit is skipped (status 77): the sanitizers and valgrind reserve more
# address space than any such limit allows.
set -u
here=$(cd "$(dirname "$0")" && pwd)
bindir=$1 name=$2 work=$3 limits=${4:-}

row=$(grep -E "^$name \| " "$here/cases.txt")
if [ -z "$row" ]; then echo "no case $name in cases.txt"; exit 2; fi
IFS='|' read -r _ tool input arguments expected_status expected_line <<< "$row"
trim() { local s=$1; s=${s# }; echo -n "${s% }"; }
tool=$(trim "$tool") arguments=$(trim "$arguments") expected_status=$(trim "$expected_status")
input=${input# } input=${input% }
expected_line=${expected_line# }

limit=
if [[ $arguments == ulimit:* ]]; then
  limit=${arguments%% *} limit=${limit#ulimit:} arguments=${arguments#* }
  if [ "$limits" = nolimits ]; then echo "skipped: needs an address-space limit"; exit 77; fi
fi

# Writes the input file described by $1 to $2.
makeinput() {
  local content=$1 file=$2
  case $content in
    @binary) perl -e 'print map { chr(($_ * 167 + 13) % 256) } 0 .. 4095' > "$file" ;;
    @points:*)
      awk -v n="${content#@points:}" \
        'BEGIN { print "<begin_xyz>"; for (i = 0; i < n; i++) print "-9.4 38.8 0"; printf "<end_xyz>" }' \
        > "$file" ;;
    *)
      local c
      for c in x 0; do
        if [[ $content == *"<1MiB-$c>"* ]]; then
          content=${content//<1MiB-$c>/$(head -c 1048576 /dev/zero | tr '\0' "$c")}
        fi
      done
      printf '%b' "$content" > "$file" ;;
  esac
}

# Prepares folder $1 with input content $2, runs the case there; stdout in $1.stdout.
run() {
  local dir=$1 content=$2
  rm -rf "$dir" "$dir.stdout" && mkdir -p "$dir/nowaves"
  echo "not an atlas" > "$dir/nowaves/readme.txt"
  for cdl in "$here"/atlases/*.cdl; do
    ncgen -k nc3 -o "$dir/$(basename "$cdl" .cdl).nc" "$cdl" || return 1
  done
  # Each folder of atlases/ becomes a folder of NetCDF files; a file named NAME.cut.cdl
  # becomes NAME.nc without the last quarter of its bytes.
  local folder cdl nc
  for folder in "$here"/atlases/*/; do
    mkdir -p "$dir/$(basename "$folder")"
    for cdl in "$folder"*.cdl; do
      [ -e "$cdl" ] || continue
      nc=$dir/$(basename "$folder")/$(basename "$cdl" .cdl).nc
      ncgen -k nc3 -o "$nc" "$cdl" || return 1
      if [[ $nc == *.cut.nc ]]; then
        truncate -s $(($(stat -c %s "$nc") * 3 / 4)) "$nc" && mv "$nc" "${nc%.cut.nc}.nc"
      fi
    done
  done
  cp -r "$here/atlases/otis" "$here/atlases/got" "$here/atlases/polar" "$dir/"
  mkdir -p "$dir/polar-unnamed" && cp "$dir/polar/hf.CATS2008.out" "$dir/polar-unnamed/h_weddell" &&
    cp "$dir/polar/grid_CATS2008" "$dir/polar-unnamed/grid_weddell"
  cp -r "$dir/otis" "$dir/otis-cut" && truncate -s 200 "$dir/otis-cut/h_small"
  cp -r "$dir/got" "$dir/got-text" && sed -i '9s/^.......//; 9s/^/   abc /' "$dir/got-text/m2.d"
  mkdir -p "$dir/got-gz" "$dir/got-gz-cut" && gzip -c "$dir/got/m2.d" > "$dir/got-gz/m2.d.gz"
  head -c $(($(stat -c %s "$dir/got-gz/m2.d.gz") / 2)) "$dir/got-gz/m2.d.gz" > "$dir/got-gz-cut/m2.d.gz"
  gzip -c "$dir/good.nc" > "$dir/good.nc.gz"
  echo "earlier result" > "$dir/out.dat"
  echo "earlier result" > "$dir/out0.srh"
  makeinput "$content" "$dir/in"
  (cd "$dir" && find . -type f -exec md5sum {} + | sort -k2) > "$dir.before"
  read -r -a words <<< "$arguments"
  (
    cd "$dir" || exit 1
    if [ -n "$limit" ]; then ulimit -v "$limit"; fi
    "$bindir/$tool" "${words[@]}"
  ) > "$dir.stdout"
}

fail=0
run "$work" "$input"
status=$?
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; fail=1
fi
if ! grep -qxF -- "$expected_line" "$work.stdout"; then
  echo "standard output lacks the line: $expected_line"; fail=1
fi
after=$( (cd "$work" && find . -type f -exec md5sum {} + | sort -k2) )
if [ "$expected_status" = 255 ]; then
  # A refused run creates no file and leaves every file as it was.
  if [ "$after" != "$(cat "$work.before")" ]; then
    echo "files changed by a refused run:"; diff <(cat "$work.before") <(echo "$after"); fail=1
  fi
elif [ "$expected_status" = 1 ]; then
  output=$work/out.dat
  [ "$tool" = quelm-tide-pred ] && output=$work/out0.srh
  if [ ! -s "$output" ] || [ "$(cat "$output")" = "earlier result" ]; then
    echo "no result written to $(basename "$output")"; fail=1
  fi
fi
if [[ $name == crlf-* ]]; then
  # The same case with LF line ends gives the same output and files.
  run "$work-lf" "${input//\\r/}"
  if ! cmp -s "$work.stdout" "$work-lf.stdout"; then
    echo "standard output differs from the run with LF line ends:"
    diff "$work-lf.stdout" "$work.stdout" | head -20; fail=1
  fi
  for file in out.dat out0.srh; do
    if ! cmp -s "$work/$file" "$work-lf/$file"; then
      echo "$file differs from the run with LF line ends"; fail=1
    fi
  done
fi
exit $fail
