// State of macro definitions and calls: the argument list of the latest
// call, the body being recorded and the bodies whose definition failed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace qndx::labels {

inline constexpr size_t kArgumentBufferSize = 1015;
inline constexpr size_t kMaxArguments = 255;
// Bytes charged on the virtual stack for a saved argument list: the buffer,
// the count and the flag.
inline constexpr size_t kArgumentBlockSize = kArgumentBufferSize + 3;
// Body lines and bytes of expanded text one call may translate, its nested
// calls included: a bound on the work of macros that call themselves or each
// other many times over. A source may call macros any number of times.
inline constexpr uint32_t kMaxExpandedLinesPerCall = 262144;
inline constexpr uint64_t kMaxExpandedBytesPerCall = 16u << 20;
// Longest body line after its escapes are replaced.
inline constexpr size_t kMaxExpandedLineLength = 512;

// The arguments of a call, one after another, each NUL-terminated.
class ArgumentList {
 public:
  // Appends an argument; false (list unchanged) when it does not fit in the
  // buffer or the list holds kMaxArguments already.
  bool Append(std::string_view argument);
  // Argument index (0 for the first); empty when there is none.
  std::string_view Argument(size_t index) const;
  // Removes the first argument; the others move down by one.
  void DropFirst();
  uint16_t count() const { return count_; }
  bool has_part() const { return has_part_; }
  void set_has_part(bool on) { has_part_ = on; }

 private:
  std::array<char, kArgumentBufferSize> bytes_{};
  uint16_t used_ = 0;
  uint16_t count_ = 0;
  bool has_part_ = false;
};

// A multi-line body between its header and ENDM.
struct PendingBody {
  // The macro's record; nothing when the definition stores no body (store
  // off, name refused).
  std::optional<uint16_t> record;
  // Previous-body link, L, P and the parameter names.
  std::string header;
  // The recorded lines, joined by "%.".
  std::string text;
  // The body no longer fits in the label store (reported once).
  bool overflowed = false;
};

struct ExpansionBudget {
  uint32_t lines = kMaxExpandedLinesPerCall;
  uint64_t bytes = kMaxExpandedBytesPerCall;
};

struct MacroState {
  ArgumentList arguments;
  PendingBody pending;
  // What one outermost call may expand; kept over passes.
  ExpansionBudget budget;
  // Body lines and bytes of their expanded text in the latest outermost
  // call, and the calls under way.
  uint32_t expanded_lines = 0;
  uint64_t expanded_bytes = 0;
  uint32_t expansion_depth = 0;
  // Macro records created or updated in the run; none means no statement
  // can be a call.
  uint32_t definitions = 0;
  // Records of the macros defined in this pass: the first definition of a
  // pass links to no previous body, as in the first pass.
  std::set<uint16_t> defined_this_pass;
  // Offsets of bodies whose definition failed; kept for the run, as the
  // bodies are.
  std::set<uint16_t> failed_bodies;

  void ResetPass() {
    arguments = ArgumentList{};
    pending = PendingBody{};
    expanded_lines = 0;
    expanded_bytes = 0;
    expansion_depth = 0;
    defined_this_pass.clear();
  }
};

}  // namespace qndx::labels
