// The shorthand replacements shared by statement and operand rewriting.
// Each works on a NUL-terminated text in place, skips quoted text and
// returns whether it changed the text; the caller renormalises.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "common/text.h"

namespace qndx {
struct Session;
}

namespace qndx::control {

// A text being rewritten, bounded at 512 characters (or the buffer's
// capacity, or its length at the start when that is longer). A replacement
// past the bound is refused, reported once with "Line too long!", and the
// text stays as it was. The buffer keeps the text's length and summary, so
// a kind of replacement whose characters do not occur is skipped at once.
class RewriteBuffer {
 public:
  RewriteBuffer(Session& s, std::span<char> buffer);
  // A buffer whose text's length and summary are known already.
  RewriteBuffer(Session& s, std::span<char> buffer, size_t length, const TextSummary& summary);

  Session& session() const { return s_; }
  std::string_view text() const { return {buffer_.data(), length_}; }
  size_t limit() const { return limit_; }
  bool refused() const { return refused_; }
  // What the text holds outside quotes.
  const TextSummary& summary() const { return summary_; }

  // Replaces count characters at pos by text (which must not lie in the
  // buffer). False when refused.
  bool Replace(size_t pos, size_t count, std::string_view text);
  // Makes the buffer hold text (at most limit() characters).
  bool Assign(std::string_view text);
  // Normalises blanks; returns the new length.
  size_t Normalise();
  // Takes up a text that was written into the buffer by other means.
  void Resync();
  void Resync(size_t length, const TextSummary& summary);
  // Records a refusal (reported once).
  bool Refuse();

 private:
  void TextChanged(size_t length);

  Session& s_;
  std::span<char> buffer_;
  size_t length_ = 0;
  size_t limit_;
  TextSummary summary_;
  bool refused_ = false;
};

// The kinds of replacement. Each first tests, inline, that the characters
// it looks for occur in the text, so a text without them costs only that
// test; the replacing itself is in internal.
enum class SizePrefix { kNone, kReplaced, kStopped };
enum class FirstWord { kRewritten, kKept };
enum class ReferenceForm { kStatement, kOperand };
namespace internal {
bool ReplaceScopeMarks(RewriteBuffer& b);
bool ReplaceTildes(RewriteBuffer& b);
bool ReplaceLineLabelMarks(RewriteBuffer& b);
SizePrefix ReplaceSizePrefix(RewriteBuffer& b);
bool ReplaceWholeWord(RewriteBuffer& b, std::string_view word, std::string_view with);
bool ReplaceReturnReferences(RewriteBuffer& b, FirstWord first);
bool ReplaceLocalReferences(RewriteBuffer& b, ReferenceForm form);
bool ReplaceEndifReferences(RewriteBuffer& b, ReferenceForm form);
}  // namespace internal

// "^": the scope prefix.
inline bool ReplaceScopeMarks(RewriteBuffer& b) {
  return b.summary().Has('^') && internal::ReplaceScopeMarks(b);
}
// "~": the tilde text (with an empty tilde text the "~" is deleted).
inline bool ReplaceTildes(RewriteBuffer& b) {
  return b.summary().Has('~') && internal::ReplaceTildes(b);
}
// "«" (0AEh): the latest line label, base + "_SEU" + the usage-mark counter.
inline bool ReplaceLineLabelMarks(RewriteBuffer& b) {
  return b.summary().Has(kUsageMark) && internal::ReplaceLineLabelMarks(b);
}

// One size prefix: the first "PT[" outside quotes, else the first "PT ",
// with its size letter in front. kStopped when that letter is no size
// letter (or the text was too long): no later prefix is rewritten.
inline SizePrefix ReplaceSizePrefix(RewriteBuffer& b) {
  return b.summary().HasAll("PT") ? internal::ReplaceSizePrefix(b) : SizePrefix::kNone;
}

// Every whole word (any case) becomes with.
inline bool ReplaceWholeWord(RewriteBuffer& b, std::string_view word, std::string_view with) {
  return b.summary().HasAll(word) && internal::ReplaceWholeWord(b, word, with);
}

// The whole words RET, RETC and RETS: base + "_RET", "_RETC" or "_RETS" and
// the current counter, 1 when it is 0. kKept leaves a word at the start of
// the text alone.
inline bool ReplaceReturnReferences(RewriteBuffer& b, FirstWord first) {
  return b.summary().HasAll("RET") && internal::ReplaceReturnReferences(b, first);
}

// Local-label references "@", "@" + letter, each with an optional number.
// kStatement: every reference whose "@" (or letter) is followed by the end,
// a blank, a digit or "-"; the first one that is not stops the scan.
// kOperand: only the first "@", whatever follows it.
inline bool ReplaceLocalReferences(RewriteBuffer& b, ReferenceForm form) {
  return b.summary().Has('@') && internal::ReplaceLocalReferences(b, form);
}

// The whole word ENDIF while an IF is open: the innermost IF's label.
// kStatement: only the first ENDIF, and not at the start of the text.
// kOperand: every ENDIF.
inline bool ReplaceEndifReferences(RewriteBuffer& b, ReferenceForm form) {
  return b.summary().HasAll("ENDIF") && internal::ReplaceEndifReferences(b, form);
}

}  // namespace qndx::control
