/*
 * Runs the text rules on single lines and names, without a session or a library file.
 */
#include "framing/header_text.h"

#include <gtest/gtest.h>

namespace qndx::framing {
namespace {

TEST(HeaderText, SourceNameWithoutExtension) {
  const struct {
    std::string_view name;
    std::string_view base;
  } cases[] = {
      {"C:\\WORK\\PROG.SRC", "C:\\WORK\\PROG"},
      {"C:\\MY.DIR\\PROG", "C:\\MY.DIR\\PROG"},
      {"../src.d/prog.qx3", "../src.d/prog"},
      {"A:PROG.X.QX3", "A:PROG.X"},
      {"PROG", "PROG"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutExtension(c.name), c.base) << c.name;
}

TEST(HeaderText, MakefileEscapes) {
  const MakefileValues v{"C:\\WORK\\PROG", "OUT.ASM", "T\\", "/ml", "/t"};
  EXPECT_EQ(FillMakefileLine("%1.EXE ", v), "C:\\WORK\\PROG.EXE ");
  // %X and the lower-case %t are no escapes and keep their %, and so does the lone % at the end.
  EXPECT_EQ(FillMakefileLine("%2|%T|%O|%L|%%|%X|%t|%", v), "OUT.ASM|T\\|/ml|/t|%|%X|%t|%");
}

TEST(HeaderText, SectionEscapes) {
  EXPECT_EQ(FillSectionLine(".%1", "386", "512"), ".386");
  // Needs no values although both are empty: %%1 and %%2 are escaped percent signs, so the line is
  // not dropped.
  EXPECT_EQ(FillSectionLine("%%1 %%2 %3 %", "", ""), "%1 %2 %3 %");
  EXPECT_EQ(FillSectionLine("a %1", "", "512"), std::nullopt);
  EXPECT_EQ(FillSectionLine("STACK %2", "386", "0"), std::nullopt);
  EXPECT_EQ(MarkerOf("..section x"), "SECTION X");
  EXPECT_EQ(MarkerOf(".CODE"), std::nullopt);
}

}  // namespace
}  // namespace qndx::framing
