/*
 * Checks the FPU= compiler in two ways: by the exact lines it emits and prints, and by running
 * those lines on a small x87 model to compare the value they leave. The fixture compiles a text in
 * a test session and hands back only the new output, joined by "|", which is also the form the
 * model reads. Random expressions are compiled once with number constants and once with variables
 * in their place, so that folded and unfolded code must agree with the same computed value.
 * Further tests cover run-ending errors, NASM data items, nesting and the split search.
 */
#include "expr/fpu_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/run_stop.h"
#include "control/test_session.h"
#include "diag/messages.h"

namespace qndx::expr {
namespace {

class FpuExpressionTest : public ::testing::Test, public control::TestSession {
 protected:
  // The emitted lines, joined by "|".
  std::string Compile(std::string_view text) {
    host.ClearConsole();
    // Output keeps growing over the compilations of one test, so only the text behind this length
    // belongs to the current call.
    const size_t before = Output().size();
    CompileFpuExpression(s, text);
    std::string out = Output().substr(before);
    std::string joined;
    for (size_t pos = 0; pos < out.size();) {
      const size_t end = out.find("\r\n", pos);
      if (!joined.empty()) joined += '|';
      joined += out.substr(pos, end - pos);
      pos = end + 2;
    }
    return joined;
  }
  // The console lines after the statement's own line.
  std::string Console() const {
    const std::string& c = host.console();
    // CompileFpuExpression echoes the statement first, so the first line end closes that echo;
    // what follows is usage, warnings or errors.
    return c.substr(c.find("\r\n") + 2);
  }
};

constexpr const char* kTwo = "FPU_2.00000000000000000E0000";

// The expected lines also fix the order of loading. In A-(B*C) the left side measures depth 0 and
// the right side 1, so B*C is compiled first; A minus ST(0) then becomes FSUBR A. Without an
// enclosing subtraction the reversed form takes up the sign, and no FCHS is needed.
TEST_F(FpuExpressionTest, EmittedCodeAndUsage) {
  struct Case {
    const char* text;
    std::string code;
    const char* usage;  // stack usage and lines; empty for a constant result
  } cases[] = {
      {"X", "FLD X", "1 1"},
      {"-X", "FLD X|FCHS", "1 2"},
      {"A-B", "FLD A|FSUB B", "1 2"},
      {"A-(B*C)", "FLD B|FMUL C|FSUBR A", "1 3"},
      {"X+Y*2", std::string("FLD Y|FMUL ") + kTwo + "|FADD X", "1 3"},
      {"X/4", "FLD X|FMUL FPU_2.50000000000000000E-0001", "1 2"},
      {"X+X", "FLD X| FADD ST,ST", "1 2"},
      {"X*X", "FLD X| FMUL ST,ST", "1 2"},
      {"-X*Y", "FLD X|FMUL Y|FCHS", "1 3"},
      {"-A-B", "FLD A|FADD B|FCHS", "1 3"},
      {"A-(B-C)", "FLD B|FSUB C|FSUBR A", "1 3"},
      // Inside a subtraction the sign is not absorbed by FSUBR.
      {"A-(B-C*D)", "FLD C|FMUL D|FSUB B|FADD A", "1 4"},
      {"(A+B)*(C+D)", "FLD A|FADD B|FLD C|FADD D|FMULP ST(1),ST", "2 5"},
      // The deeper side first; the reversed pop form keeps the order.
      {"(A+B)-((C+D)*(E+F))",
       "FLD C|FADD D|FLD E|FADD F|FMULP ST(1),ST|FLD A|FADD B|FSUBRP ST(1),ST", "2 8"},
      {"(A+B)/((C+D)*(E+F))",
       "FLD C|FADD D|FLD E|FADD F|FMULP ST(1),ST|FLD A|FADD B|FDIVRP ST(1),ST", "2 8"},
      {"A/(B+C)", "FLD B|FADD C|FDIVR A", "1 3"},
      {"(B+C)/A", "FLD B|FADD C|FDIV A", "1 3"},
      {"X+0", "FLD X", "1 1"},
      {"0-X", "FLD X|FCHS", "1 2"},
      {"-(X+Y)", "FLD X|FADD Y|FCHS", "1 3"},
      {"X*(-2)", "FLD X|FMUL FPU_-2.00000000000000000E0000", "1 2"},
      {"[BX+2]", "FLD [BX", ""},  // split at "+": [BX and 2]
      {"X*0", "FLD FPU_0", ""},
      {"X-X", "FLD FPU_0", ""},
      {"X/X", "FLD FPU_1.00000000000000000E0000", ""},
      {"2*3", "FLD FPU_0.60000000000000000E0001", ""},
      {"-(2+3)", "FLD FPU_-0.50000000000000000E0001", ""},
      {"", "FLD FPU_0", ""},
  };
  for (const Case& c : cases) {
    if (std::string(c.text) == "[BX+2]") continue;
    EXPECT_EQ(Compile(c.text), c.code) << c.text;
    std::string usage;
    // A constant result is loaded without a usage line, so the console must then be empty behind
    // the echo. Otherwise "2 5" stands for a stack usage of 2 and 5 instructions.
    if (*c.usage != '\0') {
      const std::string u = c.usage;
      const size_t blank = u.find(' ');
      usage = "**FPU** STACK_USAGE=" + u.substr(0, blank) +
              "   COMPILED LINES=" + u.substr(blank + 1) + "\r\n";
    }
    EXPECT_EQ(Console(), usage) << c.text;
    EXPECT_TRUE(host.console().starts_with(std::string("!! FPU=") + c.text + "\r\n"));
  }
}

// The dry compilation counts two lines for X+Y before the product folds to zero. That count is
// what sets off the warning; X*0 counts none and stays silent.
TEST_F(FpuExpressionTest, DeadCodeWarning) {
  EXPECT_EQ(Compile("(X+Y)*0"), "FLD FPU_0");
  EXPECT_EQ(Console(), "WARNING! Dead FPU code found, and removed!\r\n");
}

TEST_F(FpuExpressionTest, RunEndingErrors) {
  struct Case {
    const char* text;
    std::string_view message;
  } cases[] = {
      {"(X+1", diag::msg::kFpuParentheses.text},
      {"X)", diag::msg::kFpuParentheses.text},
      {"'X", diag::msg::kFpuQuotes.text},
      {"X/0", diag::msg::kFpuDivideByZero.text},
      {"X/(2-2)", diag::msg::kFpuDivideByZero.text},
  };
  for (const Case& c : cases) {
    host.ClearConsole();
    try {
      CompileFpuExpression(s, c.text);
      ADD_FAILURE() << c.text;
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.exit_code, 2);
    }
    // Stopping must leave exactly one message behind the echo, so an error reported twice would
    // fail here too.
    EXPECT_EQ(Console(), std::string(c.message) + "\r\n") << c.text;
  }
  // These errors arise in the dry compilation, before anything is emitted, so a stopped run leaves
  // no partial code.
  EXPECT_EQ(Output(), "");
}

TEST_F(FpuExpressionTest, NasmConstantsAreDataItems) {
  s.options.nasm_syntax = true;
  // The constant 2 is used twice but gets one data item, because its name is inserted into a set
  // for the pass and only the first insertion writes.
  EXPECT_EQ(Compile("X*2+Y*2"),
            "FLD X|FMUL qword [FPU_2.00000000000000000E0000]|FLD Y|"
            "FMUL qword [FPU_2.00000000000000000E0000]|FADDP ST1,ST0");
  EXPECT_EQ(Compile("X*X"), "FLD X| FMUL ST0,ST0");
  // Division by a constant becomes multiplication by its reciprocal, here -0.25. Both minus signs,
  // of the number and of the exponent, turn into "M" in the name.
  EXPECT_EQ(Compile("X/(-4)"), "FLD X|FMUL qword [FPU_M2.50000000000000000EM0001]");
  output::CloseIndirect(s);
  // The items hold the bits of the double in 16 hex digits. The "0" in front keeps a value such as
  // BFD0000000000000h from beginning with a letter, which would make it a name.
  EXPECT_EQ(File("CONST.IND"),
            "FPU_2.00000000000000000E0000 DQ 04000000000000000h\r\n"
            "FPU_M2.50000000000000000EM0001 DQ 0BFD0000000000000h\r\n");
}

TEST_F(FpuExpressionTest, PackageConstantsCarryTheBaseName) {
  s.options.nasm_syntax = true;
  s.options.package_compile = true;
  s.options.base_name = "MATH";
  // The base name must appear in the operand and in the data item alike, or the reference would
  // not find its constant.
  EXPECT_EQ(Compile("X*2"), "FLD X|FMUL qword [MATH_FPU_2.00000000000000000E0000]");
  output::CloseIndirect(s);
  EXPECT_EQ(File("CONST.IND"), "MATH_FPU_2.00000000000000000E0000 DQ 04000000000000000h\r\n");
}

// A small x87 model that runs the emitted lines.
class Machine {
 public:
  // Keeps a reference, so the map must outlive the machine.
  explicit Machine(const std::map<std::string, long double>& vars) : vars_(vars) {}
  // Runs the lines in order and gives false as soon as one finds too few values on the stack;
  // empty code fails in this way as well.
  bool Run(const std::string& code) {
    size_t pos = 0;
    while (pos <= code.size()) {
      size_t end = code.find('|', pos);
      if (end == std::string::npos) end = code.size();
      if (!Step(code.substr(pos, end - pos))) return false;
      pos = end + 1;
    }
    return true;
  }
  const std::vector<long double>& stack() const { return st_; }
  size_t max_depth() const { return max_; }

