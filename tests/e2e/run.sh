#!/usr/bin/env bash
# End-to-end tests: every program in tests/e2e/programs is compiled with
# /NASM, assembled with nasm into a .COM file and run headless in DOSBox.
# Its output and exit code are compared with NAME.out and NAME.exit.
set -u
qndx=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
[ -n "${QNDX_E2E_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

run_one() {
  local src=$1 name dir
  name=$(basename "$src" .qx3)
  dir="$work/$name"
  mkdir -p "$dir"
  cp "$src" "$dir/PROG.QX3"
  (cd "$dir" && "$qndx" /NASM PROG.QX3 PROG.ASM >compile.log 2>&1)
  echo $? >"$dir/compile.exit"
  if ! nasm -f bin -o "$dir/PROG.COM" "$dir/PROG.ASM" >"$dir/nasm.log" 2>&1; then
    echo "nasm failed" >"$dir/failure"
    return
  fi
  {
    echo "[sdl]"; echo "output=surface"
    echo "[dosbox]"; echo "memsize=4"
    echo "[cpu]"; echo "core=auto"; echo "cycles=max"
    echo "[mixer]"; echo "nosound=true"
    echo "[speaker]"; echo "pcspeaker=false"; echo "tandy=off"
    echo "[sblaster]"; echo "sbtype=none"
    echo "[gus]"; echo "gus=false"
    echo "[midi]"; echo "mpu401=none"
    echo "[autoexec]"
    echo "mount c \"$dir\""
    echo "c:"
    echo "CALL RUN.BAT"
    echo "exit"
  } >"$dir/dosbox.conf"
  {
    printf 'PROG.COM > OUT.TXT\r\n'
    for k in $(seq 255 -1 0); do printf 'IF ERRORLEVEL %d GOTO E%d\r\n' "$k" "$k"; done
    for k in $(seq 0 255); do printf ':E%d\r\nECHO %d >EXIT.TXT\r\nGOTO END\r\n' "$k" "$k"; done
    printf ':END\r\n'
  } >"$dir/RUN.BAT"
  HOME="$dir" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 30 dosbox -conf "$dir/dosbox.conf" -exit >"$dir/dosbox.log" 2>&1
  if [ ! -f "$dir/EXIT.TXT" ]; then
    echo "program did not finish within the time limit" >"$dir/failure"
  fi
}
export -f run_one
export qndx work

find "$here/programs" -name '*.qx3' -print0 | xargs -0 -n 1 -P "$(nproc)" bash -c 'run_one "$0"'

passed=0
failed=0
for src in "$here"/programs/*.qx3; do
  name=$(basename "$src" .qx3)
  dir="$work/$name"
  expected_out="$here/programs/$name.out"
  expected_exit=$(cat "$here/programs/$name.exit" 2>/dev/null || echo 0)
  actual_exit=$(tr -d '\r\n ' <"$dir/EXIT.TXT" 2>/dev/null || echo none)
  problem=$(cat "$dir/failure" 2>/dev/null || true)
  if [ -z "$problem" ] && ! cmp -s <(tr -d '\r' <"$expected_out") <(tr -d '\r' <"$dir/OUT.TXT"); then
    problem="output differs"
  fi
  if [ -z "$problem" ] && [ "$expected_exit" != "$actual_exit" ]; then
    problem="exit code $actual_exit, expected $expected_exit"
  fi
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
    continue
  fi
  failed=$((failed + 1))
  echo "FAIL $name: $problem"
  echo "--- source | generated assembler"
  pr -m -t -w 200 <(tr -d '\r' <"$src") <(tr -d '\r' <"$dir/PROG.ASM" 2>/dev/null)
  echo "--- compiler"; tr -d '\r' <"$dir/compile.log" | tail -5
  [ -s "$dir/nasm.log" ] && { echo "--- nasm"; cat "$dir/nasm.log"; }
  echo "--- expected output | actual output"
  pr -m -t -w 200 <(tr -d '\r' <"$expected_out") <(tr -d '\r' <"$dir/OUT.TXT" 2>/dev/null)
  echo
done
echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
