// FILE statements: the DOS file services as one-word operations on a
// current file handle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::control {

inline constexpr size_t kDeclaredHandlesCapacity = 1024;
// The file that receives the declarations of handle variables.
inline constexpr std::string_view kHandleVariableFile = "VAR.IND";

// The names declared as handle variables: entries of a length byte and the
// name, in 1,024 bytes.
class DeclaredHandles {
 public:
  bool Contains(std::string_view name) const;
  // Records name; false when it does not fit (the list is full, or the name
  // is longer than a length byte counts).
  bool Add(std::string_view name);
  uint16_t count() const { return count_; }

 private:
  std::array<char, kDeclaredHandlesCapacity> bytes_{};
  size_t used_ = 0;
  uint16_t count_ = 0;
};

struct FileStatementState {
  // The handle operand of the latest FILE statement that named one; kept
  // for the run.
  std::string current_handle;
  // Handle variables declared in this pass.
  DeclaredHandles declared;

  void ResetPass() { declared = DeclaredHandles{}; }
};

// Translates a statement that begins with FILE; upper is its upper-case
// twin behind "FILE", text the same in the user's case. Returns false when
// it is not a file statement (nothing is written then).
bool FileStatement(Session& s, std::string_view upper, std::string_view text);

// FILECLOSE=list: closes each handle of the comma-separated list; an empty
// item closes the current handle, any other becomes the current handle.
void CloseFiles(Session& s, std::string_view list);

}  // namespace qndx::control