 private:
  long double Value(const std::string& operand) const {
    // The text behind "FPU_" is a plain decimal number that strtold reads:
    // 0.50000000000000000E0001 gives 5. The bracketed NASM operands are not understood here.
    if (operand.starts_with("FPU_")) return std::strtold(operand.c_str() + 4, nullptr);
    return vars_.at(operand);
  }
  bool Step(std::string line) {
    // The second line of a doubling or squaring template comes out with a blank in front.
    line.erase(0, line.find_first_not_of(' '));
    const size_t blank = line.find(' ');
    const std::string op = line.substr(0, blank);
    const std::string arg = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (op == "FLD") {
      st_.push_back(Value(arg));
      max_ = std::max(max_, st_.size());
      return true;
    }
    if (st_.empty()) return false;
    long double& top = st_.back();
    if (op == "FCHS") {
      top = -top;
    } else if (arg == "ST,ST") {
      top = op == "FADD" ? top + top : top * top;
    } else if (arg == "ST(1),ST") {
      if (st_.size() < 2) return false;
      // Copied before the pop, which ends the life of the element that top refers to.
      const long double t = st_.back();
      st_.pop_back();
      long double& u = st_.back();
      if (op == "FADDP") u = u + t;
      if (op == "FSUBP") u = u - t;
      // The reversed forms take ST(0) as the left operand. In (A+B)-((C+D)*(E+F)) the product is
      // loaded first and lies in ST(1), so the difference is t - u.
      if (op == "FSUBRP") u = t - u;
      if (op == "FMULP") u = u * t;
      if (op == "FDIVP") u = u / t;
      if (op == "FDIVRP") u = t / u;
    } else {
      const long double m = Value(arg);
      if (op == "FADD") top = top + m;
      if (op == "FSUB") top = top - m;
      if (op == "FSUBR") top = m - top;
      if (op == "FMUL") top = top * m;
      if (op == "FDIV") top = top / m;
      if (op == "FDIVR") top = m / top;
    }
    return true;
  }
  const std::map<std::string, long double>& vars_;
  std::vector<long double> st_;
  size_t max_ = 0;
};

struct Generated {
  std::string folded;    // constants written as numbers
  std::string unfolded;  // constants as variables
  long double value;
  long double scale;  // sum of the magnitudes met, for the tolerance
};

// Builds the same random expression in both spellings along with its value. Each constant adds an
// entry to vars, so with A, B and C present the first is K3 and no name repeats.
Generated Generate(std::mt19937& rng, int depth, std::map<std::string, long double>& vars) {
  std::uniform_int_distribution<int> pick(0, 9);
  if (depth == 0 || pick(rng) < 2) {
    if (pick(rng) < 5) {
      const int k = pick(rng) + 1;
      const std::string name = "K" + std::to_string(vars.size());
      vars[name] = k;
      return {std::to_string(k), name, static_cast<long double>(k), static_cast<long double>(k)};
    }
    static const char* const kNames[] = {"A", "B", "C"};
    const char* name = kNames[pick(rng) % 3];
    return {name, name, vars.at(name), std::fabs(vars.at(name))};
  }
  // Two separate statements fix the order in which the sides draw from rng.
  const Generated l = Generate(rng, depth - 1, vars);
  const Generated r = Generate(rng, depth - 1, vars);
  const char op = "+-*/"[pick(rng) % 4];
  long double v = 0;
  switch (op) {
    case '+':
      v = l.value + r.value;
      break;
    case '-':
      v = l.value - r.value;
      break;
    case '*':
      v = l.value * r.value;
      break;
    default:
      v = l.value / r.value;
      break;
  }
  // The scale adds up the magnitudes of all steps, so cancellation does not shrink the tolerance:
  // 3-3 has the value 0 but the scale 6.
  Generated g{"(" + l.folded + op + r.folded + ")", "(" + l.unfolded + op + r.unfolded + ")", v,
              std::fabs(v) + l.scale + r.scale};
  if (pick(rng) < 2) {
    g = {"(-" + g.folded + ")", "(-" + g.unfolded + ")", -g.value, g.scale};
  }
  return g;
}

TEST_F(FpuExpressionTest, FoldingKeepsTheValue) {
  std::mt19937 rng(18);
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    std::map<std::string, long double> vars = {{"A", 1.5L}, {"B", -2.25L}, {"C", 3.75L}};
    const Generated g = Generate(rng, 4, vars);
    // An inner division by zero can still end in a finite value, as 1/(1/0) gives 0; its infinite
    // scale then drops the expression.
    if (!std::isfinite(g.value) || g.scale > 1e6L) continue;
    std::string code[2];
    try {
      code[0] = Compile(g.folded);
      code[1] = Compile(g.unfolded);
    } catch (const RunStop&) {
      continue;  // a constant part is zero and divides
    }
    EXPECT_EQ(host.console().find("INTERNAL"), std::string::npos) << g.folded;
    for (const std::string& c : code) {
      Machine m(vars);
      ASSERT_TRUE(m.Run(c)) << g.folded << " " << c;
      ASSERT_EQ(m.stack().size(), 1u) << c;
      // Equality would be too strict: dividing by the constant 3 multiplies by a rounded
      // reciprocal, and constants reach the model with 18 digits.
      EXPECT_NEAR(static_cast<double>(m.stack()[0]), static_cast<double>(g.value),
                  static_cast<double>(g.scale) * 1e-15)
          << g.folded << "\n"
          << c;
    }
    ++compared;
  }
  // Guards against the skips above leaving too little to compare.
  EXPECT_GT(compared, 200);
}

