#!/usr/bin/env bash
# The editor settings of editors/ (and the README, which shows them) against
# real diagnostics: a fixture with warnings and errors in a source and in an
# included file is compiled, and the Vim compiler file (run in Vim) and the
# VS Code problem matcher (its pattern run in Node) must find every
# diagnostic, in the console output and in the error file, with its file,
# line, kind and message.
#
# Usage: run.sh QNDX
set -u
qndx=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

mkdir -p "$work/SUB"
printf '%s\r\n' "; diagnostics for the editor formats" ".OUTWarning: look here" \
  "Mov AX,1 */" "INCLUDE SUB/PART.INC" ".OUTError: stop here" >"$work/PROG.QX3"
printf '%s\n' "nop" "*/" >"$work/SUB/PART.INC"
printf 'INCLUDE LOOP.QX3\r\n' >"$work/LOOP.QX3"
(cd "$work" && "$qndx" /NASM PROG.QX3 PROG.ASM PROG.ERR </dev/null >console.txt 2>&1)
(cd "$work" && "$qndx" /NASM LOOP.QX3 LOOP.ASM LOOP.ERR </dev/null >loop.txt 2>&1)
expected_prog='PROG.QX3|2|W|look here
PROG.QX3|3|E|Found */ without beginning /* !
SUB/PART.INC|2|E|Found */ without beginning /* !
PROG.QX3|5|E|stop here'
expected_loop='LOOP.QX3|1|E|Out of virtual stack!'

check() {
  local what=$1 actual=$2 expected=$3
  if [ "$actual" != "$expected" ]; then
    failed=$((failed + 1))
    printf 'FAIL %s\nexpected:\n%s\nfound:\n%s\n' "$what" "$expected" "$actual"
  fi
}

for listing in console.txt PROG.ERR loop.txt LOOP.ERR; do
  expected=$expected_prog
  [[ $listing == [Ll][Oo]* ]] && expected=$expected_loop
  rm -f "$work/qf.txt"
  (cd "$work" && timeout 30 vim -es -N -u NONE -i NONE \
    --cmd "set rtp^=$root/editors/vim" -c 'compiler qndx' -c "cgetfile $listing" \
    -c 'call writefile(map(filter(getqflist(), "v:val.valid"), "bufname(v:val.bufnr).\"|\".v:val.lnum.\"|\".toupper(v:val.type).\"|\".v:val.text"), "qf.txt")' \
    -c 'qa!' </dev/null >/dev/null 2>&1)
  check "vim on $listing" "$(cat "$work/qf.txt" 2>/dev/null)" "$expected"

  found=$(cd "$work" && timeout 30 node -e '
    const fs = require("fs");
    const tasks = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
    const m = tasks.tasks[0].problemMatcher, p = m.pattern, re = new RegExp(p.regexp);
    for (const line of fs.readFileSync(process.argv[2], "latin1").split(/\r?\n/)) {
      const g = re.exec(line);
      if (!g) continue;
      if (!fs.existsSync(g[p.file])) { console.log("no file " + g[p.file]); continue; }
      const severity = g[p.severity].toLowerCase() === "warning" ? "W" : "E";
      console.log([g[p.file], g[p.line], severity, g[p.message]].join("|"));
    }' "$root/editors/vscode/tasks.json" "$listing")
  check "VS Code pattern on $listing" "$found" "$expected"
done

# The README shows the same settings.
for line in "$(grep -F 'CompilerSet errorformat=' "$root/editors/vim/compiler/qndx.vim")" \
  "$(grep -F '"regexp"' "$root/editors/vscode/tasks.json" | sed 's/^ *//')"; do
  grep -qF -- "$line" "$root/README.md" || {
    failed=$((failed + 1))
    echo "FAIL README lacks: $line"
  }
done

echo "editors: $failed failed"
[ "$failed" -eq 0 ]
