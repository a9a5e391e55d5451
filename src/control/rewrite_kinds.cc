#include "control/rewrite_kinds.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/text.h"
#include "control/generated_names.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

RewriteBuffer::RewriteBuffer(Session& s, std::span<char> buffer) : s_(s), buffer_(buffer) {
  length_ = strnlen(buffer_.data(), buffer_.size());
  if (length_ == buffer_.size()) buffer_[--length_] = '\0';
  limit_ = std::min(buffer_.size() - 1, std::max(kMaxLineLength, length_));
  summary_ = TextSummary(text());
}

RewriteBuffer::RewriteBuffer(Session& s, std::span<char> buffer, size_t length,
                             const TextSummary& summary)
    : s_(s), buffer_(buffer), length_(length), summary_(summary) {
  limit_ = std::min(buffer_.size() - 1, std::max(kMaxLineLength, length_));
}

void RewriteBuffer::Resync(size_t length, const TextSummary& summary) {
  length_ = length;
  summary_ = summary;
}

void RewriteBuffer::TextChanged(size_t length) {
  length_ = length;
  summary_ = TextSummary(text());
}

void RewriteBuffer::Resync() { TextChanged(strnlen(buffer_.data(), buffer_.size())); }

bool RewriteBuffer::Refuse() {
  if (!refused_) s_.reporter.ReportMessage(diag::msg::kLineTooLong);
  refused_ = true;
  return false;
}

bool RewriteBuffer::Replace(size_t pos, size_t count, std::string_view with) {
  const size_t length = length_;
  count = std::min(count, length - std::min(pos, length));
  if (length - count + with.size() > limit_) return Refuse();
  if (!ReplaceSpan(buffer_.data(), limit_ + 1, pos, count, with)) return Refuse();
  TextChanged(length - count + with.size());
  return true;
}

bool RewriteBuffer::Assign(std::string_view with) {
  if (with.size() > limit_) return Refuse();
  if (!with.empty()) std::memmove(buffer_.data(), with.data(), with.size());
  buffer_[with.size()] = '\0';
  if (with.size() + 1 < buffer_.size()) buffer_[with.size() + 1] = '\0';
  TextChanged(with.size());
  return true;
}

size_t RewriteBuffer::Normalise() {
  const size_t length = NormaliseBlanks(buffer_.data());
  if (length + 1 < buffer_.size()) buffer_[length + 1] = '\0';
  TextChanged(length);
  return length;
}

namespace {

enum class Action { kNone, kReplace, kReplaceThenStop, kStop };

struct Match {
  Action action = Action::kNone;
  size_t length = 0;
  std::string_view text;
};

// Runs match at every position outside quotes, left to right, and builds the
// rewritten text. Replacement texts are not searched again, but their quotes
// count for what follows them.
template <typename Matcher>
bool Substitute(RewriteBuffer& b, Matcher&& match) {
  const std::string_view in = b.text();
  char out[kLineCapacity];
  const size_t limit = std::min(b.limit(), sizeof(out) - 1);
  size_t n = 0;
  const auto put = [&](std::string_view t) {
    if (n + t.size() > limit) return false;
    if (!t.empty()) std::memcpy(out + n, t.data(), t.size());
    n += t.size();
    return true;
  };
  bool quoted = false;
  bool changed = false;
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] == '\'') {
      quoted = !quoted;
    } else if (!quoted) {
      const Match m = match(in, i);
      if (m.action == Action::kStop) break;
      if (m.action != Action::kNone) {
        if (!put(m.text)) return b.Refuse();
        quoted ^= (std::count(m.text.begin(), m.text.end(), '\'') & 1) != 0;
        i += m.length;
        changed = true;
        if (m.action == Action::kReplaceThenStop) break;
        continue;
      }
    }
    if (!put(in.substr(i, 1))) return b.Refuse();
    ++i;
  }
  if (!changed) return false;
  if (!put(in.substr(i))) return b.Refuse();
  return b.Assign({out, n});
}

bool WordStartsAt(std::string_view in, size_t i) { return i == 0 || !IsWordChar(in[i - 1]); }

bool IsWholeWordAt(std::string_view in, size_t i, std::string_view word) {
  const size_t end = i + word.size();
  return WordStartsAt(in, i) && StartsWithIgnoreCase(in.substr(i), word) &&
         (end == in.size() || !IsWordChar(in[end]));
}

