#!/usr/bin/env bash
# Golden tests: runs the compiler binary on each case under tests/golden/cases
# and compares its console output, exit code and written files.
#
# A case folder holds:
#   args         the command-line arguments, one per line
#   in/          files copied into the working directory first
#   console      the expected console output (times and memory sizes masked)
#   exit         the expected exit code
#   out/         files that must exist afterwards with exactly these bytes
set -u
qndx=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
bindir=$(dirname "$qndx")
sharedir=$(dirname "$bindir")/share/qndx/
failed=0
passed=0

mask() {
  sed -E -e "s#${bindir}/#<bin>/#g" -e "s#${sharedir}#<share>/#g" \
         -e 's/[0-9]+:[0-9]+\.[0-9][0-9]/T/g' \
         -e 's/^(Free mem(ory)? [a-z ]*: )[0-9]+ kB/\1N kB/'
}

for case_dir in "$here"/cases/*/; do
  name=$(basename "$case_dir")
  work=$(mktemp -d)
  [ -d "$case_dir/in" ] && cp -r "$case_dir/in/." "$work/"
  mapfile -t args < <(grep -v '^$' "$case_dir/args" 2>/dev/null || true)
  (cd "$work" && "$qndx" "${args[@]}" </dev/null >"$work/.console" 2>&1; echo $? >"$work/.exit")
  problems=""
  if ! diff -u "$case_dir/console" <(mask <"$work/.console") >"$work/.diff"; then
    problems+="console differs:\n$(cat "$work/.diff")\n"
  fi
  expected_exit=$(cat "$case_dir/exit")
  actual_exit=$(cat "$work/.exit")
  [ "$expected_exit" = "$actual_exit" ] || problems+="exit code $actual_exit, expected $expected_exit\n"
  if [ -d "$case_dir/out" ]; then
    while IFS= read -r -d '' f; do
      rel=${f#"$case_dir/out/"}
      if [ ! -f "$work/$rel" ]; then
        problems+="missing file $rel\n"
      elif ! cmp -s "$f" "$work/$rel"; then
        problems+="file $rel differs:\n$(diff -u <(cat -A "$f") <(cat -A "$work/$rel"))\n"
      fi
    done < <(find "$case_dir/out" -type f -print0)
  fi
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s\n%b\n' "$name" "$problems"
  fi
  rm -rf "$work"
done
echo "golden: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
