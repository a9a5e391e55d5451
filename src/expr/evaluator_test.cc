/*
 * Checks the constant evaluator through its public entry point, on a test session whose label
 * database holds a few predefined constants. The cases cover values, precedence, implied
 * multiplication, powers, factorials, failure texts and the limits on tokens and text constants.
 * Many also check the session's error count, because a failed evaluation normally returns its text
 * without reporting anything.
 */
#include "expr/evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/run_stop.h"
#include "control/test_session.h"
#include "diag/messages.h"

namespace qndx::expr {
namespace {

class EvaluatorTest : public ::testing::Test, public control::TestSession {
 protected:
  // A and NEG cover both signs of stored integers; APLUS1 is text, so using it runs a nested
  // evaluation.
  EvaluatorTest() {
    Number("A", 2);
    Number("NEG", -300);
    Text("APLUS1", "A+1");
  }
  void Number(std::string_view name, int32_t value) {
    const std::optional<labels::NumberValue> v = s.labels.StoreNumberValue(value);
    ASSERT_TRUE(v);
    s.labels.DefineLabel(name, v->type, v->offset, 0);
  }
  void Text(std::string_view name, std::string_view text) {
    const std::optional<uint16_t> v = s.labels.StoreTextValue(text);
    ASSERT_TRUE(v);
    s.labels.DefineLabel(name, labels::kTypeText, *v, 0);
  }
  // A failed evaluation is recorded as a test failure, and the value is still returned so that the
  // remaining cases run.
  long double Value(std::string_view text) {
    const Evaluation e = EvaluateExpression(s, text);
    EXPECT_TRUE(e.ok) << text << " " << e.error_text;
    return e.value.native();
  }
};

TEST_F(EvaluatorTest, Values) {
  const long double pi = 3.14159265358979323846264338327950288L;
  struct Case {
    const char* text;
    long double value;
  } cases[] = {
      {"2+3*4", 14},
      {"2^3^2", 64},
      {"2(3+4)", 14},
      {"2\xE3", 2 * pi},
      {"8/2/2", 2},
      {"10-2-3", 5},
      {"-2^2", 4},
      {"-(2+3)", -5},
      {"-COS(0)", -1},
      {"--3", 3},
      {"2*-3", -6},
      {"!5", 120},
      {"!0.5", 1},
      {"!0", 1},
      {"!2000", 1e4000L},
      {"!-1", 1e4000L},
      {"INT(2.5)", 2},
      {"INT(3.5)", 4},
      {"INT 2.6", 3},
      {"5.", 5},
      {"1E3", 1000},
      {"A+1", 3},
      {"APLUS1*2", 6},
      {"2A", 4},
      {"NEG", -300},
      {"SQR 3", 9},
      {"\xFB"
       "16",
       4},
      {"ABS(-2)", 2},
      {"LG 1000", 3},
      {"LN 1", 0},
      {"SIN 0", 0},
      {"1/3", 1.0L / 3},
      {"0.1+0.2", 1.0L / 10 + 2.0L / 10},
      {"2 + 3 ", 5},
      {"'2'+3", 5},
      {"(2+3", 5},
      {"2^0.5", std::sqrt(2.0L)},
      {"(-2)^2", 4},
      {"(-2)^3", -8},
      {"4^-1", 0.25L},
      {"SIN COS 0", std::sin(1.0L)},
  };
  for (const Case& c : cases) {
    const long double v = Value(c.text);
    // Results that go through logarithms may differ in the last bits, so their quotient with the
    // expected value is compared. It is rounded to double first, where neighbours of 1 lie about
    // 1e-16 apart, so it must round to exactly 1. "LN 1" expects 0, which cannot be a divisor, and
    // is compared exactly.
    if (std::string(c.text).find_first_of("^") != std::string::npos ||
        (c.text[0] == 'L' && c.value != 0)) {
      EXPECT_NEAR(static_cast<double>(v / c.value), 1.0, 1e-17) << c.text;
    } else {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_EQ(errors(), 0u);
}

TEST_F(EvaluatorTest, EulersNumberAndFunctionPrefixes) {
  const long double e = 2.71828182845904523536028747135266250L;
  EXPECT_NEAR(static_cast<double>(Value("E") - e), 0, 1e-18);
  EXPECT_NEAR(static_cast<double>(Value("e") - e), 0, 1e-18);
  EXPECT_NEAR(static_cast<double>(Value("SINE") - std::sin(e)), 0, 1e-18);  // SIN of E
  // Defining the name now hides the built-in constant.
  Number("E", 7);
  EXPECT_EQ(Value("E"), 7);
}

TEST_F(EvaluatorTest, PowersOfNegativeBasesAndOfZero) {
  EXPECT_NEAR(static_cast<double>(Value("(-8)^(1/3)")), -2.0, 1e-17);
  EXPECT_TRUE(std::isnan(Value("(-8)^0.5")));
  const Evaluation nan = EvaluateExpression(s, "(-8)^0.5");
  const std::array<uint8_t, 10> bytes = ExtendedBytes(nan.value);
  // All ten bytes must be 0xFF, which a check for NaN alone would not show.
  for (const uint8_t b : bytes) EXPECT_EQ(b, 0xFF);
  EXPECT_TRUE(std::isnan(Value("0^2")));
  EXPECT_EQ(Value("(-3)^0"), 1);
}

TEST_F(EvaluatorTest, FactorialOfNonIntegersFollowsTheGammaFunction) {
  EXPECT_NEAR(static_cast<double>(Value("!1.5")), 1.329340388179137, 1e-15);
  // Just below 4 the gamma function must approach 4! = 24 from below.
  const long double below = Value("!3.999999");
  EXPECT_LT(below, 24);
  EXPECT_GT(below, 23.99);
  EXPECT_EQ(Value("!3"), 6);
}

TEST_F(EvaluatorTest, FactorialProductsRoundTowardsZero) {
  // 25! needs more than 64 bits; the truncated product lies at or below
  // the correctly rounded one.
  long double product = 1;
  // Multiplies in the default mode, to nearest, for comparison with the evaluator's truncated
  // products.
  for (int i = 2; i <= 25; ++i) product *= i;
  const long double v = Value("!25");
  EXPECT_LE(v, product);
  // The 24 truncations each lose less than about 1.1e-19 of the value, together under 3e-18, so
  // 1e-17 is a sufficient margin.
  EXPECT_GT(v, product * (1 - 1e-17L));
}

// "5!" fails because the factorial sign stands before its argument, and "sin 1" because function
// names are matched in capitals only.
TEST_F(EvaluatorTest, Failures) {
  struct Case {
    const char* text;
    std::string_view error;
  } cases[] = {
      {"2**", kTwoOperators},     {"*2", kTwoOperators},      {"2+", kEndsWithOperator},
      {"SIN", kEndsWithOperator}, {"", kEndsWithOperator},    {"5!", kEndsWithOperator},
      {"1E-3", kInvalidOperand},  {"sin 1", kInvalidOperand}, {"NODEF+1", kInvalidOperand},
      {"1 000", kInvalidOperand}, {"2+#", kInvalidOperand},
  };
  for (const Case& c : cases) {
    const Evaluation e = EvaluateExpression(s, c.text);
    EXPECT_FALSE(e.ok) << c.text;
    EXPECT_EQ(e.error_text, c.error) << c.text;
  }
  EXPECT_EQ(errors(), 0u);
}

TEST_F(EvaluatorTest, TokenBufferIsBounded) {
  // n numbers, n - 1 operators and the end take 12n bytes of 1028.
  std::string text = "1";
  for (int i = 0; i < 84; ++i) text += "+1";
  // 85 numbers and 84 operators take 935 + 84 + 1 = 1020 bytes. One more "+1" needs 12, which
  // makes 1032 and exceeds the buffer.
  EXPECT_EQ(Value(text), 85);
  text += "+1";
  EXPECT_EQ(EvaluateExpression(s, text).error_text, kTooManyTokens);
}

TEST_F(EvaluatorTest, TextConstants) {
  // One character over the limit of 255. This refusal is reported as well as returned, hence the
  // single error counted below.
  Text("LONG", std::string(256, '1'));
  EXPECT_EQ(EvaluateExpression(s, "LONG").error_text, kInvalidOperand);
  EXPECT_EQ(errors(), 1u);
  Text("BAD", "2+");
  EXPECT_EQ(EvaluateExpression(s, "BAD*2").error_text, kEndsWithOperator);
  // The nested evaluation of BAD failed, yet its virtual stack charge has been given back.
  EXPECT_EQ(s.vstack.used(), 0u);
}

TEST_F(EvaluatorTest, SelfReferenceRunsOutOfVirtualStack) {
  Text("LOOP1", "LOOP1+1");
  // The evaluation does not return an error here; running out of virtual stack throws RunStop.
  try {
    EvaluateExpression(s, "LOOP1");
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_code, 2);
  }
}

}  // namespace
}  // namespace qndx::expr
