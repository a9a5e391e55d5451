// State of the operand machinery: the counters behind generated names, the
// scope stack and tilde text, FUNCTABL and the evaluator's work buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/text.h"
#include "control/functable.h"

namespace qndx::control {

inline constexpr size_t kScopeDepth = 32;
inline constexpr size_t kScopeEntrySize = 128;
// The tilde text holds up to 511 characters.
inline constexpr size_t kTildeCapacity = 512;
inline constexpr uint8_t kNoCpuClass = 0xFF;
// Bytes charged on the virtual stack for the saved destination of a move.
inline constexpr size_t kMoveDestinationBlockSize = 512;

enum class ReturnLabel : uint8_t { kRet = 0, kRetc = 1, kRets = 2 };

// Scope names for "^"; the index wraps at 32 entries, entry 0 holds "_".
class ScopeStack {
 public:
  ScopeStack() { entries_[0][0] = '_'; }
  std::string_view Prefix() const { return entries_[depth_ % kScopeDepth].data(); }
  // Pushes name followed by "_", cut to fit an entry.
  void Push(std::string_view name);
  // A pop at depth 0 is ignored.
  void Pop() {
    if (depth_ > 0) --depth_;
  }
  uint32_t depth() const { return depth_; }

 private:
  std::array<std::array<char, kScopeEntrySize>, kScopeDepth> entries_{};
  uint32_t depth_ = 0;
};

// Counters and texts that start afresh with every pass.
struct PassNames {
  ScopeStack scopes;
  std::array<char, kTildeCapacity> tilde_text{};
  // Numbers the _TXT labels of text data; incremented before each use.
  uint32_t text_counter = 0;
  std::array<uint32_t, 3> return_counters{};  // by ReturnLabel
  uint32_t anonymous_locals = 0;
  std::array<uint32_t, 26> lettered_locals{};
  // Shared by every structure label; the first label of a pass is 0.
  int32_t struct_label_counter = -1;
  // The processor class of the latest processor directive: 0 for 8086, the
  // digit character otherwise, kNoCpuClass before the first one.
  uint8_t cpu_class = kNoCpuClass;
  // Numbers the _FPUC labels of FPU constant operands; the first is 0.
  int32_t fpu_constant_counter = -1;
  // The FPU expression constants given a data item under NASM syntax.
  std::set<std::string, std::less<>> fpu_expression_constants;
};

// Settings made by directives; they survive passes.
struct OperandSettings {
  uint8_t exe_kind = 0;
};

struct MoveDestination {
  std::array<char, kMoveDestinationBlockSize> text{};
};

struct OperandWork {
  // The copy that RewriteOperandCopy rewrites and returns.
  std::array<char, kLineCapacity> operand_copy{};
  // The destination of the move being compiled.
  MoveDestination move_destination;
  // The context text of the FUNCTABL call being expanded (%O of macros).
  std::array<char, kLineCapacity> function_context{};
};

struct OperandState {
  PassNames pass;
  OperandSettings settings;
  FuncTable functable;  // lives for the run
  OperandWork work;

  void ResetPass() { pass = PassNames{}; }
};

}  // namespace qndx::control
