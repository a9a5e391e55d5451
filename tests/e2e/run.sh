#!/usr/bin/env bash
# End-to-end tests: every program in tests/e2e/programs is compiled with
# /NASM, framed by the shipped header library, assembled with nasm -f bin
# into a .COM file (a .EXE one under an EXE header) and run headless in
# DOSBox; nasm must not warn. With NAME.cfg as its QUONDRAX.CFG a program
# that configures a MAKEFILE is built by make from that MAKEFILE instead.
# Its output and exit code are compared with NAME.out and NAME.exit.
# The *.inc, *.lib and *.bin files of that folder are copied beside each
# program, so that programs can INCLUDE, USE and embed them. A program
# NAME.qx3 may come with NAME.packages, the package sources (one per line) that
# are compiled with /NASM /QXO before it, NAME.absent, texts (one per
# line) that must not appear in its generated assembler, and NAME.files, the
# DOS files the run must leave in its folder (names in any case): a line
# "+FILE TEXT" wants FILE to hold exactly TEXT, a line "-FILE" wants no FILE.
#
# Usage: run.sh QNDX [NAME...]   (names select programs; default: all)
# QNDX_E2E_KEEP=1 keeps the work folders and prints where they are.
# QNDX_E2E_PROGRAMS=DIR takes the programs from DIR instead.
set -u
qndx=$(realpath "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
programs_dir=$(realpath "${QNDX_E2E_PROGRAMS:-$here/programs}")
work=$(mktemp -d)
if [ -n "${QNDX_E2E_KEEP:-}" ]; then
  echo "e2e: work folders kept in $work"
else
  trap 'rm -rf "$work"' EXIT
fi

run_one() {
  local src=$1 name dir
  name=$(basename "$src" .qx3)
  dir="$work/$name"
  mkdir -p "$dir"
  cp "$src" "$dir/PROG.QX3"
  for inc in "$programs_dir"/*.inc "$programs_dir"/*.lib "$programs_dir"/*.bin; do
    [ -f "$inc" ] && cp "$inc" "$dir/"
  done
  if [ -f "$programs_dir/$name.packages" ]; then
    local package
    while IFS= read -r package; do
      package=${package%$'\r'}
      [ -n "$package" ] || continue
      if ! (cd "$dir" && "$qndx" /NASM /QXO "$package" >>package.log 2>&1); then
        echo "package $package did not compile" >"$dir/failure"
        return
      fi
    done <"$programs_dir/$name.packages"
  fi
  # NAME.cfg is the program's QUONDRAX.CFG; @HEADERS@ stands for the shipped
  # header library.
  if [ -f "$programs_dir/$name.cfg" ]; then
    sed "s#@HEADERS@#$headers#" "$programs_dir/$name.cfg" >"$dir/QUONDRAX.CFG"
  fi
  (cd "$dir" && "$qndx" /NASM PROG.QX3 PROG.ASM >compile.log 2>&1)
  local compile_exit=$?
  echo "$compile_exit" >"$dir/compile.exit"
  if [ "$compile_exit" -ge 2 ] || [ ! -f "$dir/PROG.ASM" ]; then
    echo "compiler reported errors (exit code $compile_exit)" >"$dir/failure"
    return
  fi
  if [ -f "$programs_dir/$name.absent" ]; then
    local absent
    while IFS= read -r absent; do
      absent=${absent%$'\r'}
      if [ -n "$absent" ] && grep -qF -- "$absent" "$dir/PROG.ASM"; then
        echo "the generated assembler holds \"$absent\"" >"$dir/failure"
        return
      fi
    done <"$programs_dir/$name.absent"
  fi
  # The header's form decides the program file.
  local program=PROG.COM
  grep -q '^Using header type: NASM-EXE' "$dir/compile.log" && program=PROG.EXE
  local makefile
  [ -f "$dir/QUONDRAX.CFG" ] && makefile=$(tr -d '\r' <"$dir/QUONDRAX.CFG" | sed -n 's/^MAKEFILE=//p')
  if [ -n "$makefile" ]; then
    # The MAKEFILE builds the program from the source alone.
    rm -f "$dir/PROG.ASM"
    if ! (cd "$dir" && make -f "$makefile" QNDX="$qndx" >make.log 2>&1) || [ ! -f "$dir/$program" ]; then
      echo "make -f $makefile did not build $program" >"$dir/failure"
      return
    fi
  elif ! nasm -f bin -o "$dir/$program" "$dir/PROG.ASM" >"$dir/nasm.log" 2>&1; then
    echo "nasm rejected the generated text" >"$dir/failure"
    return
  fi
  if [ -s "$dir/nasm.log" ]; then
    echo "nasm warned about the generated text" >"$dir/failure"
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
    printf '%s > OUT.TXT\r\n' "$program"
    for k in $(seq 255 -1 0); do printf 'IF ERRORLEVEL %d GOTO E%d\r\n' "$k" "$k"; done
    for k in $(seq 0 255); do printf ':E%d\r\nECHO %d >EXIT.TXT\r\nGOTO END\r\n' "$k" "$k"; done
    printf ':END\r\n'
  } >"$dir/RUN.BAT"
  HOME="$dir" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 30 dosbox -conf "$dir/dosbox.conf" -exit >"$dir/dosbox.log" 2>&1
  if [ ! -f "$dir/EXIT.TXT" ]; then
    echo "program did not finish within the time limit" >"$dir/failure"
    return
  fi
  if [ -f "$programs_dir/$name.files" ]; then
    local want file text found
    while IFS= read -r want; do
      want=${want%$'\r'}
      [ -n "$want" ] || continue
      file=${want:1}
      file=${file%% *}
      text=${want#* }
      found=$(find "$dir" -maxdepth 1 -type f -iname "$file" -print -quit)
      if [ "${want:0:1}" = "-" ] && [ -n "$found" ]; then
        echo "the run left the file $file" >"$dir/failure"
        return
      fi
      if [ "${want:0:1}" = "+" ] && { [ -z "$found" ] || [ "$(cat "$found")" != "$text" ]; }; then
        echo "the run did not leave $file holding \"$text\"" >"$dir/failure"
        return
      fi
    done <"$programs_dir/$name.files"
  fi
}
export -f run_one
headers=$(realpath "$here/../../share/qndx/HEADERS.H")
export qndx work programs_dir headers

# Source lines on the left, beside each of them the generated lines that
# carry its tag (with their line numbers in PROG.ASM, which nasm's messages
# use). Untagged generated lines belong to the next tagged one; lines from
# included files are shown with their own tag on the left.
side_by_side() {
  local src=$1 asm=$2
  awk -v width=60 '
    function cut(s) { return length(s) > width ? substr(s, 1, width - 1) "~" : s }
    function row(left, right) { printf "%-" width "s | %s\n", cut(left), right }
    function flush_to(n) {
      while (shown < n && shown < nsrc) { shown++; row(sprintf("%3d %s", shown, src[shown]), "") }
    }
    FNR == NR { sub(/\r$/, ""); src[++nsrc] = $0; next }
    {
      sub(/\r$/, "")
      pending[++npending] = sprintf("%4d| %s", FNR, $0)
      if (!match($0, /;\[[^]#]*#[0-9]+\]$/)) next
      tag = substr($0, RSTART + 2, RLENGTH - 3)
      file = tag; sub(/#.*/, "", file)
      line = tag; sub(/.*#/, "", line); line += 0
      if (file != "PROG.QX3") {
        left = file == shown_file ? "" : "    (" file ")"
        shown_file = file
      } else if (line > shown) {
        flush_to(line - 1)
        shown = line
        left = sprintf("%3d %s", line, src[line])
        shown_file = ""
      } else {
        left = line == shown ? "" : "    (" tag ")"
        shown_file = ""
      }
      for (i = 1; i <= npending; i++) { row(i == 1 ? left : "", pending[i]) }
      npending = 0
    }
    END {
      for (i = 1; i <= npending; i++) row("", pending[i])
      flush_to(nsrc)
    }
  ' "$src" "$asm"
}

