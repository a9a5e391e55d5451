#include "control/operand_rewrite.h"

#include "common/text.h"
#include "control/external_calls.h"
#include "control/rewrite_kinds.h"
#include "diag/messages.h"
#include "driver/session.h"

namespace qndx::control {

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
  std::array<char, kTextCapacity>& copy = s.operands.work.operand_copy;
  if (text.size() > kMaxTextLength) {
    s.reporter.ReportMessage(diag::msg::kLineTooLong);
    text = text.substr(0, kMaxTextLength);
  }
  CopyText(text, copy.data(), copy.size());
  RewriteOperand(s, copy);
  return copy.data();
}

}  // namespace qndx::control
