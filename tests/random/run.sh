#!/usr/bin/env bash
# Random programs: gen_program.py writes well-formed programs of many kinds
# of statement, each with the output its run prints. Every program is
# compiled with /NASM, which must report "Errors: 0", and assembled with
# nasm -f bin, which must neither fail nor warn; so must it in two passes
# (/2), and compiled for the extenders (/PM and /PMW) and assembled with
# nasm -f obj. A few of
# the real-mode programs are also run
# in DOSBox (by the e2e runner) and their output and exit code compared
# with the generator's. The programs come from a fixed seed and from a seed
# taken from the clock, printed below so that a failure can be repeated.
#
# A program that failed is kept as a regression case: copy NAME.qx3 from
# the folder the failure report names into tests/random/cases/, with NAME.out
# and NAME.exit when its run printed the wrong thing (a program sSEEDnI that
# failed in DOSBox is written again by gen_program.py SEED I+1 DIR I), under
# a name that says what it holds. Every case there is compiled and assembled
# on each run, and run in DOSBox when it has a NAME.out.
#
# Usage: run.sh QNDX
# QNDX_RANDOM_SEED, QNDX_RANDOM_COUNT: the fixed seed and its number of
# programs (default 1 and 200); QNDX_RANDOM_FRESH: programs of the clock's
# seed (default 20); QNDX_RANDOM_RUN: programs of each seed run in DOSBox
# (default 3).
set -u
qndx=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
seed=${QNDX_RANDOM_SEED:-1}
count=${QNDX_RANDOM_COUNT:-200}
fresh=${QNDX_RANDOM_FRESH:-20}
run=${QNDX_RANDOM_RUN:-3}
clock_seed=$(date +%s)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "random programs: seed $seed ($count programs), seed $clock_seed ($fresh programs)"
mkdir -p "$work/src" "$work/run"
python3 "$here/gen_program.py" "$seed" "$count" "$work/src" || exit 1
python3 "$here/gen_program.py" "$clock_seed" "$fresh" "$work/src" || exit 1
cp "$here"/cases/*.qx3 "$here"/cases/*.out "$here"/cases/*.exit "$work/src/" 2>/dev/null

check_one() {
  local src=$1 name dir target tname options format
  # target name, compiler options, nasm output format
  local targets=("real:/NASM:bin" "twopass:/NASM /2:bin" "pmode:/NASM /PM:obj" "pmodew:/NASM /PMW:obj")
  name=$(basename "$src" .qx3)
  for target in "${targets[@]}"; do
    IFS=: read -r tname options format <<<"$target"
    dir="$work/check/$name.$tname"
    mkdir -p "$dir"
    cp "$src" "$dir/PROG.QX3"
    # shellcheck disable=SC2086
    (cd "$dir" && timeout 30 "$qndx" $options PROG.QX3 PROG.ASM </dev/null >compile.log 2>&1)
    local code=$?
    if [ "$code" -ge 2 ] || [ ! -f "$dir/PROG.ASM" ] || ! grep -q '^Errors: 0 ' "$dir/compile.log"; then
      echo "the compiler ($options) reported errors (exit code $code)" >"$dir/failure"
      [ -f "$dir/compile.log" ] || ls -la "$dir" >>"$dir/failure"
      continue
    fi
    if ! (cd "$dir" && timeout 60 nasm -f "$format" -o PROG.OUT PROG.ASM >nasm.log 2>&1) ||
      [ -s "$dir/nasm.log" ]; then
      echo "nasm -f $format rejected or warned about the text of $options" >"$dir/failure"
    fi
  done
}
export -f check_one
export qndx work
find "$work/src" -name '*.qx3' -print0 | xargs -0 -n 1 -P "$(nproc)" bash -c 'check_one "$0"'

failed=0
checked=0
kept=""
for dir in "$work"/check/*/; do
  checked=$((checked + 1))
  [ -f "$dir/failure" ] || continue
  name=$(basename "$dir")
  failed=$((failed + 1))
  [ -n "$kept" ] || kept=$(mktemp -d "${TMPDIR:-/tmp}/qndx-random.XXXXXX")
  cp "$work/src/${name%.*}".* "$kept/"
  echo "FAIL $name: $(cat "$dir/failure")"
  tr -d '\r' <"$dir/compile.log" | grep -i '^error\|^fatal\|internal\|^warning' | sed 's/^/    /' | head -20
  if [ -s "$dir/nasm.log" ]; then
    while IFS= read -r msg; do
      line=$(sed -n 's/^PROG\.ASM:\([0-9]*\):.*/\1/p' <<<"$msg")
      text=$(sed -n "${line:-0}p" "$dir/PROG.ASM" 2>/dev/null | tr -d '\r')
      printf '    %s\n        %s\n' "${msg#PROG.ASM:}" "$text"
    done < <(head -20 "$dir/nasm.log")
  fi
done
[ -z "$kept" ] || echo "failing programs kept in $kept"
echo "random programs: $checked compiles assembled, $failed failed"

# A few programs of each seed, and the cases with an output, run in DOSBox.
for s in "$seed" "$clock_seed"; do
  for ((i = 0; i < run; i++)); do
    cp "$work/src/s${s}n$i".* "$work/run/" 2>/dev/null
  done
done
for out in "$here"/cases/*.out; do
  [ -f "$out" ] && cp "${out%.out}".* "$work/run/"
done
if compgen -G "$work/run/*.qx3" >/dev/null; then
  QNDX_E2E_PROGRAMS="$work/run" bash "$here/../e2e/run.sh" "$qndx" || failed=$((failed + 1))
fi
[ "$failed" -eq 0 ]
