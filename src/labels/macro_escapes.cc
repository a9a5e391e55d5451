/*
 * Expands the "%" escapes of one line in a single pass from left to right. Run copies plain
 * characters and gives the character behind a "%" to Escape, which adds text, sets the recursion
 * flag or passes argument escapes on to ArgumentEscape. They share the read position pos_, and
 * inserted text is not scanned again. The argument list belongs to the caller, so a shift by %<
 * outlasts the line.
 */
#include "labels/macro_escapes.h"

#include <optional>

#include "common/text.h"
#include "diag/messages.h"

namespace qndx::labels {

namespace {

bool IsArgumentDigit(char c) { return c >= '1' && c <= '9'; }

// 'text' gives text; other arguments stay as they are.
std::string_view WithoutQuotes(std::string_view argument) {
  if (!argument.starts_with('\'')) return argument;
  argument.remove_prefix(1);
  // A lone quote is empty by now, and remove_suffix on an empty view is undefined.
  if (!argument.empty()) argument.remove_suffix(1);
  return argument;
}

class Substitution {
 public:
  Substitution(std::string_view line, ArgumentList& arguments, std::string_view context,
               diag::Reporter& reporter)
      : line_(line), arguments_(arguments), context_(context), reporter_(reporter) {}

  SubstitutedLine Run() {
    while (pos_ < line_.size()) {
      const char c = line_[pos_++];
      if (c != '%') {
        out_.text += c;
        continue;
      }
      if (pos_ >= line_.size()) break;
      Escape(line_[pos_++]);
    }
    // Moves the result out, so an object is good for one Run.
    return std::move(out_);
  }

 private:
  void Escape(char e) {
    switch (e) {
      case '%':
        out_.text += '%';
        break;
      case 'R':
        out_.recursion = true;
        break;
      case 'O':
        out_.text += context_;
        break;
      case 'N': {
        char digits[12];
        out_.text += FormatDecimal(arguments_.count(), digits);
        break;
      }
      case 'I':
        if (pos_ < line_.size()) ArgumentEscape(line_[pos_++], true);
        break;
      case '<':
        // Counts from here on: with the arguments a and b, "%1%<%1" gives "ab".
        arguments_.DropFirst();
        break;
      case '*':
        for (size_t i = 0; i < arguments_.count(); ++i) {
          if (i > 0) out_.text += ',';
          out_.text += arguments_.Argument(i);
        }
        break;
      default:
        ArgumentEscape(e, false);
        break;
    }
  }

  // n, ?n or (k), with the escape character e already read; anything else
  // gives nothing.
  void ArgumentEscape(char e, bool strip) {
    std::optional<std::string_view> argument;
    if (IsArgumentDigit(e)) {
      argument = Required(static_cast<size_t>(e - '1'));
    } else if (e == '?' && pos_ < line_.size() && IsArgumentDigit(line_[pos_])) {
      argument = Optional(static_cast<size_t>(line_[pos_++] - '1'));
    } else if (e == '(') {
      const size_t close = line_.find(')', pos_);
      const std::string_view k = line_.substr(
          pos_, close == std::string_view::npos ? std::string_view::npos : close - pos_);
      // Without a ")" the rest of the line is taken as the number and used up.
      pos_ = close == std::string_view::npos ? line_.size() : close + 1;
      const std::optional<int32_t> number = ReadNumber(k);
      if (number && *number >= 0) {
        // (0) and (1) both mean the first argument; (12) reaches index 11, beyond what a single
        // digit can name.
        argument = Optional(*number == 0 ? 0 : static_cast<size_t>(*number) - 1);
      }
    }
    if (argument) out_.text += strip ? WithoutQuotes(*argument) : *argument;
  }

  std::optional<std::string_view> Required(size_t index) {
    // A list emptied by "()" or %< still has its part, so it gets the second message, not this
    // one.
    if (!arguments_.has_part()) {
      reporter_.ReportMessage(diag::msg::kMacroNeedsParameter);
      return std::nullopt;
    }
    if (index >= arguments_.count()) {
      reporter_.ReportMessage(diag::msg::kMacroNeedsMore);
      return std::nullopt;
    }
    return arguments_.Argument(index);
  }

  std::optional<std::string_view> Optional(size_t index) const {
    if (index >= arguments_.count()) return std::nullopt;
    return arguments_.Argument(index);
  }

  std::string_view line_;
  ArgumentList& arguments_;
  std::string_view context_;
  diag::Reporter& reporter_;
  size_t pos_ = 0;
  SubstitutedLine out_;
};

}  // namespace

SubstitutedLine SubstituteMacroEscapes(std::string_view line, ArgumentList& arguments,
                                       std::string_view context, diag::Reporter& reporter) {
  return Substitution(line, arguments, context, reporter).Run();
}

}  // namespace qndx::labels
