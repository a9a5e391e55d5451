// Helpers shared by the condition compiler and the control structures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "control/generated_names.h"
#include "control/operand_state.h"
#include "session/virtual_stack.h"
#include "statement/statement_state.h"

namespace qndx {
struct Session;
}

namespace qndx::control {

using TextBuffer = std::array<char, kLineCapacity>;

// Charges a block of the given size on the virtual stack for the guard's
// lifetime: the state it stands for is kept in the caller's frame.
class VirtualCharge {
 public:
  VirtualCharge(VirtualStack& stack, size_t size) : stack_(stack), size_(size) {
    stack_.Push(size_);
  }
  ~VirtualCharge() noexcept { stack_.Release(size_); }
  VirtualCharge(const VirtualCharge&) = delete;
  VirtualCharge& operator=(const VirtualCharge&) = delete;

 private:
  VirtualStack& stack_;
  size_t size_;
};

// Shifts the output indentation by delta columns for the guard's lifetime
// when pretty output is on.
class IndentShift {
 public:
  IndentShift(Session& s, int delta);
  ~IndentShift();
  IndentShift(const IndentShift&) = delete;
  IndentShift& operator=(const IndentShift&) = delete;

 private:
  Session& s_;
  bool active_;
  int saved_ = 0;
};

// Copies text into buffer (cut to fit; text may lie in buffer) and
// normalises its blanks.
std::string_view LoadNormalised(TextBuffer& buffer, std::string_view text);

// The upper-case copy of text (quoted text unchanged) in buffer.
std::string_view UpperOf(TextBuffer& buffer, std::string_view text);

// The upper-case twin of text: text itself when it has no lower-case
// letter, else its copy in buffer as UpperOf makes it.
std::string_view UpperTwin(TextBuffer& buffer, std::string_view text);

// Copies text into buffer (cut to fit) without changing it.
std::string_view CopyInto(TextBuffer& buffer, std::string_view text);

// Emits the definition line of a label ("name:").
void DefineLabel(Session& s, std::string_view name);
void DefineStructLabel(Session& s, uint32_t number);
// Writes the line mnemonic + MakeStructLabel(s, number).
void JumpToStructLabel(Session& s, std::string_view mnemonic, uint32_t number);

// The statement text that block IF and WHILE read their condition from: the
// upper-case twin, or under NASM syntax, whose names are case-sensitive, the
// user's text. Both have the statement's length.
std::string_view ConditionSource(const Session& s, const statement::StatementBlock& b);

// "IF", "IFS", "IFN", "IFNS" or "IFSN" followed by a blank, on upper-case text.
bool StartsWithIfKeyword(std::string_view upper);

// Takes the next structure label number and gives its label.
GeneratedName NewStructLabel(Session& s);

}  // namespace qndx::control
