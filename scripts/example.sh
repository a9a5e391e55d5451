#!/usr/bin/env bash
# From source to a running program: builds qndx, compiles an example with
# /NASM into out/, assembles it with NASM into a .COM program, runs that
# headless in DOSBox and prints what it printed and its exit code.
#
# Usage: example.sh [NAME]   (an example of examples/, default hello)
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-hello}
[ -f "examples/$name.qx3" ] || { echo "example.sh: no examples/$name.qx3" >&2; exit 1; }
upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target qndx
mkdir -p out
cp "examples/$name.qx3" out/
cd out
rm -f EXIT.TXT OUT.TXT
echo "--- qndx /NASM $name.qx3 $upper.ASM"
../build/qndx /NASM "$name.qx3" "$upper.ASM"
echo "--- nasm -f bin -o $upper.COM $upper.ASM"
nasm -f bin -o "$upper.COM" "$upper.ASM"
printf '@ECHO OFF\r\n%s.COM > OUT.TXT\r\n' "$upper" >RUN.BAT
for k in $(seq 255 -1 0); do printf 'IF ERRORLEVEL %d GOTO E%d\r\n' "$k" "$k"; done >>RUN.BAT
for k in $(seq 0 255); do printf ':E%d\r\nECHO %d >EXIT.TXT\r\nGOTO END\r\n' "$k" "$k"; done >>RUN.BAT
printf ':END\r\n' >>RUN.BAT
cat >dosbox.conf <<CONF
[sdl]
output=surface
[dosbox]
memsize=4
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$PWD"
c:
CALL RUN.BAT
exit
CONF
echo "--- $upper.COM in DOSBox"
HOME="$PWD" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 60 dosbox -conf dosbox.conf -exit >dosbox.log 2>&1 || true
[ -f EXIT.TXT ] || { echo "example.sh: the program did not finish (out/dosbox.log)" >&2; exit 1; }
tr -d '\r' <OUT.TXT
echo "--- exit code $(tr -d '\r\n ' <EXIT.TXT)"
