// Template expansion and the emission of finished output lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "output/output_writer.h"

namespace qndx::output {

enum class TargetMode : uint8_t { kRealMode = 0, kPmode = 1, kPmodeW = 2 };

inline constexpr std::string_view kDosCallReal = "Int 21h";
inline constexpr std::string_view kDosCallPmode = "Mov AL,21h\r\nInt 33h";
inline constexpr std::string_view kDosCallAntiDebug = "Int 3";

struct TargetSettings {
  TargetMode target_mode = TargetMode::kRealMode;
  std::string_view dos_call_text = kDosCallReal;
};

class Emitter {
 public:
  // line_tag and its length point at the file processor's tag, which lives
  // as long as the session.
  Emitter(output::OutputWriter& writer, const TargetSettings& target, const char* line_tag,
          const uint16_t* line_tag_length)
      : writer_(writer), target_(target), line_tag_(line_tag), line_tag_length_(line_tag_length) {}

  // Expands a template with up to three operand texts into output lines.
  void ExpandTemplate(std::string_view tmpl, std::string_view op1 = {}, std::string_view op2 = {},
                      std::string_view op3 = {});
  // Writes text as the rest of the current output line and ends it with the tag.
  void EmitLine(std::string_view text) { writer_.WriteLine(text, {line_tag_, *line_tag_length_}); }
  // Writes the parts one after another as one line: what ExpandTemplate makes
  // of a template whose only escapes are operand texts, without reading one.
  template <size_t N>
  void EmitParts(const std::string_view (&parts)[N]) {
    writer_.WritePartsLine(parts, {line_tag_, *line_tag_length_});
  }

 private:
  output::OutputWriter& writer_;
  const TargetSettings& target_;
  const char* line_tag_;
  const uint16_t* line_tag_length_;
  // The expansion's buffer; it grows to the largest expansion's bound.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
};

}  // namespace qndx::output
