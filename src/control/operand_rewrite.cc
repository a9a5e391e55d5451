#include "control/operand_rewrite.h"

#include "common/text.h"
#include "control/external_calls.h"
#include "control/rewrite_kinds.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

namespace {

// A kind's gate: the characters that must all occur for it to apply, and one
// of them, rarely in plain operands, that stands for the gate in a first test.
struct Gate {
  std::string_view chars;
  char key;
};

// The other kinds' own gates, in their order (OFFSET holds the letters of
// OFS).
constexpr Gate kGates[] = {{"^", '^'},   {"~", '~'},   {{&kUsageMark, 1}, kUsageMark},
                           {"PT", 'T'},  {"OFS", 'F'}, {"SH", 'H'},
                           {"RET", 'T'}, {"@", '@'},   {"ENDIF", 'F'}};

constexpr bool KeysAreGateChars() {
  for (const Gate& g : kGates) {
    if (g.chars.find(g.key) == std::string_view::npos) return false;
  }
  return true;
}
static_assert(KeysAreGateChars());

// A text without any key passes none of the gates.
constexpr uint64_t kAnyKey = [] {
  uint64_t mask = 0;
  for (const Gate& g : kGates) mask |= TextSummary::MaskOf({&g.key, 1});
  return mask;
}();

}  // namespace

bool OperandRewriteMayApply(const Session& s, const TextSummary& summary) {
  // Any name may be one of the current package's.
  if (CurrentPackage(s) != 0) return true;
  if ((summary.bits() & kAnyKey) == 0) return false;
  for (const Gate& g : kGates) {
    if (summary.HasAll(g.chars)) return true;
  }
  return false;
}

bool RewriteOperand(Session& s, std::span<char> text) {
  RewriteBuffer b(s, text);
  const auto after = [&b](bool changed) {
    if (changed) b.Normalise();
  };
  after(ReplaceScopeMarks(b));
  after(ReplaceTildes(b));
  after(QualifyPackageReferences(b));
  after(ReplaceLineLabelMarks(b));
  while (ReplaceSizePrefix(b) == SizePrefix::kReplaced) b.Normalise();
  after(ReplaceWholeWord(b, "OFS", "OFFSET"));
  after(ReplaceWholeWord(b, "SH", "SHORT"));
  after(ReplaceReturnReferences(b, FirstWord::kRewritten));
  after(ReplaceLocalReferences(b, ReferenceForm::kOperand));
  after(ReplaceEndifReferences(b, ReferenceForm::kOperand));
  return !b.refused();
}

std::string_view RewriteOperandCopy(Session& s, std::string_view text) {
  std::array<char, kLineCapacity>& copy = s.operands.work.operand_copy;
  if (text.size() > kMaxLineLength) {
    s.reporter.ReportMessage(diag::msg::kLineTooLong);
    text = text.substr(0, kMaxLineLength);
  }
  CopyText(text, copy.data(), copy.size());
  RewriteOperand(s, copy);
  return copy.data();
}

}  // namespace qndx::control
