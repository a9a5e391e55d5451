// The virtual stack: a 64 KB budget for state saved around recursion.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "common/host.h"
#include "diag/reporter.h"

namespace qndx {

inline constexpr size_t kVirtualStackSize = 65536;

class VirtualStack {
 public:
  VirtualStack(Host&, diag::Reporter& reporter) : reporter_(reporter) {}

  // Charges a block of n bytes, rounded as 16-bit words; the fatal
  // "Out of virtual stack!" when it does not fit.
  void Push(size_t n);
  // Releases a block pushed with the same n; ends the run when the stack is
  // already empty.
  void Pop(size_t n);
  // Releases a block for a guard's destructor, which must not throw: below
  // the bottom, the imbalance is reported as a counted error instead.
  void Release(size_t n) noexcept;
  size_t used() const { return used_; }

  static constexpr size_t Rounded(size_t n) { return (n / 2 + 1) * 2; }

 private:
  diag::Reporter& reporter_;
  size_t used_ = 0;
};

// Saves an object on the virtual stack for the guard's lifetime and restores
// it on every way out of the scope.
template <typename T>
class SavedBlock {
  // The restore runs in the destructor, which must not throw.
  static_assert(std::is_nothrow_copy_assignable_v<T>, "a saved block is restored without throwing");

 public:
  SavedBlock(VirtualStack& stack, T& live, size_t charged_size)
      : stack_(stack), live_(live), size_(charged_size) {
    stack_.Push(size_);
    saved_ = live_;
  }
  ~SavedBlock() noexcept {
    live_ = saved_;
    stack_.Release(size_);
  }
  SavedBlock(const SavedBlock&) = delete;
  SavedBlock& operator=(const SavedBlock&) = delete;

 private:
  VirtualStack& stack_;
  T& live_;
  size_t size_;
  T saved_;
};

}  // namespace qndx
