/*
 * Feeds single lines to the translator and checks both the rewritten instruction and the data item
 * added to CONST.IND. The fixture keeps one session for a whole test, so output and label numbers
 * grow from line to line, and a helper cuts out what the latest line added.
 */
#include "control/fpu_constant.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "control/test_session.h"
#include "translate/dispatcher.h"

namespace qndx::control {
namespace {

class FpuConstantTest : public ::testing::Test, public TestSession {
 protected:
  // Defines SEVEN as 7, so that an operand can be an expression with a label: SEVEN*2 becomes 14.
  FpuConstantTest() {
    const std::optional<labels::NumberValue> v = s.labels.StoreNumberValue(7);
    s.labels.DefineLabel("SEVEN", v->type, v->offset, 0);
  }
  // The output of the line and the constants file's new lines.
  std::pair<std::string, std::string> Translate(std::string_view line) {
    // Both sizes are taken before the line is translated, since the texts still hold the results
    // of earlier lines.
    const size_t out_before = Output().size();
    const size_t const_before = File("CONST.IND").size();
    translate::TranslateLine(s, line);
    return {Output().substr(out_before), File("CONST.IND").substr(const_before)};
  }
};

// The rows depend on their order: each accepted constant takes the next _FPUC number, and a
// refused line takes none. FICOMP 1 stands between numbers 5 and 6, for example. Adding an
// accepted row shifts all labels behind it.
TEST_F(FpuConstantTest, ConstantsBecomeDataItems) {
  struct Case {
    const char* line;
    const char* out;
    const char* data;
  } cases[] = {
      {"FLD 2.5", "FLD QXC_FPUC0\r\n", "QXC_FPUC0 DD 2.50000000000000000E0000\r\n"},
      {"FLD QWORD PTR 2.5", "FLD QWORD PTR QXC_FPUC1\r\n",
       "QXC_FPUC1 DQ 2.50000000000000000E0000\r\n"},
      {"FIADD 10", "FIADD QXC_FPUC2\r\n", "QXC_FPUC2 DD 10\r\n"},
      {"fiadd word ptr -3", "fiadd word ptr QXC_FPUC3\r\n", "QXC_FPUC3 DW -3\r\n"},
      {"FILD QWORD PTR 1", "FILD QWORD PTR QXC_FPUC4\r\n", "QXC_FPUC4 DQ 00000000000000001h\r\n"},
      {"FILD QWORD PTR -1", "FILD QWORD PTR QXC_FPUC5\r\n", "QXC_FPUC5 DQ 0FFFFFFFFFFFFFFFFh\r\n"},
      {"FICOMP 1", "FICOMP 1\r\n", ""},  // not an eligible mnemonic
      {"FMUL SEVEN*2", "FMUL QXC_FPUC6\r\n", "QXC_FPUC6 DD 1.40000000000000000E0001\r\n"},
      {"FIMUL 2.5", "FIMUL QXC_FPUC7\r\n", "QXC_FPUC7 DD 2\r\n"},    // rounded to even
      {"FIADD 10h", "FIADD QXC_FPUC8\r\n", "QXC_FPUC8 DD 10h\r\n"},  // used as written
      {"FIADD 0FFh", "FIADD 0FFh\r\n", ""},  // only decimal digits before the h
      {"FLD ST(1)", "FLD ST(1)\r\n", ""},
      {"FADD ST,ST(1)", "FADD ST,ST(1)\r\n", ""},
      {"FSQRT", "FSQRT\r\n", ""},
      {"FLD X", "FLD X\r\n", ""},
      {"FLD [BX]", "FLD [BX]\r\n", ""},
      {"FSUBR 2", "FSUBR 2\r\n", ""},
      // Infinities as their bits.
      {"FLD 1/0", "FLD QXC_FPUC9\r\n", "QXC_FPUC9 DD 07F800000h\r\n"},
      {"FLD QWORD PTR -1/0", "FLD QWORD PTR QXC_FPUC10\r\n",
       "QXC_FPUC10 DQ 0FFF0000000000000h\r\n"},
      {"FLD TBYTE PTR 1/0", "FLD TBYTE PTR QXC_FPUC11\r\n",
       "QXC_FPUC11 DT 07FFF8000000000000000h\r\n"},
  };
  for (const Case& c : cases) {
    const auto [out, data] = Translate(c.line);
    EXPECT_EQ(out, c.out) << c.line;
    EXPECT_EQ(data, c.data) << c.line;
  }
  // An operand that is no constant is passed through without an error.
  EXPECT_EQ(errors(), 0u);
}

// The data item is written even though an error is reported. FIADD 1.5h has both a dot and an h,
// and the check for that pair comes first, so it gets the syntax message although it is an integer
// instruction.
TEST_F(FpuConstantTest, HexadecimalValuesThatCannotBeRead) {
  struct Case {
    const char* line;
    const char* data;
    const char* message;
  } cases[] = {
      {"FLD 10h", "QXC_FPUC0 DD 10h\r\n", "Hexadecimal floats are not yet supported!"},
      {"FIADD 1.5h", "QXC_FPUC1 DD 1.5h\r\n", "Syntax error! (HEX+.)"},
  };
  for (const Case& c : cases) {
    // Clearing the console ensures that the message found below belongs to this line.
    host.ClearConsole();
    const uint32_t before = errors();
    EXPECT_EQ(Translate(c.line).second, c.data) << c.line;
    EXPECT_EQ(errors(), before + 1) << c.line;
    EXPECT_NE(host.console().find(c.message), std::string::npos) << host.console();
  }
}

// The size word comes out in lower case and without PTR, and an operand without a size gets dword.
TEST_F(FpuConstantTest, NasmSyntaxAddressesTheItem) {
  s.options.nasm_syntax = true;
  EXPECT_EQ(Translate("FLD 2.5").first, "FLD dword [QXC_FPUC0]\r\n");
  EXPECT_EQ(Translate("FLD QWORD PTR 2.5").first, "FLD qword [QXC_FPUC1]\r\n");
  EXPECT_EQ(Translate("FIMUL WORD PTR 3").first, "FIMUL word [QXC_FPUC2]\r\n");
  // NASM takes no 80-bit integer: a ten-byte infinity is written as bytes.
  EXPECT_EQ(Translate("FLD TBYTE PTR -1/0"),
            std::make_pair(std::string("FLD tword [QXC_FPUC3]\r\n"),
                           std::string("QXC_FPUC3 DB 000h,000h,000h,000h,000h,000h,000h,080h,"
                                       "0FFh,0FFh\r\n")));
  // An eight-byte infinity still fits a 64-bit integer, so it stays one hexadecimal number under
  // DQ.
  EXPECT_EQ(Translate("FLD QWORD PTR 1/0").second, "QXC_FPUC4 DQ 07FF0000000000000h\r\n");
}

}  // namespace
}  // namespace qndx::control
