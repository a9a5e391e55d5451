/*
 * Turns a code template into output lines. ExpandTemplate reads the template once and writes into
 * a buffer sized beforehand for the worst case, then hands the text to EmitLine at each "%." and
 * at the end. Operand texts are copied without being scanned. The buffer is kept between calls and
 * only grows.
 */
#include "output/emitter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/text.h"

namespace qndx::output {

namespace {
constexpr std::string_view kBlanks =
    "                                                            ";  // 60

// The template characters that are not copied as they stand.
constexpr std::array<bool, 256> kTemplateSpecial = [] {
  std::array<bool, 256> t{};
  for (const unsigned char c : {'/', '~', '\r', '%'}) t[c] = true;
  return t;
}();
}  // namespace

void Emitter::ExpandTemplate(std::string_view tmpl, std::string_view op1, std::string_view op2,
                             std::string_view op3) {
  const size_t n = tmpl.size();
  // A bound on the expansion: a character becomes at most a line break with
  // its indentation (or "v86r_"), an escape of two characters at most its
  // longest text.
  const size_t longest = std::max({op1.size(), op2.size(), op3.size(), target_.dos_call_text.size(),
                                   std::string_view("SMALL ").size()});
  // For "A//B" with short operands and "Int 21h" this is 4 * 62 + 2 * 7 + 1 = 263. The writes
  // below check no bound, so the text of any new escape has to be covered here.
  const size_t bound = n * (kBlanks.size() + 2) + (n / 2) * longest + 1;
  if (bound > capacity_) {
    capacity_ = std::max(bound, 2 * capacity_);
    buffer_ = std::make_unique<char[]>(capacity_);
  }
  char* const start = buffer_.get();
  char* p = start;
  const auto put = [&p](std::string_view text) {
    CopyBytes(p, text.data(), text.size());
    p += text.size();
  };
  for (size_t i = 0; i < n; ++i) {
    const char c = tmpl[i];
    // The cast matters: a plain char may be negative and would index before the table.
    if (!kTemplateSpecial[static_cast<unsigned char>(c)]) {
      *p++ = c;
    } else if (c == '/' && i + 1 < n && tmpl[i + 1] == '/') {
      *p++ = '\r';
      *p++ = '\n';
      const int indent = writer_.indent_width() + 1;
      // Continuation lines stand one column deeper than the first. Outside 1 to 59 they get no
      // blanks at all, so a width of 59 gives none.
      if (indent >= 1 && indent <= 59) put(kBlanks.substr(0, static_cast<size_t>(indent)));
      writer_.AddOutputLines(1);
      ++i;
    } else if (c == '~') {
      if (target_.target_mode == TargetMode::kPmode) put("v86r_");
    } else if (c == '\r' && i + 1 < n && tmpl[i + 1] == '\n') {
      writer_.AddOutputLines(1);
      *p++ = '\r';
      *p++ = '\n';
      ++i;
    } else if (c == '%' && i + 1 < n) {
      const char e = tmpl[++i];
      switch (e) {
        case '1':
          put(op1);
          break;
        case '2':
          put(op2);
          break;
        case '3':
          put(op3);
          break;
        case 'D':
          put(target_.dos_call_text);
          break;
        case '.':
          // Ends the line with its tag and restarts the buffer, whereas "//" breaks the line
          // without a tag.
          EmitLine({start, static_cast<size_t>(p - start)});
          p = start;
          break;
        case 'S':
          if (target_.target_mode == TargetMode::kPmode) put("SMALL ");
          break;
        case 'E':
          if (target_.target_mode == TargetMode::kPmodeW) *p++ = 'E';
          break;
        // "%%" and unknown escapes give their second character.
        default:
          *p++ = e;
          break;
      }
    } else {
      *p++ = c;
    }
  }
  // Emits even an empty rest: a template ending in "%." gives one more line.
  EmitLine({start, static_cast<size_t>(p - start)});
}

}  // namespace qndx::output
