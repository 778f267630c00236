#!/usr/bin/env bash
# Runs one end-to-end case of the tools.
#   run_case.sh BINDIR CASEDIR WORKDIR
# CASEDIR holds:
#   args    the program name (quelm-tide or quelm-tide-pred), then one argument per line
#   in/     files copied into the fresh WORKDIR, where the program runs (optional)
#   atlas   one line naming a folder, relative to CASEDIR, copied into WORKDIR as atlas/ (optional:
#           one atlas shared by several cases)
#   stdout  the expected standard output
#   status  the expected exit status as the shell sees it
#   out/    the expected files of WORKDIR after the run (optional)
# Every file of WORKDIR after the run must be an expected output file with the same bytes,
# or an input file left byte for byte as it was; every expected output file must exist.
set -u
bindir=$1 casedir=$2 work=$3

rm -rf "$work" && mkdir -p "$work"
if [ -d "$casedir/in" ]; then cp -R "$casedir/in/." "$work/"; fi
shared=""
if [ -f "$casedir/atlas" ]; then
  shared=$casedir/$(head -n 1 "$casedir/atlas")
  mkdir -p "$work/atlas" && cp -R "$shared/." "$work/atlas/"
fi

# The input that WORKDIR's file $1 was copied from; nothing for a file that is no input.
inputof() {
  if [ -f "$casedir/in/$1" ]; then
    echo "$casedir/in/$1"
  elif [ -n "$shared" ] && [ "${1#atlas/}" != "$1" ] && [ -f "$shared/${1#atlas/}" ]; then
    echo "$shared/${1#atlas/}"
  fi
}
mapfile -t words < "$casedir/args"
program=${words[0]}
(cd "$work" && "$bindir/$program" "${words[@]:1}" > "$work.stdout")
status=$?

fail=0
expected_status=$(cat "$casedir/status")
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; fail=1
fi
if ! cmp -s "$casedir/stdout" "$work.stdout"; then
  echo "standard output differs:"; diff -u "$casedir/stdout" "$work.stdout" | head -40; fail=1
fi

while IFS= read -r -d '' file; do
  file=${file#./}
  if [ -f "$casedir/out/$file" ]; then
    if ! cmp -s "$casedir/out/$file" "$work/$file"; then
      echo "output file $file differs:"; diff -u "$casedir/out/$file" "$work/$file" | head -40
      fail=1
    fi
  elif input=$(inputof "$file") && [ -n "$input" ]; then
    if ! cmp -s "$input" "$work/$file"; then echo "input file $file changed"; fail=1; fi
  else
    echo "unexpected file $file"; fail=1
  fi
done < <(cd "$work" && find . -type f -print0)

if [ -d "$casedir/out" ]; then
  while IFS= read -r -d '' file; do
    file=${file#./}
    if [ ! -f "$work/$file" ]; then echo "missing output file $file"; fail=1; fi
  done < <(cd "$casedir/out" && find . -type f -print0)
fi
exit $fail
