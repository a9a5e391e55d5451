" Vim compiler file for qndx. Put this folder on 'runtimepath' (or copy the
" file to ~/.vim/compiler/), then ":compiler qndx" and ":make" compile the
" current file with /NASM and list its diagnostics in the quickfix window.
" The second form of each line reads the error file (no blanks before ";[",
" CR LF line ends).
if exists("current_compiler")
  finish
endif
let current_compiler = "qndx"
if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif
CompilerSet makeprg=qndx\ /NASM\ %
CompilerSet errorformat=%tarning:\ %m\ \ ;[%f#%l],%tarning:\ %m;[%f#%l]%.%#,
      \%trror:\ %m\ \ ;[%f#%l],%trror:\ %m;[%f#%l]%.%#,
      \Internal\ %trror:\ %m\ \ ;[%f#%l],Internal\ %trror:\ %m;[%f#%l]%.%#,
      \FATAL\ %trror:\ %m\ \ ;[%f#%l],FATAL\ %trror:\ %m;[%f#%l]%.%#,
      \%-G%.%#