programs=()
if [ $# -gt 0 ]; then
  for name in "$@"; do programs+=("$programs_dir/$name.qx3"); done
else
  programs=("$programs_dir"/*.qx3)
fi
printf '%s\0' "${programs[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c 'run_one "$0"'

passed=0
failed=0
for src in "${programs[@]}"; do
  name=$(basename "$src" .qx3)
  dir="$work/$name"
  expected_out="$programs_dir/$name.out"
  expected_exit=$(tr -d '\r\n ' 2>/dev/null <"$programs_dir/$name.exit" || echo 0)
  actual_exit=$(tr -d '\r\n ' 2>/dev/null <"$dir/EXIT.TXT" || echo none)
  problem=$(cat "$dir/failure" 2>/dev/null || true)
  if [ -z "$problem" ] && ! cmp -s <(tr -d '\r' <"$expected_out") <(tr -d '\r' <"$dir/OUT.TXT"); then
    problem="output differs"
  fi
  if [ -z "$problem" ] && [ "$expected_exit" != "$actual_exit" ]; then
    problem="exit code differs"
  fi
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
    continue
  fi
  failed=$((failed + 1))
  echo "FAIL $name: $problem"
  echo "--- source | generated assembler (line in PROG.ASM)"
  if [ -f "$dir/PROG.ASM" ]; then
    side_by_side "$src" "$dir/PROG.ASM"
  else
    tr -d '\r' <"$src" | cat -n
  fi
  echo "--- compiler"; tr -d '\r' <"$dir/compile.log" | tail -5
  [ -s "$dir/nasm.log" ] && { echo "--- nasm"; cat "$dir/nasm.log"; }
  if [ -f "$dir/PROG.COM" ]; then
    echo "--- expected output | actual output (| < > mark the differences)"
    diff -y -t -W 100 <(tr -d '\r' <"$expected_out") <(tr -d '\r' <"$dir/OUT.TXT" 2>/dev/null)
    echo "--- exit code: expected $expected_exit, actual $actual_exit"
  fi
  echo
done
echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
