// Where directives call into the header library, which is not built yet.
// Until it exists the call does what is documented here.
#pragma once

#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::source {

// At the first processor directive of a pass: opens the header library,
// chooses the header section (from the header name, the NASM switches,
// the EXE kind and the target mode as they are now) and writes its CODE
// piece in place of the directive. No header library is read yet: nothing
// is written.
void BringInHeader(Session& s);

}  // namespace qndx::source