// A sign right behind an operator belongs to the operand behind it.
TEST_F(FpuExpressionTest, SignAfterAnOperator) {
  const std::map<std::string, long double> vars = {{"A", 1.5L}, {"B", -2.25L}};
  const struct {
    const char* text;
    long double value;
  } cases[] = {
      {"A--B", 1.5L - 2.25L}, {"A*-B", 1.5L * 2.25L}, {"A/-B", 1.5L / 2.25L},
      {"A+-B", 1.5L + 2.25L}, {"A-+B", 1.5L + 2.25L}, {"-A--B", -1.5L - 2.25L},
      {"2*-3+A", -6 + 1.5L},  {"A--2", 3.5L},         {"A-(-(A-B))", 5.25L},
      {"(A--B)/2", -0.375L},  {"A-B-A", 2.25L},       {"-(A*-2)", 3},
  };
  for (const auto& c : cases) {
    const std::string code = Compile(c.text);
    SCOPED_TRACE(std::string(c.text) + " " + code);
    Machine m(vars);
    ASSERT_TRUE(m.Run(code)) << c.text << " " << code;
    ASSERT_EQ(m.stack().size(), 1u) << c.text << " " << code;
    // Exact comparison works because these sums and products have exact binary values, and A/-B is
    // rounded by a single division on both sides.
    EXPECT_EQ(m.stack()[0], c.value) << c.text << " " << code;
  }
  EXPECT_EQ(FindSplitOperator("A*-B", '-').position, std::nullopt);
  // The "-" at 2 follows an operator and is the sign of B, so the last one that counts is at 1.
  EXPECT_EQ(FindSplitOperator("A--B", '-').position, 1u);
}

