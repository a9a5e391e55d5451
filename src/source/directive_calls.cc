/*
 * Takes the session and returns at once, changing nothing in it.
 */
#include "source/directive_calls.h"

namespace qndx::source {

void BringInHeader(Session&) {}

}  // namespace qndx::source
