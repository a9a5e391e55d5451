/*
 * Checks template expansion by reading back the file that the writer leaves in an in-memory host.
 * Expand builds host, writer and emitter anew for each call, so no case depends on another's
 * indentation or line count. The expected texts are exact, line ends included.
 */
#include "output/emitter.h"

#include <gtest/gtest.h>

#include <string>

#include "common/memory_host.h"

namespace qndx::output {
namespace {

struct Expansion {
  std::string text;
  uint32_t lines;
};

Expansion Expand(std::string_view tmpl, TargetMode mode, int indent = 0, std::string_view tag = "",
                 std::string_view op1 = "x") {
  MemoryHost host;
  diag::Reporter reporter(host);
  output::OutputWriter writer(host, reporter);
  writer.CreateOutput("O");
  writer.EndLine("");  // be at a line start, like any line after the first
  TargetSettings target;
  target.target_mode = mode;
  // The other two modes keep the default "Int 21h".
  if (mode == TargetMode::kPmode) target.dos_call_text = kDosCallPmode;
  // The emitter holds pointers to the tag and its length, so both must outlive it.
  const std::string line_tag(tag);
  const auto tag_length = static_cast<uint16_t>(line_tag.size());
  Emitter emitter(writer, target, line_tag.c_str(), &tag_length);
  writer.set_indent_width(indent);
  emitter.ExpandTemplate(tmpl, op1, "two", "three");
  // Leaves out the line ended before the template; its two bytes are cut from the text below.
  const uint32_t lines = writer.output_line_count() - 1;
  writer.CloseOutput();
  return {host.FileContent("O").value().substr(2), lines};
}

TEST(ExpandTemplate, TargetEscapes) {
  struct Case {
    const char* tmpl;
    const char* real;
    const char* pmode;
    const char* pmodew;
  } cases[] = {
      {"Mov ~AH,2", "Mov AH,2\r\n", "Mov v86r_AH,2\r\n", "Mov AH,2\r\n"},
      {"Mov ~%EDX,%SOFFSET %1", "Mov DX,OFFSET x\r\n", "Mov v86r_DX,SMALL OFFSET x\r\n",
       "Mov EDX,OFFSET x\r\n"},
      {"Mov ~AH,39h//%D", "Mov AH,39h\r\n Int 21h\r\n",
       "Mov v86r_AH,39h\r\n Mov AL,21h\r\nInt 33h\r\n", "Mov AH,39h\r\n Int 21h\r\n"},
      {"%1%%%2%3%q", "x%twothreeq\r\n", "x%twothreeq\r\n", "x%twothreeq\r\n"},
  };
  // %E stands for one letter at most: in "~%EDX" the "DX" is plain text, so PmodeW gets EDX and
  // the others DX.
  for (const Case& c : cases) {
    EXPECT_EQ(Expand(c.tmpl, TargetMode::kRealMode).text, c.real) << c.tmpl;
    EXPECT_EQ(Expand(c.tmpl, TargetMode::kPmode).text, c.pmode) << c.tmpl;
    EXPECT_EQ(Expand(c.tmpl, TargetMode::kPmodeW).text, c.pmodew) << c.tmpl;
  }
}

TEST(ExpandTemplate, LineLayoutAndCounts) {
  const Expansion e = Expand("A//B", TargetMode::kRealMode, 3, ";t");
  // The first line has 3 blanks, the continuation 4, and the tag comes only at the very end.
  EXPECT_EQ(e.text, "   A\r\n    B;t\r\n");
  EXPECT_EQ(e.lines, 2u);

  const Expansion flush = Expand("A%.B%.", TargetMode::kRealMode, 2, ";t");
  // The third line is the empty rest behind the last "%.", with indentation and tag.
  EXPECT_EQ(flush.text, "  A;t\r\n  B;t\r\n  ;t\r\n");
  EXPECT_EQ(flush.lines, 3u);

  // 59 + 1 is past the limit for continuation lines, so B starts in the first column.
  EXPECT_EQ(Expand("A//B", TargetMode::kRealMode, 59).text, std::string(59, ' ') + "A\r\nB\r\n");
  EXPECT_EQ(Expand("A//B", TargetMode::kRealMode, -5).text, "A\r\nB\r\n");
  // Pmode's DOS call holds a line break that is not counted.
  EXPECT_EQ(Expand("%D", TargetMode::kPmode).lines, 1u);
  EXPECT_EQ(Expand("a\r\nb", TargetMode::kRealMode).lines, 2u);
}

TEST(ExpandTemplate, OperandsAreNotScanned) {
  // The operand holds "~", "%1" and "//", which would all change if it were read as a template.
  EXPECT_EQ(Expand("[%1]", TargetMode::kPmode, 0, "", "~%1//").text, "[~%1//]\r\n");
}

}  // namespace
}  // namespace qndx::output
