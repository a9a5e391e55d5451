#include "control/operand_rewrite.h"

#include "common/text.h"
#include "control/external_calls.h"
#include "control/rewrite_kinds.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

bool OperandRewriteMayApply(const Session& s, const TextSummary& summary) {
  // Any name may be one of the current package's.
  if (CurrentPackage(s) != 0) return true;
  // The other kinds' own gates below, in their order (OFFSET holds the
  // letters of OFS).
  static constexpr uint64_t kMasks[] = {
      TextSummary::MaskOf("^"),   TextSummary::MaskOf("~"),   TextSummary::MaskOf({&kUsageMark, 1}),
      TextSummary::MaskOf("PT"),  TextSummary::MaskOf("OFS"), TextSummary::MaskOf("SH"),
      TextSummary::MaskOf("RET"), TextSummary::MaskOf("@"),   TextSummary::MaskOf("ENDIF")};
  for (const uint64_t mask : kMasks) {
    if (summary.HasAllOf(mask)) return true;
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
