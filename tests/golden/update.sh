#!/usr/bin/env bash
# Rewrites the expected console and files of every golden case from the
# binary's current behaviour; review the result with git diff.
set -eu
qndx=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
bindir=$(dirname "$qndx")
sharedir=$(dirname "$bindir")/share/qndx/
for case_dir in "$here"/cases/*/; do
  work=$(mktemp -d)
  [ -d "$case_dir/in" ] && cp -r "$case_dir/in/." "$work/"
  mapfile -t args < <(grep -v '^$' "$case_dir/args" 2>/dev/null || true)
  (cd "$work" && "$qndx" "${args[@]}" </dev/null >"$work/.console" 2>&1; echo $? >"$case_dir/exit") || true
  sed -E -e "s#${bindir}/#<bin>/#g" -e "s#${sharedir}#<share>/#g" -e 's/[0-9]+:[0-9]+\.[0-9][0-9]/T/g' \
    -e 's/^(Free mem(ory)? [a-z ]*: )[0-9]+ kB/\1N kB/' "$work/.console" >"$case_dir/console"
  if [ -d "$case_dir/out" ]; then
    while IFS= read -r -d '' f; do
      rel=${f#"$case_dir/out/"}
      if [ -f "$work/$rel" ]; then cp "$work/$rel" "$f"; else rm "$f"; fi
    done < <(find "$case_dir/out" -type f -print0)
  fi
  rm -rf "$work"
done
