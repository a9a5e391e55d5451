#!/usr/bin/env bash
# Line-end twins: every test source is compiled as it is stored (CR LF) and
# again with its text files turned into LF-only twins. Console, exit code and
# every file the compiler writes must be the same for both.
#
# Sources: the golden cases (their in/ folder and args), the end-to-end
# programs and the examples (each with /NASM in one pass and in two passes,
# with the shipped configuration and header library beside them).
# Text files are those with the extensions the compiler reads as lines; data
# files for the raw-data include keep their bytes.
#
# Usage: run.sh QNDX
set -u
qndx=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
text_files='.*\.([Qq][Xx][3Oo]|[Ii][Nn][Cc]|[Ll][Ii][Bb]|[Pp][Mm][Ll]|[Cc][Ff][Gg]|[Hh]|[Hh][Dd][Rr]|[Ii][Nn][Dd])$'
passed=0
failed=0

# twin NAME INPUT_DIR ARGS...: INPUT_DIR holds the files the run starts with.
twin() {
  local name=$1 input=$2
  shift 2
  local dir="$work/$name" problems="" converted=0
  mkdir -p "$dir/crlf" "$dir/lf"
  cp -pr "$input/." "$dir/crlf/"
  cp -pr "$input/." "$dir/lf/"
  while IFS= read -r -d '' f; do
    if grep -q $'\r$' "$f"; then
      sed -i 's/\r$//' "$f"
      touch -r "$dir/crlf/${f#"$dir/lf/"}" "$f"
      converted=$((converted + 1))
    fi
  done < <(find "$dir/lf" -type f -regextype posix-extended -regex "$text_files" -print0)
  (cd "$dir/crlf" && find . -type f | sort >"$dir/inputs")
  for side in crlf lf; do
    (
      cd "$dir/$side" || exit
      for package in ${packages:-}; do "$qndx" /NASM /QXO "$package" </dev/null; done
      "$qndx" "$@" </dev/null
    ) >"$dir/$side.raw" 2>&1
    echo $? >"$dir/$side.exit"
    sed -E 's/[0-9]+:[0-9]+\.[0-9][0-9]/T/g' "$dir/$side.raw" >"$dir/$side.console"
  done
  [ "$converted" -gt 0 ] || problems+="no text file with CR LF line ends to turn into LF\n"
  cmp -s "$dir/crlf.exit" "$dir/lf.exit" ||
    problems+="exit code $(cat "$dir/lf.exit") with LF, $(cat "$dir/crlf.exit") with CR LF\n"
  if ! diff -u "$dir/crlf.console" "$dir/lf.console" >"$dir/console.diff"; then
    problems+="console differs:\n$(cat "$dir/console.diff")\n"
  fi
  local written
  written=$( (cd "$dir/crlf" && find . -type f; cd "$dir/lf" && find . -type f) | sort -u |
    comm -23 - "$dir/inputs")
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    if [ ! -f "$dir/crlf/$f" ] || [ ! -f "$dir/lf/$f" ]; then
      problems+="$f written on one side only\n"
    elif ! cmp -s "$dir/crlf/$f" "$dir/lf/$f"; then
      problems+="$f differs:\n$(diff <(cat -A "$dir/crlf/$f") <(cat -A "$dir/lf/$f") | head -20)\n"
    fi
  done <<<"$written"
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s (%s)\n%b\n' "$name" "$*" "$problems"
  fi
}

for case_dir in "$root"/tests/golden/cases/*/; do
  [ -d "$case_dir/in" ] || continue
  mapfile -t args < <(grep -v '^$' "$case_dir/args" 2>/dev/null || true)
  twin "golden-$(basename "$case_dir")" "$case_dir/in" "${args[@]}"
done

# twin_program NAME SOURCE [FILE...]: one and two passes with /NASM, after
# the packages that SOURCE's NAME.packages lists (compiled with /NASM /QXO).
twin_program() {
  local name=$1 source=$2
  shift 2
  local input="$work/input-$name" list="${source%.qx3}.packages"
  mkdir -p "$input"
  cp -p "$source" "$input/PROG.QX3"
  for file in "$@"; do [ -f "$file" ] && cp -p "$file" "$input/"; done
  # The shipped configuration and header library, read from the current
  # directory, so that their LF twins are read too.
  cp -p "$root"/share/qndx/* "$input/"
  local packages=""
  [ -f "$list" ] && packages=$(tr -d '\r' <"$list")
  twin "$name" "$input" /NASM PROG.QX3 PROG.ASM
  twin "$name-2" "$input" /2 /NASM PROG.QX3 PROG.ASM
}

programs="$root/tests/e2e/programs"
for src in "$programs"/*.qx3; do
  twin_program "e2e-$(basename "$src" .qx3)" "$src" "$programs"/*.inc "$programs"/*.lib \
    "$programs"/*.bin
done
for src in "$root"/examples/*.qx3; do
  twin_program "example-$(basename "$src" .qx3)" "$src"
done

echo "twins: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
