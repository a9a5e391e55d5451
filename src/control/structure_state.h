// State of the control structures: the IF, WHILE, REPEAT and FOR stacks,
// dead-branch skipping and the operands of the latest comparison.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "control/case_state.h"
#include "diag/reporter.h"
#include "statement/step_result.h"

namespace qndx::control {

// What a condition compilation tells its caller.
enum class ConditionResult : uint8_t {
  kNeverJumps = 0,     // nothing emitted; the jump is never taken
  kAlwaysJumps = 1,    // nothing emitted; the jump is always taken
  kCodeEmitted = 0xFF  // compare and jump instructions were emitted
};

// What a structure statement's recogniser did with the dispatcher's
// statement.

inline constexpr size_t kMaxIf = 64;
inline constexpr size_t kMaxWhile = 32;
inline constexpr size_t kMaxRepeat = 32;
inline constexpr size_t kMaxFor = 11;
// A FOR's closing text is translated as one line, so it is bounded by the
// line length.
inline constexpr size_t kForClosingMax = kMaxLineLength;
// Text after the FOR letters that a FOR statement keeps.
inline constexpr size_t kForTextMax = 254;
// The remembered operands hold 255 characters each.
inline constexpr size_t kComparedOperandCapacity = 256;

// Bytes charged on the virtual stack: the working block of a compound
// condition (text, upper-case copy, target, positions, skip label, counts)
// and the working area of a one-line IF or WHILE.
inline constexpr size_t kCompoundBlockSize = 1304;
inline constexpr size_t kOneLineAreaSize = 524;

// A stack of at most N entries, each with the place where it was opened.
template <typename T, size_t N>
class FixedStack {
 public:
  bool empty() const { return depth_ == 0; }
  bool full() const { return depth_ == N; }
  uint32_t depth() const { return depth_; }
  // Callers test full() first.
  void Push(T value, diag::Place opened = {}) {
    places_[depth_] = std::move(opened);
    entries_[depth_++] = std::move(value);
  }
  // Where the entry at index (0: the bottom) was opened.
  const diag::Place& PlaceAt(uint32_t index) const { return places_[index]; }
  // Callers test empty() first.
  T Pop() { return std::move(entries_[--depth_]); }
  // The entry above the top and its place, as the last Drop() left them
  // (their storage kept for reuse), and their push; callers test full() first.
  T& Next() { return entries_[depth_]; }
  diag::Place& NextPlace() { return places_[depth_]; }
  void PushNext() { ++depth_; }
  // Pops the top entry, leaving it in place as Next(); callers test empty() first.
  void Drop() { --depth_; }
  T& Top() { return entries_[depth_ - 1]; }
  const T& Top() const { return entries_[depth_ - 1]; }

 private:
  std::array<T, N> entries_{};
  std::array<diag::Place, N> places_{};
  uint32_t depth_ = 0;
};

struct IfLevel {
  // The else label until the ELSE, then the end label.
  uint32_t pending = 0;
  ConditionResult result = ConditionResult::kCodeEmitted;
};

// Dead-branch skipping: while active, every statement goes to SkipFilter.
struct SkipMode {
  bool active = false;
  // IF structures open inside the skipped region, 1 when skipping starts.
  uint32_t nesting = 0;
  // The skipped region is inside a raw assembler section.
  bool raw_section = false;
};

// Per-pass state: everything starts empty with each pass.
struct StructurePass {
  FixedStack<IfLevel, kMaxIf> ifs;
  FixedStack<uint32_t, kMaxWhile> whiles;    // top label numbers
  FixedStack<uint32_t, kMaxRepeat> repeats;  // top label numbers
  FixedStack<std::string, kMaxFor> fors;     // closing texts
  CasePass cases;
  SkipMode skip;
  // Where the procedures and WITH blocks still open were opened; they share
  // the scope stack with other scopes, which need no closing.
  std::vector<diag::Place> procedures;
  std::vector<diag::Place> withs;
};

// The operands of the latest two-operand comparison; kept from statement to
// statement, and emptied at the start of a pass so that both passes compile
// a comparison alike.
struct ComparedOperands {
  std::array<char, kComparedOperandCapacity> left{};
  std::array<char, kComparedOperandCapacity> right{};
};

struct StructureState {
  StructurePass pass;
  ComparedOperands last_compared;

  void ResetPass() {
    pass = StructurePass{};
    last_compared = ComparedOperands{};
  }
};

}  // namespace qndx::control
