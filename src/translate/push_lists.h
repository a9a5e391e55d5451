// PUSH and POP register lists: their expansion into instructions and the
// stack of the lists that bare POP statements restore.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::translate {

inline constexpr size_t kPushListEntries = 32;

// The lists of the PUSH statements, for the bare POP statements that pair
// with them. Entry i holds the list pushed at index i (modulo 32); an entry
// remembers its index, so a list overwritten by the 33rd unpopped PUSH is
// known to be lost instead of being popped in its place.
class PushListStack {
 public:
  enum class Status : uint8_t { kFound, kNone, kOverwritten };
  struct Popped {
    Status status;
    std::string_view list;  // valid until the next Push
  };

  void Push(std::string_view list);
  // A POP with a list of its own consumes an entry without reading it.
  void Drop() { --index_; }
  // An entry for a push that a POP with a list will close, made by another
  // statement than PUSH (the pushes of FOR loops).
  void Reserve() { ++index_; }
  // The list of the latest PUSH that has not been popped.
  Popped Pop();
  uint32_t index() const { return index_; }

 private:
  struct Entry {
    std::string list;
    uint32_t pushed_at = 0;
    bool used = false;
  };
  std::array<Entry, kPushListEntries> entries_{};
  // Wraps like the entries: 2^32 is a multiple of 32.
  uint32_t index_ = 0;
};

struct PushLists {
  PushListStack stack;
  // The list of the latest PUSH with a list, repeated by a bare PUSH.
  std::string last_list;
};

// One PUSH line (three for AS) per item, first item first. Each item is
// evaluated as an operand first.
void ExpandPushList(Session& s, std::string_view list);
// One POP line (three for AS) per item, last item first.
void ExpandPopList(Session& s, std::string_view list);

// "PUSH " list, "PUSH" alone, "POP " list, "POP" alone. Returns false when
// the statement is none of them.
bool TranslatePushPop(Session& s);

}  // namespace qndx::translate
