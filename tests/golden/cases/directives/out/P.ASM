; Directives: settings, messages and includes in two passes.
nop; kept
mov eax,1
.486
from a
from b
db 1
last
