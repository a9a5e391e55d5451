/*
 * Checks the operand evaluator through its four visible effects: the resulting text, whether it
 * counts as replaced, the code emitted at once and the code queued for after the statement.
 * Evaluate runs one operand in a given session and collects these as owned strings. Forms that
 * pass through the statement translator are compared with what Translated gets for the same text,
 * so these tests do not fix that output themselves.
 */
#include "control/operand_evaluator.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/text.h"
#include "control/functable.h"
#include "control/test_session.h"
#include "translate/dispatcher.h"

namespace qndx::control {
namespace {

struct Evaluated {
  std::string text;
  bool replaced;
  std::string emitted;
  std::string post;
};

Evaluated Evaluate(TestSession& t, std::string_view operand, std::string_view context = {}) {
  std::array<char, kLineCapacity> buffer;
  CopyText(operand, buffer.data(), buffer.size());
  const OperandValue v = EvaluateOperand(t.s, buffer, context);
  Evaluated e{std::string(v.text()), v.replaced(), t.Output(), t.s.statement.post_statement};
  // The operand's own text always starts at the buffer's first character. A replacement starts
  // elsewhere, even when it is a view into the same buffer, as with "POP AX", whose value begins
  // at offset 4.
  EXPECT_EQ(v.replaced(), v.text().data() != buffer.data()) << operand;
  return e;
}

// What the dispatcher writes for text translated as a statement of its own.
std::string Translated(std::string_view text) {
  TestSession t;
  translate::TranslateNested(t.s, text);
  return t.Output();
}

TEST(EvaluateOperand, Forms) {
  struct Case {
    const char* in;
    const char* out;
    bool replaced;
    const char* emitted;
    const char* post;
  } cases[] = {
      {"X", "X", false, "", ""},
      {"[SI++]", "[SI]", false, "", "Inc SI\r\n"},
      {"Byte Ptr ES:[DI--]", "Byte Ptr ES:[DI]", false, "", "Dec DI\r\n"},
      {"[BX+AX(2)]", "[BX+AX(2)]", false, "", ""},    // not a register load: "BX+" first
      {"[SI]+[DI++]", "[SI]+[DI++]", false, "", ""},  // only the first pair
      {"]X[", "]X[", false, "", ""},
      {"X++", "X", false, "", "Inc X\r\n"},
      {"x--", "x", false, "", "Dec x\r\n"},
      {"++X", "X", false, "Inc X\r\n", ""},
      {"--CX", "CX", false, "Dec CX\r\n", ""},
      {"<<AX", "AX", false, "Shl AX,1\r\n", ""},
      {">>AX", "AX", false, "Shr AX,1\r\n", ""},
      {"++", "++", false, "", ""},
      {"AX(5)", "AX", true, "Mov AX,5\r\n", ""},
      {"ecx(0)", "ecx", true, "Xor ecx,ecx\r\n", ""},
      {"DS(AX)", "DS", true, "Mov DS,AX\r\n", ""},
      {"AX(BL(3))", "AX", true, "Mov BL,3\r\nMovZX AX,BL\r\n", ""},
      {"X:=BX", "X", false, "Mov X,BX\r\n", ""},
      {"Y := 12h:34h", "Y", false, "Mov Y,(12h)*256+34h\r\n", ""},
      {"LODSB", "AL", true, "LODSB\r\n", ""},
      {"lodsd", "EAX", true, "lodsd\r\n", ""},
      {"es:lodsw", "AX", true, "DB 26H;ES:\r\nlodsw\r\n", ""},
      {"SS:LODSB", "AL", true, "DB 36H;SS:\r\nLODSB\r\n", ""},
      {"LODSQ", "LODSQ", false, "", ""},
      {"XS:LODSB", "XS:LODSB", false, "", ""},
      {".DEF X", "0", true, "", ""},
      {"[.DEF X]", "[0]", false, "", ""},
      {"[ES:.PASS]", "[ES:2]", false, "", ""},
      {"'X++'", "'X++'", false, "", ""},
  };
  for (const Case& c : cases) {
    // A fresh session for each case keeps queued instructions and output from leaking into the
    // next.
    TestSession t;
    const Evaluated e = Evaluate(t, c.in);
    EXPECT_EQ(e.text, c.out) << c.in;
    EXPECT_EQ(e.replaced, c.replaced) << c.in;
    EXPECT_EQ(e.emitted, c.emitted) << c.in;
    EXPECT_EQ(e.post, c.post) << c.in;
    EXPECT_EQ(t.errors(), 0u) << c.in;
    // Whatever a move charged on the virtual stack must have been released again.
    EXPECT_EQ(t.s.vstack.used(), 0u) << c.in;
  }
}

TEST(EvaluateOperand, StatementForms) {
  // Both give AX, but by different routes: "!" has AX as its fixed result, while POP returns the
  // text after "POP ".
  for (const char* text : {"!GetKey", "POP AX"}) {
    TestSession t;
    const Evaluated e = Evaluate(t, text);
    EXPECT_TRUE(e.replaced) << text;
    EXPECT_EQ(e.text, "AX") << text;
    EXPECT_EQ(e.emitted, Translated(text)) << text;
    EXPECT_FALSE(e.emitted.empty()) << text;
  }
  // Only "POP " in capitals is a statement.
  TestSession t;
  EXPECT_EQ(Evaluate(t, "Pop AX").text, "Pop AX");
  EXPECT_EQ(t.Output(), "");
}

TEST(EvaluateOperand, FunctionCalls) {
  TestSession t;
  AddFunction(t.s, "READKEY", "AL");
  AddFunction(t.s, "MAX", "AX");

  // The mixed-case name finds the entry stored in capitals because case folding is on in a new
  // test session.
  Evaluated e = Evaluate(t, "ReadKey", "BL");
  EXPECT_TRUE(e.replaced);
  EXPECT_EQ(e.text, "AL");
  EXPECT_EQ(e.emitted, Translated("ReadKey"));
  // The context is the call's own; afterwards there is none.
  EXPECT_STREQ(t.s.operands.work.function_context.data(), "");

  TestSession u;
  AddFunction(u.s, "MAX", "AX");
  e = Evaluate(u, "MAX(1,2)");
  EXPECT_EQ(e.text, "AX");
  EXPECT_EQ(e.emitted, Translated("MAX(1,2)"));

  TestSession v;
  AddFunction(v.s, "MAX", "AX");
  // An entry must match the whole name, not just its beginning.
  e = Evaluate(v, "MAXIMUM");
  EXPECT_FALSE(e.replaced);
  EXPECT_EQ(e.emitted, "");

  // Without case folding the name must be written as stored.
  v.s.labels.SetCaseFolding(false);
  EXPECT_FALSE(Evaluate(v, "max").replaced);
  EXPECT_TRUE(Evaluate(v, "MAX").replaced);
}

TEST(EvaluateOperand, RegisterLoadWithoutClosingParenthesis) {
  TestSession t;
  // The last character is dropped as if it were the ")", so "15" loads only 1, and the one error
  // tells of it.
  const Evaluated e = Evaluate(t, "AX(15");
  EXPECT_EQ(e.text, "AX");
  EXPECT_EQ(e.emitted, "Mov AX,1\r\n");
  EXPECT_EQ(t.errors(), 1u);
}

TEST(EvaluateOperand, BracketResultThatDoesNotFit) {
  TestSession t;
  // Sixteen bytes hold the 15 characters of the first operand and its NUL. Replacing "AX(7)" by
  // "AX" shortens the text to 12, so it fits.
  std::array<char, 16> buffer{};
  CopyText("[AX(7)]+1234567", buffer.data(), buffer.size());
  EvaluateOperand(t.s, buffer, {});
  EXPECT_STREQ(buffer.data(), "[AX]+1234567");
  EXPECT_EQ(t.Output(), "Mov AX,7\r\n");
  // The brackets take 2 of the 15 usable characters, so a result longer than 13 is refused. The
  // operand then keeps its old text and one error is reported.
  CopyText("[.EVALQ]", buffer.data(), buffer.size());
  EvaluateOperand(t.s, buffer, {});
  EXPECT_STREQ(buffer.data(), "[.EVALQ]");
  EXPECT_EQ(t.errors(), 1u);
}

}  // namespace
}  // namespace qndx::control
