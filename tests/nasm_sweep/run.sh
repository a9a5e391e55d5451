#!/usr/bin/env bash
# NASM sweep: every *.qx3 here is compiled with /NASM under each target the
# NASM header library serves (real mode as a COM program, PMODE and
# PMODE/W) and the result assembled with nasm: -f bin for real mode, -f obj
# for the extenders. Every compiler error and every nasm error or warning is
# a failure, listed with the source statement that produced it (the
# compiler's warnings are not: the sweep holds statements that draw them).
#
# Usage: run.sh QNDX [NAME...]   (names select sources; default: all)
set -u
qndx=$(realpath "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# target name, compiler options, nasm output format
targets=("real:/NASM:bin" "pmode:/NASM /PM:obj" "pmodew:/NASM /PMW:obj")

# The source statement behind line N of the generated text: the tag of that
# line or of the next tagged one.
statement_of() {
  local asm=$1 line=$2 src=$3
  awk -v want="$line" '
    NR >= want && match($0, /;\[[^]#]*#[0-9]+\]\r?$/) {
      tag = substr($0, RSTART + 2, RLENGTH - 2); sub(/\].*/, "", tag); print tag; exit
    }' "$asm" | {
    IFS= read -r tag || { echo "(no statement)"; return; }
    local file=${tag%#*} n=${tag##*#}
    if [ "$file" = "PROG.QX3" ]; then
      printf 'line %d: %s' "$n" "$(sed -n "${n}p" "$src" | tr -d '\r' | sed 's/^[[:space:]]*//')"
    else
      printf '%s' "$tag"
    fi
  }
}

sources=()
if [ $# -gt 0 ]; then
  for name in "$@"; do sources+=("$here/$name.qx3"); done
else
  sources=("$here"/*.qx3)
fi
failures=0
for src in "${sources[@]}"; do
  name=$(basename "$src" .qx3)
  for target in "${targets[@]}"; do
    IFS=: read -r tname options format <<<"$target"
    dir="$work/$name.$tname"
    mkdir -p "$dir"
    cp "$src" "$dir/PROG.QX3"
    cp "$here"/*.bin "$dir/" 2>/dev/null
    # shellcheck disable=SC2086
    (cd "$dir" && timeout 30 "$qndx" $options PROG.QX3 PROG.ASM </dev/null >compile.log 2>&1)
    code=$?
    if [ "$code" -ge 2 ] || [ ! -f "$dir/PROG.ASM" ]; then
      echo "FAIL $name/$tname: the compiler ended with exit code $code"
      tr -d '\r' <"$dir/compile.log" | grep -i '^error\|^fatal\|internal' | sed 's/^/    /'
      failures=$((failures + 1))
      continue
    fi
    (cd "$dir" && timeout 60 nasm -f "$format" -o PROG.OUT PROG.ASM >nasm.log 2>&1)
    if [ -s "$dir/nasm.log" ]; then
      echo "FAIL $name/$tname: nasm -f $format"
      while IFS= read -r msg; do
        line=$(sed -n 's/^PROG\.ASM:\([0-9]*\):.*/\1/p' <<<"$msg")
        where="?"
        [ -n "$line" ] && where=$(statement_of "$dir/PROG.ASM" "$line" "$dir/PROG.QX3")
        printf '    %s\n        %s | %s\n' "$where" \
          "$(sed -n "${line:-0}p" "$dir/PROG.ASM" 2>/dev/null | tr -d '\r')" "${msg#PROG.ASM:}"
      done <"$dir/nasm.log"
      failures=$((failures + 1))
    fi
  done
done
echo "nasm sweep: ${#sources[@]} source(s) x ${#targets[@]} targets, $failures failed"
[ "$failures" -eq 0 ]
