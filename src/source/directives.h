// Directives of the source that the file processor obeys.
#pragma once

namespace qndx {
struct Session;
}

namespace qndx::source {

// The include directives (INCLUDE, INCLUDEPROC). Returns true when the
// current line was one of them and is consumed.
bool IncludeDirectives(Session& s);

}  // namespace qndx::source
