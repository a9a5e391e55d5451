/*
 * Does the bookkeeping of the budget: a rounded byte count goes up and down, while the saved data
 * itself lies in the SavedBlock guards.
 */
#include "session/virtual_stack.h"

#include "common/run_stop.h"
#include "diag/messages.h"

namespace qndx {

void VirtualStack::Push(size_t n) {
  const size_t rounded = Rounded(n);
  // This message throws when reported, so a block that does not fit is not charged.
  if (used_ + rounded > kVirtualStackSize) reporter_.ReportMessage(diag::msg::kOutOfVirtualStack);
  used_ += rounded;
}

void VirtualStack::Pop(size_t n) {
  const size_t rounded = Rounded(n);
  if (rounded > used_) {
    reporter_.StopRun(diag::msg::kVirtualStackEmpty);
  }
  used_ -= rounded;
}

void VirtualStack::Release(size_t n) noexcept {
  const size_t rounded = Rounded(n);
  if (rounded <= used_) {
    used_ -= rounded;
    return;
  }
  used_ = 0;
  try {
    reporter_.ReportMessage(diag::msg::kVirtualStackEmpty);
  } catch (...) {
    // A console message does not throw; nothing may leave a destructor.
  }
}

}  // namespace qndx
