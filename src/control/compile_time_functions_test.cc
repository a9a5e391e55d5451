/*
 * Checks the dot functions through EvaluateDotFunction on a test session, and the .EVAL letters
 * and number formats directly, without one. The fixture defines a code label, a data label and two
 * constants, which the table in Values queries along with registers, literals and missing names.
 * The other session tests cover a failing expression and settings changed in the session.
 */
#include "control/compile_time_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "control/test_session.h"

namespace qndx::control {
namespace {

class DotFunctionTest : public ::testing::Test, public TestSession {
 protected:
  DotFunctionTest() {
    s.labels.DefineLabel("DEBUG", labels::kTypeCodeLabel, 0, 0);
    s.labels.DefineLabel("BUF", labels::kTypeDataDB, 0, 0);
    Constant("N5", 5);
    Constant("NEG", -3);
  }
  // ASSERT_TRUE leaves only this helper, so after a failed store the constructor goes on and the
  // label is missing.
  void Constant(std::string_view name, int32_t value) {
    const std::optional<labels::NumberValue> v = s.labels.StoreNumberValue(value);
    ASSERT_TRUE(v);
    s.labels.DefineLabel(name, v->type, v->offset, 0);
  }
  // The function's value, or "<none>" when the operand stays unchanged.
  std::string Eval(std::string_view text) {
    const std::optional<OperandValue> v = EvaluateDotFunction(s, text);
    if (!v) return "<none>";
    // Even the empty text of .CPU has to count as replaced, because OperandTest compiles a
    // replaced value as a new condition and any other as an operand.
    EXPECT_TRUE(v->replaced()) << text;
    return std::string(v->text());
  }
};

TEST_F(DotFunctionTest, Values) {
  // .DEFX and .NBX fix which words match whole and which as prefixes; .NUM 12h+1 and .IMM 5+1 show
  // that one needs a number only at the start and the other throughout.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {".DEF DEBUG", "1"},
      {".def debug", "1"},
      {".DEF NODEF", "0"},
      {".DEF", "0"},
      {".TYPE BUF", "33"},
      {".TYPE NODEF", "0"},
      {".VAL N5", "5"},
      {".VAL NEG", "-3"},
      {".VAL DEBUG", "1"},
      {".VAL NODEF", "0"},
      {".REG AL", "8"},
      {".REG eax", "32"},
      {".REG DS", "16"},
      {".REG BX", "16"},
      {".REG X", "0"},
      {".NUM 12h+1", "1"},
      {".NUM -5", "1"},
      {".NUM X1", "0"},
      {".IMM 5", "1"},
      {".IMM 0FFh", "1"},
      {".IMM N5", "1"},
      {".IMM NEG", "1"},
      {".IMM BUF", "0"},
      {".IMM 5+1", "0"},
      {".MEM BUF", "1"},
      {".MEM DEBUG", "0"},
      {".NB", "0"},
      {".NB x", "1"},
      {".NBX", "1"},
      {".PMODE", "0"},
      {".EXE", "0"},
      {".PASS", "2"},
      {".UPC", "1"},
      {".CPU", ""},
      {".DEFX DEBUG", "<none>"},
      {".FOO", "<none>"},
      {"DEF DEBUG", "<none>"},
      {".EVALI", "0"},
      {".EVALD", "000000000h"},
      {".EVALQ", "00000000000000000h"},
      {".EVAL", "0"},
      {".EVALI 2.6", "3"},
      {".EVALI N5*2+1", "11"},
      {".EVALQ 1", "03FF0000000000000h"},
      {".EVALH 1", "03F800000h"},
      {".EVALD 1", "03F800000h"},
      {".EVAL 0.25", "2.50000000000000000E-0001"},
      {".evalf 5", "0.50000000000000000E0001"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.in), c.out) << c.in;
}

TEST_F(DotFunctionTest, EvalFailurePrintsTheEvaluatorText) {
  EXPECT_EQ(Eval(".EVALI 2+"), "<none>");
  // The literal is split after \x93 because the d that follows would be read as one more digit of
  // the escape.
  EXPECT_TRUE(
      host.console().starts_with("[!!m\x96veletre v\x82gz\x93"
                                 "dik]\r\nError: Syntax error in .EVAL"))
      << host.console();
  EXPECT_EQ(errors(), 1u);
}

TEST_F(DotFunctionTest, SettingsOfTheRun) {
  // The class is the character '3', not the number 3; the 0 below is a number and gives 086, while
  // an unset class gives an empty text.
  s.operands.pass.cpu_class = '3';
  EXPECT_EQ(Eval(".CPU"), "386");
  s.operands.pass.cpu_class = 0;
  EXPECT_EQ(Eval(".CPU"), "086");
  s.target.target_mode = output::TargetMode::kPmodeW;
  EXPECT_EQ(Eval(".PMODE"), "2");
  s.operands.settings.exe_kind = 3;
  EXPECT_EQ(Eval(".EXE"), "3");
  s.source.pass_number = 1;
  EXPECT_EQ(Eval(".PASS"), "1");
  s.labels.SetCaseFolding(false);
  EXPECT_EQ(Eval(".UPC"), "0");
}

TEST(EvalForm, Formats) {
  struct Case {
    const char* letters;
    long double value;
    const char* out;
  } cases[] = {
      {"D", 1, "03F800000h"},
      {"H", 1, "03F800000h"},
      {"Q", 1, "03FF0000000000000h"},
      {"QH", 1, "03FF0000000000000h"},  // H keeps the size
      {"T", 1, "03FFF8000000000000000h"},
      {"d", -2, "0C0000000h"},
      {"I", 2.6L, "3"},
      {"I", 2.5L, "2"},  // to the nearest, ties to even
      {"I", -2.6L, "-3"},
      {"I", 1e10L, "-2147483648"},  // outside 32 bits
      {"DI", 7, "7"},
      {"IXD", 0.5L, "03F000000h"},  // other letters are ignored
  };
  for (const Case& c : cases) {
    // The returned text points into out, so it must be compared before the iteration ends. The
    // longest hexadecimal form, T, needs 23 characters.
    char out[64];
    const std::optional<std::string_view> text =
        FormatEvalValue(ReadEvalLetters(c.letters), expr::Extended(c.value), out);
    ASSERT_TRUE(text) << c.letters;
    EXPECT_EQ(*text, c.out) << c.letters << " " << static_cast<double>(c.value);
  }
  EXPECT_EQ(ReadEvalLetters("").kind, EvalForm::Kind::kFloat);
  EXPECT_EQ(ReadEvalLetters("QF").kind, EvalForm::Kind::kFloat);
  EXPECT_EQ(ReadEvalLetters("QF").size, 8);
}

}  // namespace
}  // namespace qndx::control
