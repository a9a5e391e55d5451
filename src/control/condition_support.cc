/*
 * Supplies shared steps for compiling conditions: temporary indentation, text copied or
 * upper-cased into buffers the caller owns, and label lines. The returned views point into those
 * buffers or into the input, so they last no longer than either. A jump and its label definition
 * meet only through the same structure number, which both spell with the same cut base name and
 * suffix.
 */
#include "control/condition_support.h"

#include <cstring>

#include "common/text.h"
#include "session/session.h"

namespace qndx::control {

IndentShift::IndentShift(Session& s, int delta) : s_(s), active_(s.settings.pretty_indent) {
  if (!active_) return;
  // The old width is put back as it was, so nested guards must end in reverse order.
  saved_ = s_.writer.indent_width();
  s_.writer.set_indent_width(saved_ + delta);
}

IndentShift::~IndentShift() {
  if (active_) s_.writer.set_indent_width(saved_);
}

std::string_view LoadNormalised(TextBuffer& buffer, std::string_view text) {
  CopyText(text, buffer.data(), buffer.size());
  return {buffer.data(), NormaliseBlanks(buffer.data())};
}

std::string_view UpperOf(TextBuffer& buffer, std::string_view text) {
  // Cutting first keeps the copy in bounds and the returned length right.
  text = text.substr(0, buffer.size() - 1);
  UpperCopyKeepQuotes(text, buffer.data());
  return {buffer.data(), text.size()};
}

std::string_view UpperTwin(TextBuffer& buffer, std::string_view text) {
  for (const char c : text) {
    if (c >= 'a' && c <= 'z') return UpperOf(buffer, text);
  }
  return text;
}

std::string_view CopyInto(TextBuffer& buffer, std::string_view text) {
  return {buffer.data(), CopyText(text, buffer.data(), buffer.size())};
}

void DefineLabel(Session& s, std::string_view name) {
  // The extra byte leaves room for the colon after a name cut to kLineCapacity.
  char line[kLineCapacity + 1];
  const size_t n = CopyText(name, line, sizeof(line) - 1);
  line[n] = ':';
  s.emitter.EmitLine({line, n + 1});
}

// MakeStructLabel's name is written straight into the line, without a copy.
void DefineStructLabel(Session& s, uint32_t number) {
  char digits[12];
  s.emitter.EmitParts({std::string_view(s.options.base_name).substr(0, kGeneratedBaseMax),
                       kStructLabelSuffix, FormatDecimal(number, digits), ":"});
}

void JumpToStructLabel(Session& s, std::string_view mnemonic, uint32_t number) {
  char digits[12];
  // Nothing is put between mnemonic and label, so the mnemonic must bring its own blank.
  s.emitter.EmitParts({mnemonic, std::string_view(s.options.base_name).substr(0, kGeneratedBaseMax),
                       kStructLabelSuffix, FormatDecimal(number, digits)});
}

std::string_view ConditionSource(const Session& s, const statement::StatementBlock& b) {
  return s.options.nasm_syntax ? b.Statement() : b.Upper();
}

bool StartsWithIfKeyword(std::string_view upper) {
  for (const std::string_view form : {"IF ", "IFS ", "IFN ", "IFNS ", "IFSN "}) {
    if (upper.starts_with(form)) return true;
  }
  return false;
}

GeneratedName NewStructLabel(Session& s) { return MakeStructLabel(s, NextStructLabel(s)); }

}  // namespace qndx::control