// Callers first make sure that c occurs.
bool ReplaceCharacter(RewriteBuffer& b, char c, std::string_view with) {
  return Substitute(b, [&](std::string_view in, size_t i) {
    return in[i] == c ? Match{Action::kReplace, 1, with} : Match{};
  });
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

namespace internal {

bool ReplaceScopeMarks(RewriteBuffer& b) {
  return ReplaceCharacter(b, '^', b.session().operands.pass.scopes.Prefix());
}

bool ReplaceTildes(RewriteBuffer& b) {
  return ReplaceCharacter(b, '~', b.session().operands.pass.tilde_text.data());
}

bool ReplaceLineLabelMarks(RewriteBuffer& b) {
  Session& s = b.session();
  const GeneratedName name = MakeName(s, kUsageMarkSuffix, s.source.usage_mark_counter);
  return ReplaceCharacter(b, kUsageMark, name.text());
}

SizePrefix ReplaceSizePrefix(RewriteBuffer& b) {
  struct Size {
    char letter;
    std::string_view tasm;
    std::string_view nasm;
  };
  static constexpr Size kSizes[] = {
      {'B', "BYTE PTR ", "BYTE "},   {'W', "WORD PTR ", "WORD "},   {'D', "DWORD PTR ", "DWORD "},
      {'Q', "QWORD PTR ", "QWORD "}, {'T', "TBYTE PTR ", "TBYTE "},
  };
  const std::string_view t = b.text();
  size_t pos = FindTextOutsideQuotes(t, "PT[");
  size_t count = 3;  // the letter and "PT"; the "[" stays
  if (pos == std::string_view::npos) {
    pos = FindTextOutsideQuotes(t, "PT ");
    count = 4;  // the blank goes too
  }
  if (pos == std::string_view::npos) return SizePrefix::kNone;
  if (pos == 0) return SizePrefix::kStopped;
  const char letter = ToUpper(t[pos - 1]);
  for (const Size& size : kSizes) {
    if (size.letter != letter) continue;
    const bool nasm = b.session().options.nasm_syntax;
    return b.Replace(pos - 1, count, nasm ? size.nasm : size.tasm) ? SizePrefix::kReplaced
                                                                   : SizePrefix::kStopped;
  }
  return SizePrefix::kStopped;
}

bool ReplaceWholeWord(RewriteBuffer& b, std::string_view word, std::string_view with) {
  if (FindWordOutsideQuotes(b.text(), word) == std::string_view::npos) return false;
  return Substitute(b, [&](std::string_view in, size_t i) {
    return IsWholeWordAt(in, i, word) ? Match{Action::kReplace, word.size(), with} : Match{};
  });
}

bool ReplaceReturnReferences(RewriteBuffer& b, FirstWord first) {
  static constexpr std::string_view kWords[] = {"RET", "RETC", "RETS"};
  static constexpr std::string_view kSuffixes[] = {"_RET", "_RETC", "_RETS"};
  Session& s = b.session();
  std::optional<GeneratedName> name;
  return Substitute(b, [&](std::string_view in, size_t i) {
    if (!WordStartsAt(in, i) || (i == 0 && first == FirstWord::kKept)) return Match{};
    size_t end = i;
    while (end < in.size() && IsWordChar(in[end])) ++end;
    const std::string_view word = in.substr(i, end - i);
    for (size_t k = 0; k < 3; ++k) {
      if (!EqualsIgnoreCase(word, kWords[k])) continue;
      const uint32_t counter = s.operands.pass.return_counters[k];
      name.emplace(MakeName(s, kSuffixes[k], counter == 0 ? 1 : counter));
      return Match{Action::kReplace, word.size(), name->text()};
    }
    return Match{};
  });
}

bool ReplaceLocalReferences(RewriteBuffer& b, ReferenceForm form) {
  Session& s = b.session();
  std::optional<GeneratedName> name;
  return Substitute(b, [&](std::string_view in, size_t i) {
    if (in[i] != '@') return Match{};
    size_t j = i + 1;
    char letter = '\0';
    if (j < in.size() && IsLetter(in[j])) letter = ToUpper(in[j++]);
    if (form == ReferenceForm::kStatement && j < in.size() && in[j] != ' ' && in[j] != '-' &&
        !IsDigit(in[j])) {
      return Match{Action::kStop, 0, {}};
    }
    int64_t offset = 0;
    if (const std::optional<NumberPrefix> number = ReadNumberPrefix(in.substr(j))) {
      offset = number->value;
      j += number->length;
    }
    const PassNames& pass = s.operands.pass;
    if (letter == '\0') {
      name.emplace(MakeName(s, "_LOC_", pass.anonymous_locals + offset));
    } else {
      const char suffix[] = {'_', 'L', 'O', 'C', letter};
      name.emplace(MakeName(s, {suffix, sizeof(suffix)},
                            pass.lettered_locals[static_cast<size_t>(letter - 'A')] + offset));
    }
    return Match{form == ReferenceForm::kStatement ? Action::kReplace : Action::kReplaceThenStop,
                 j - i, name->text()};
  });
}

bool ReplaceEndifReferences(RewriteBuffer& b, ReferenceForm form) {
  // The statement form stops at the first ENDIF when it begins the text.
  const size_t first = FindWordOutsideQuotes(b.text(), "ENDIF");
  if (first == std::string_view::npos || (first == 0 && form == ReferenceForm::kStatement)) {
    return false;
  }
  const std::optional<uint32_t> if_label = CurrentIfLabel(b.session());
  if (!if_label) return false;
  const GeneratedName name = MakeStructLabel(b.session(), *if_label);
  return Substitute(b, [&](std::string_view in, size_t i) {
    if (!IsWholeWordAt(in, i, "ENDIF")) return Match{};
    if (form == ReferenceForm::kOperand) return Match{Action::kReplace, 5, name.text()};
    if (i == 0) return Match{Action::kStop, 0, {}};
    return Match{Action::kReplaceThenStop, 5, name.text()};
  });
}

}  // namespace internal

}  // namespace qndx::control
