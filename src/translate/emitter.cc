/*
 * Turns code templates into output lines for the target mode. EmitLine hands one finished text to
 * the writer; ExpandTemplate gathers its text in buffer_, replacing markers as it scans, and
 * passes it on through EmitLine. Operands are appended as they stand, so markers inside them are
 * not expanded.
 */
#include "translate/emitter.h"

namespace qndx::translate {

namespace {
constexpr std::string_view kBlanks =
    "                                                            ";  // 60
}

void Emitter::EmitLine(std::string_view text) {
  writer_.WriteText(text);
  writer_.EndLine(line_tag_);
}

void Emitter::ExpandTemplate(std::string_view tmpl, std::string_view op1, std::string_view op2,
                             std::string_view op3) {
  buffer_.clear();
  const size_t n = tmpl.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = tmpl[i];
    if (c == '/' && i + 1 < n && tmpl[i + 1] == '/') {
      buffer_ += "\r\n";
      const int indent = writer_.indent_width() + 1;
      // An indent width of 4 gives five blanks. A sum outside 1 to 59 adds none, which keeps the
      // cut within kBlanks.
      if (indent >= 1 && indent <= 59) buffer_ += kBlanks.substr(0, static_cast<size_t>(indent));
      writer_.AddOutputLines(1);
      ++i;
    } else if (c == '~') {
      if (target_.target_mode == TargetMode::kPmode) buffer_ += "v86r_";
    } else if (c == '\r' && i + 1 < n && tmpl[i + 1] == '\n') {
      writer_.AddOutputLines(1);
      buffer_ += "\r\n";
      ++i;
    } else if (c == '%' && i + 1 < n) {
      const char e = tmpl[++i];
      switch (e) {
        case '1':
          buffer_ += op1;
          break;
        case '2':
          buffer_ += op2;
          break;
        case '3':
          buffer_ += op3;
          break;
        case 'D':
          buffer_ += target_.dos_call_text;
          break;
        case '.':
          EmitLine(buffer_);
          buffer_.clear();
          break;
        case 'S':
          if (target_.target_mode == TargetMode::kPmode) buffer_ += "SMALL ";
          break;
        case 'E':
          if (target_.target_mode == TargetMode::kPmodeW) buffer_ += 'E';
          break;
        default:
          // "%%" gives "%". A "%" at the very end of the template fails the i + 1 < n test and is
          // copied as it is.
          buffer_ += e;
          break;
      }
    } else {
      buffer_ += c;
    }
  }
  EmitLine(buffer_);
}

}  // namespace qndx::translate