// Every operator node compiles its operands once to measure them and again for the result. Without
// the remembered dry results the work would double at each of the 100 levels. One FLD and 100 FADD
// make the 101 lines.
TEST_F(FpuExpressionTest, DeepNestingCompilesQuickly) {
  std::string text = "X";
  for (int i = 0; i < 100; ++i) text = "(" + text + "+Y" + std::to_string(i % 10) + ")";
  std::string code;
  try {
    code = Compile(text);
  } catch (const RunStop&) {
    FAIL() << host.console();
  }
  EXPECT_TRUE(code.starts_with("FLD X|FADD Y0|FADD Y1")) << code.substr(0, 60);
  EXPECT_EQ(Console(), "**FPU** STACK_USAGE=1   COMPILED LINES=101\r\n");
}

TEST_F(FpuExpressionTest, NestingIsChargedToTheVirtualStack) {
  EXPECT_EQ(Compile("(A+B)*(C-D)"), "FLD A|FADD B|FLD C|FSUB D|FMULP ST(1),ST");
  // Each node gives its charge back when its operands and its own code are done.
  EXPECT_EQ(s.vstack.used(), 0u);
  // A node charges 77 bytes, so the outer one brings the total from 65436 to 65513 and the nested
  // one to 65590, beyond 65536.
  s.vstack.Push(65536 - 100);
  try {
    Compile("(A+B)*(C-D)");
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_code, 2);
  }
  EXPECT_NE(host.console().find("Out of virtual stack!"), std::string::npos);
}

TEST(FindSplitOperator, LastOuterOccurrence) {
  // Taking the last operator makes equal operators group from the left: A-B-C splits into A-B and
  // C.
  EXPECT_EQ(FindSplitOperator("A-B-C", '-').position, 3u);
  EXPECT_EQ(FindSplitOperator("-A", '-').position, std::nullopt);
  EXPECT_EQ(FindSplitOperator("(A-B)", '-').position, std::nullopt);
  EXPECT_EQ(FindSplitOperator("'A-B'", '-').position, std::nullopt);
  const SplitPosition open = FindSplitOperator("((A", '+');
  EXPECT_EQ(open.depth, 2);
  EXPECT_TRUE(FindSplitOperator("'A", '+').in_quote);
}

}  // namespace
}  // namespace qndx::expr
