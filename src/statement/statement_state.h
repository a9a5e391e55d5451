// The statement being translated: the line copy, the statement and its
// upper-case twin, and the dispatcher's working state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/text.h"

namespace qndx {
struct Session;
}

namespace qndx::statement {

// Longest text the line copy and the statement buffer hold; the statement
// buffer ends with two terminators.
inline constexpr size_t kStatementMaxLength = kLineCapacity - 2;
// Bytes charged on the virtual stack for a saved StatementBlock.
inline constexpr size_t kStatementStateBlockSize = 1558;
inline constexpr uint16_t kNoNextStatement = 0xFFFF;

// The block that nested translation saves and restores whole. Plain bytes,
// so that saving it never allocates.
struct StatementBlock {
  // The line being translated, cut at each "//" as its statements are split off.
  char line[kLineCapacity];
  // The current statement, blanks normalised, in the user's case.
  char statement[kLineCapacity];
  // The statement with everything outside single quotes in upper case, at
  // the same offsets.
  char upper[kLineCapacity];
  uint16_t statement_start;   // in line
  uint16_t next_statement;    // in line, or kNoNextStatement
  uint16_t statement_length;  // of statement and upper
  // First "//" outside quotes in upper, or statement_length when none.
  uint16_t slash_position;
  // Length of the first word (up to the first blank), and whether nothing
  // follows it.
  uint16_t first_word_length;
  bool first_word_alone;
  // The line copy from the statement start on is normalised already, but
  // for one blank in front (the rest of a normalised line behind a "//").
  bool line_normalised;
  // What the statement holds outside quotes, and a number that changes
  // whenever the statement does; both kept by RefreshUpper.
  TextSummary summary;
  uint32_t revision;

  std::string_view Statement() const { return {statement, statement_length}; }
  std::string_view Upper() const { return {upper, statement_length}; }
};
static_assert(std::is_trivially_copyable_v<StatementBlock>);

// The source line being translated, as the file processor holds it; the
// translators see the file processor's line only through this view. The
// buffers live as long as the session, so the view is made once with it.
class SourceLine {
 public:
  SourceLine() = default;
  SourceLine(const char* text, size_t text_capacity, char* comment, const char* tag,
             const uint16_t* tag_length, const bool* from_library)
      : text_(text),
        text_capacity_(text_capacity),
        comment_(comment),
        tag_(tag),
        tag_length_(tag_length),
        from_library_(from_library) {}

  // The line's text as it stands (NUL-terminated).
  const char* text() const { return text_; }
  size_t text_capacity() const { return text_capacity_; }
  // The line's comment, which goes out behind the first statement passed
  // through; empty once written.
  std::string_view comment() const { return comment_; }
  bool has_comment() const { return comment_[0] != '\0'; }
  void DropComment() { comment_[0] = '\0'; }
  // Ends every output line that the source line makes.
  std::string_view tag() const { return {tag_, tag_length_ == nullptr ? 0u : *tag_length_}; }
  // The line belongs to a library, whose unused procedures are dropped.
  bool from_library() const { return *from_library_; }

 private:
  const char* text_ = "";
  size_t text_capacity_ = 1;
  char* comment_ = nullptr;
  const char* tag_ = "";
  const uint16_t* tag_length_ = nullptr;
  const bool* from_library_ = nullptr;
};

struct StatementState {
  SourceLine source;
  StatementBlock block{};
  // Lines written after the current statement (post-increment results).
  std::string post_statement;
  // Whether the dispatcher skips the steps that cannot act on a statement
  // (its first character or summary rules them out). Off, every step is
  // tried: the same translation, slower; tests compare the two.
  bool screen_steps = true;
  // The needs that statements met, by their summary and the facts beside it
  // (statements repeat, and working the needs out costs more than a look).
  struct NeedsMemo {
    uint64_t summary = 0;
    uint8_t facts = 0xFF;  // none yet
    uint64_t steps = 0;
  };
  std::array<NeedsMemo, 256> needs_memo{};  // in pairs of places
  // Counts the nested translations: a statement whose step nested some is
  // screened anew.
  uint32_t nested_translations = 0;
  // The dispatcher's TranslateNested, installed by TranslateLine. The
  // structure statements and the operand evaluator lie below the dispatcher
  // and translate text as a line of its own through it.
  void (*translate_nested)(Session& s, std::string_view text) = nullptr;
  void TranslateNested(Session& s, std::string_view text) const { translate_nested(s, text); }
  // The dispatcher's TranslatePlainLine: the same translation for a line
  // whose statements need none of the statement block, else nothing (false).
  bool (*translate_plain)(Session& s, std::string_view text) = nullptr;
  bool TranslatePlain(Session& s, std::string_view text) const {
    return translate_plain != nullptr && translate_plain(s, text);
  }
};

}  // namespace qndx::statement
