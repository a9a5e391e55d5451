#include "control/external_calls.h"

#include "common/text.h"
#include "control/rewrite_kinds.h"

namespace qndx::control {

bool QualifyPackageReferences(RewriteBuffer&) { return false; }

uint16_t CurrentPackage(const Session&) { return 0; }

void ClearMacroArguments(Session&) {}

bool SubstituteFunctionResult(Session&, std::string_view result, std::span<char> out) {
  return CopyText(result, out.data(), out.size()) == result.size();
}

std::optional<ConstantResult> EvaluateConstantExpression(Session&, std::string_view) {
  return std::nullopt;
}

std::optional<std::string_view> FormatFloatText(ExtendedValue, std::span<char>) {
  return std::nullopt;
}

}  // namespace qndx::control
