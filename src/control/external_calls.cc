#include "control/external_calls.h"

#include <string>

#include "control/rewrite_kinds.h"
#include "labels/packages.h"
#include "session/session.h"

namespace qndx::control {

bool QualifyPackageReferences(RewriteBuffer& b) {
  Session& s = b.session();
  std::string qualified;
  if (!labels::QualifyReferences(s.packages, s.labels, b.text(), qualified)) return false;
  // A text that would outgrow the buffer is refused (and reported).
  return b.Assign(qualified);
}

uint16_t CurrentPackage(const Session& s) { return s.packages.current(); }

}  // namespace qndx::control
