/*
 * Counts the space used on a virtual stack, reporting an overflow in Push and stopping the run on
 * an underflow in Pop.
 */
#include "translate/virtual_stack.h"

#include "common/run_stop.h"
#include "diag/messages.h"

namespace qndx::translate {

void VirtualStack::Push(size_t n) {
  const size_t rounded = Rounded(n);
  if (used_ + rounded > kVirtualStackSize) reporter_.ReportMessage(diag::msg::kOutOfVirtualStack);
  used_ += rounded;
}

void VirtualStack::Pop(size_t n) {
  // Rounds as Push does, so equal sizes cancel out exactly.
  const size_t rounded = Rounded(n);
  if (rounded > used_) {
    host_.ConsoleWrite("FATAL: Internal ERROR - Virtual stack already empty!\a\r\n");
    throw RunStop{2};
  }
  used_ -= rounded;
}

}  // namespace qndx::translate
