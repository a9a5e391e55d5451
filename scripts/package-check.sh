#!/usr/bin/env bash
# Checks what a user installs: `cmake --install` into a scratch prefix, and the
# Debian package made by CPack, unpacked into a scratch folder. Each installed
# compiler must find its configuration and header library in its own
# share/qndx/ and compile and assemble the bundled example and a program framed
# by the headers, from an empty folder. Nothing outside the
# scratch folders is changed.
#
# Usage: package-check.sh [BUILD_DIR]   (default: build, configured already)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# check_installed ROOT BIN: the compiler at ROOT/BIN/qndx, its files under ROOT.
check_installed() {
  local root=$1 exe="$1/$2/qndx" work
  for f in "$2/qndx" share/qndx/QUONDRAX.CFG share/man/man1/qndx.1 \
    share/doc/qndx/examples/hello.qx3 share/doc/qndx/README.md; do
    [ -f "$root/${f#/}" ] || { echo "package-check: $root lacks $f" >&2; return 1; }
  done
  [[ $(timeout 20 "$exe" --version) == "QUONDRAX Compiler "* ]] ||
    { echo "package-check: $exe --version" >&2; return 1; }
  work=$(mktemp -d -p "$scratch")
  cp "$root/share/doc/qndx/examples/hello.qx3" "$work/"
  (cd "$work" && timeout 20 "$exe" /NASM hello.qx3 HELLO.ASM </dev/null >console.txt 2>&1) ||
    { cat "$work/console.txt" >&2; echo "package-check: $exe failed" >&2; return 1; }
  if ! grep -qxF "$(realpath "$root")/share/qndx/QUONDRAX.CFG" "$work/console.txt" ||
    ! grep -qx "Reading Configfile..." "$work/console.txt"; then
    cat "$work/console.txt" >&2
    echo "package-check: $exe did not read its installed configuration" >&2
    return 1
  fi
  # A processor directive brings in the program frame of the installed
  # header library.
  printf '.386\r\n        mov ax, 1\r\n        DOSEXIT 0\r\n' >"$work/FRAMED.QX3"
  (cd "$work" && timeout 20 "$exe" /NASM FRAMED.QX3 FRAMED.ASM </dev/null >framed.txt 2>&1) ||
    { cat "$work/framed.txt" >&2; echo "package-check: $exe failed on FRAMED.QX3" >&2; return 1; }
  if ! grep -qx "Using header type: NASM-COM-REAL" "$work/framed.txt" ||
    ! grep -qi "^ *org 100h" "$work/FRAMED.ASM"; then
    cat "$work/framed.txt" >&2
    echo "package-check: $exe did not frame the program from its installed headers" >&2
    return 1
  fi
  if command -v nasm >/dev/null; then
    nasm -f bin -o "$work/HELLO.COM" "$work/HELLO.ASM"
    nasm -f bin -o "$work/FRAMED.COM" "$work/FRAMED.ASM"
  fi
  echo "package-check: $exe compiled the example and a framed program"
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_installed "$scratch/prefix" bin

rm -f "$build"/qndx_*.deb
(cd "$build" && timeout 300 cpack -G DEB >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; echo "package-check: cpack failed" >&2; exit 1; }
deb=$(ls "$build"/qndx_*.deb)
info=$(dpkg-deb --info "$deb")
[[ $info == *"Depends: "*libc6* ]] ||
  { echo "$info"; echo "package-check: no dependencies recorded" >&2; exit 1; }
dpkg-deb -x "$deb" "$scratch/deb"
check_installed "$scratch/deb/usr" bin
# The package's dependencies resolve on this machine (a dry run, as any user).
if command -v apt-get >/dev/null; then
  plan=$(timeout 120 apt-get install -s "$deb" 2>&1) || true
  [[ $plan == *"Inst qndx "* ]] ||
    { echo "$plan"; echo "package-check: apt-get cannot install $deb" >&2; exit 1; }
fi
echo "package-check: $(basename "$deb") passed"
