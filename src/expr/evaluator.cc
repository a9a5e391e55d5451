/*
 * Evaluates arithmetic text in two stages: a tokeniser turns the text into a bounded token list,
 * then recursive passes shrink that list in place until the result stands at its front. Signs are
 * attached to operands while tokenising, so a leading minus binds tighter than any operator. Names
 * are looked up in the session's label database, and a text constant starts a nested evaluator of
 * its own. Each nested level is charged to the session's virtual stack, which is what ends a
 * constant that refers to itself.
 */
#include "expr/evaluator.h"

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "diag/messages.h"
#include "expr/parse_float.h"
#include "session/session.h"

namespace qndx::expr {

namespace {

// Operators and parentheses use their own character as code, below 0x80. Function codes must stay
// contiguous from kSin to kSquare, because IsFunction tests that range, and must stay at 0x80 or
// above, because Group takes lower codes for characters.
constexpr uint8_t kNumber = 0xFF;
constexpr uint8_t kSin = 0x80;
constexpr uint8_t kCos = 0x81;
constexpr uint8_t kTan = 0x82;
constexpr uint8_t kCtg = 0x83;
constexpr uint8_t kAbs = 0x84;
constexpr uint8_t kFactorial = 0x85;
constexpr uint8_t kInt = 0x86;
constexpr uint8_t kLg = 0x87;
constexpr uint8_t kLn = 0x88;
constexpr uint8_t kRoot = 0x89;
constexpr uint8_t kSquare = 0x8A;

constexpr char kRootChar = '\xFB';
constexpr char kPiChar = '\xE3';

struct FunctionName {
  std::string_view name;
  uint8_t code;
};
// Matched as case-sensitive prefixes with no check for a word end, so SINE is SIN applied to E.
// Tokenise skips three characters for these names except LG and LN.
constexpr FunctionName kFunctions[] = {
    {"SIN", kSin}, {"COS", kCos},    {"TAN", kTan}, {"CTG", kCtg}, {"ABS", kAbs},
    {"INT", kInt}, {"SQR", kSquare}, {"LG", kLg},   {"LN", kLn},
};

struct Token {
  uint8_t code = kNumber;
  // For "(" and functions: the value that results is negated.
  bool negate = false;
  // Meaningful only when code is kNumber.
  Extended value;
};

bool IsFunction(uint8_t code) { return code >= kSin && code <= kSquare; }

// Added to the divisor of TAN and CTG so that it is not exactly zero: CTG 0 gives about 1e101
// instead of infinity. Divisors of ordinary size absorb it in rounding.
const Extended kGuard(1e-101L);
// The finite result for factorial arguments outside the supported range, negative ones included.
const Extended kFactorialOverflow(1e4000L);

// A quiet NaN with the sign bit set. Power returns it for a zero base and AllOnesNaN for a
// negative base without a real result, so the two cases keep different bit patterns.
Extended IndefiniteNaN() { return Extended(-std::numeric_limits<long double>::quiet_NaN()); }

bool IsIntegral(Extended x) { return x.IsFinite() && Truncate(x) == x; }
bool IsEvenIntegral(Extended x) { return IsIntegral(x) && IsIntegral(x / Extended(2)); }
bool IsOddIntegral(Extended x) { return IsIntegral(x) && !IsEvenIntegral(x); }

// Computes a^b as 2^(b * log2 a) for positive a. The whole part of the exponent is applied by
// exact scaling, so Exp2 sees only the fraction: for 2^3, y is 3, Exp2(0) is 1, and scaling by 2^3
// gives 8.
Extended PositivePower(Extended a, Extended b) {
  const Extended y = b * Log2(a);
  // With an infinite y the subtraction below would be infinity minus infinity, a NaN; Exp2 gives
  // infinity or 0 directly.
  if (!y.IsFinite()) return Exp2(y);
  const Extended whole = Truncate(y);
  const Extended limit(1e7L);
  // Clamped before the cast, since converting a value beyond int64_t is undefined. Ten million is
  // already far past the exponent range, so the outcome is still infinity or 0.
  const int64_t n = limit < whole    ? int64_t{10000000}
                    : whole < -limit ? int64_t{-10000000}
                                     : static_cast<int64_t>(whole.native());
  return Scale(Exp2(y - whole), n);
}

// A negative base is raised by its magnitude and the sign is chosen afterwards from the exponent.
// A zero base gives a NaN whatever the exponent, even for 0^2.
Extended Power(Extended a, Extended b) {
  if (Extended(0) < a) return PositivePower(a, b);
  if (a.IsZero()) return IndefiniteNaN();
  if (!(a < Extended(0))) return a;  // NaN
  const Extended magnitude = PositivePower(-a, b);
  if (b.IsZero() || IsEvenIntegral(b)) return magnitude;
  // The second test admits odd roots: in (-8)^(1/3), 1/b comes back as 3, so the result is -2.
  if (IsOddIntegral(b) || IsOddIntegral(Extended(1) / b)) return -magnitude;
  return AllOnesNaN();
}

// Integral arguments from 1 to 1754 give the product; other arguments from
// 1 to 1755 give the gamma function of x + 1, which meets the products at
// the integers.
Extended Factorial(Extended x) {
  if (!x.IsFinite()) return AllOnesNaN();
  const Extended whole = Truncate(x);
  if (whole < Extended(0) || Extended(1754) < whole) return kFactorialOverflow;
  // Everything strictly between -1 and 1 truncates to zero and gives 1, so !0.5 is 1 and not the
  // gamma value.
  if (whole.IsZero()) return Extended(1);
  if (whole == x) return TruncatedFactorial(static_cast<uint32_t>(whole.native()));
  return Gamma(x + Extended(1));
}

Extended ApplyFunction(uint8_t code, Extended x) {
  switch (code) {
    case kSin:
      return Sin(x);
    case kCos:
      return Cos(x);
    case kTan:
      return Sin(x) / (Cos(x) + kGuard);
    case kCtg:
      return Cos(x) / (Sin(x) + kGuard);
    case kAbs:
      return Abs(x);
    case kFactorial:
      return Factorial(x);
    case kInt:
      // Rounds to nearest with halves to even, not down: INT(2.5) is 2 and INT(3.5) is 4.
      return RoundToIntegral(x);
    case kLg:
      return Lg(x);
    case kLn:
      return Ln(x);
    case kRoot:
      return Sqrt(x);
    default:
      // kSquare is the one function code without a case of its own.
      return x * x;
  }
}

Extended ApplyOperator(char op, Extended a, Extended b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return a / b;
    default:
      return Power(a, b);
  }
}

// Serves one text only: the tokens, the byte count and the pending sign are not reset, so
// EvaluateExpression builds a new object for each call.
class Evaluator {
 public:
  explicit Evaluator(Session& s) : s_(s) {}

  Evaluation Run(std::string_view text) {
    if (const std::optional<std::string_view> error = Tokenise(text)) return {false, {}, *error};
    Group(0);
    // An empty group such as "()" passes the tokeniser but reduces to no token at all, so the
    // front must be checked.
    if (tokens_.empty() || tokens_[0].code != kNumber) return {false, {}, kInvalidOperand};
    return {true, tokens_[0].value, {}};
  }

 private:
  // 0 at the start of the text, a value that no token uses as its code.
  uint8_t Previous() const { return tokens_.empty() ? 0 : tokens_.back().code; }
  bool AfterOperand() const { return Previous() == kNumber || Previous() == ')'; }

  // Keeps the list within the size of the token buffer: "1+1" counts 11 + 1 + 11 and the end byte,
  // 24 in all. A token that does not fit is not stored, and Tokenise turns false into
  // kTooManyTokens.
  bool Store(Token t) {
    const size_t size = t.code == kNumber ? 11 : 1;
    if (bytes_ + size > kTokenBufferSize) return false;
    bytes_ += size;
    tokens_.push_back(t);
    return true;
  }

  bool StoreCode(uint8_t code) { return Store({code, false, {}}); }

  // Two numbers in a row imply a multiplication, so 2A is stored as 2 * A. The pending minus goes
  // into the value itself, which is why -2^2 is 4.
  bool StoreOperand(Extended value) {
    if (Previous() == kNumber && !StoreCode('*')) return false;
    if (pending_minus_) value = -value;
    pending_minus_ = false;
    return Store({kNumber, false, value});
  }

  // Hands the pending minus to the token, so that Resolve negates the finished result: -(2+3) is
  // -5. Clearing it here keeps the same minus from reaching the first operand inside as well.
  bool StoreNegatable(uint8_t code) {
    const bool negate = pending_minus_;
    pending_minus_ = false;
    return Store({code, negate, {}});
  }

  // Needs a non-empty rest. Tokenise asks here before it tries numbers and names, so a constant
  // whose name begins with a function name cannot be reached.
  std::optional<uint8_t> FunctionAt(std::string_view rest) const {
    if (rest[0] == '!') return kFactorial;
    if (rest[0] == kRootChar) return kRoot;
    for (const FunctionName& f : kFunctions) {
      if (rest.starts_with(f.name)) return f.code;
    }
    return std::nullopt;
  }

  // Nothing on success, else the failure text.
  std::optional<std::string_view> Tokenise(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      const std::string_view rest = text.substr(i);
      bool stored = true;
      // Spaces and apostrophes separate nothing and are dropped: '2'+3 is 5.
      if (c == ' ' || c == '\'') {
        ++i;
        continue;
      }
      if (c == '+' || c == '-') {
        // After an operand this is a binary operator, otherwise a sign. A plus sign is ignored and
        // each minus flips the pending one, so --3 is 3 and 2*-3 is -6.
        if (AfterOperand()) {
          stored = StoreCode(static_cast<uint8_t>(c));
        } else if (c == '-') {
          pending_minus_ = !pending_minus_;
        }
        ++i;
      } else if (c == '*' || c == '/' || c == '^') {
        if (!AfterOperand()) return kTwoOperators;
        stored = StoreCode(static_cast<uint8_t>(c));
        ++i;
      } else if (c == '(') {
        // A number before a parenthesis multiplies the group: 2(3+4) is 14.
        if (Previous() == kNumber) stored = StoreCode('*');
        stored = stored && StoreNegatable('(');
        ++i;
      } else if (c == ')') {
        stored = StoreCode(')');
        ++i;
      } else if (const std::optional<uint8_t> function = FunctionAt(rest)) {
        stored = StoreNegatable(*function);
        // Must match the lengths of the names in kFunctions; a new name of another length needs
        // its own case.
        i += *function == kFactorial || *function == kRoot ? 1
             : *function == kLg || *function == kLn        ? 2
                                                           : 3;
      } else if (c == kPiChar) {
        stored = StoreOperand(Pi());
        ++i;
      } else if (const std::optional<ParsedFloat> number = ParseFloat(rest)) {
        stored = StoreOperand(number->value);
        i += number->length;
      } else {
        size_t length = 0;
        while (length < rest.size() && IsWordChar(rest[length])) ++length;
        // No word character here means that nothing can start at c, as with "#".
        if (length == 0) return kInvalidOperand;
        // May evaluate a nested text constant; its failure text is passed on unchanged.
        const Evaluation constant = LoadConstantValue(s_, rest.substr(0, length));
        if (!constant.ok) return constant.error_text;
        stored = StoreOperand(constant.value);
        i += length;
      }
      if (!stored) return kTooManyTokens;
    }
    // Also refuses empty text, where Previous() is 0, and "5!", because "!" is a prefix function
    // still waiting for its argument.
    if (!AfterOperand()) return kEndsWithOperator;
    return std::nullopt;
  }

  bool IsNumberAt(size_t i) const { return i < tokens_.size() && tokens_[i].code == kNumber; }

  // Makes the token at i a number where it can: a group is evaluated, a
  // function applied to its (resolved) argument.
  void Resolve(size_t i) {
    if (i >= tokens_.size()) return;
    // A copy, because the erase calls below would invalidate a reference into the vector.
    const Token t = tokens_[i];
    if (t.code == '(') {
      // With "(" gone, the contents of the group start at i, and that is where Group leaves the
      // result.
      tokens_.erase(tokens_.begin() + static_cast<ptrdiff_t>(i));
      if (Group(i) && t.negate) tokens_[i].value = -tokens_[i].value;
    } else if (IsFunction(t.code)) {
      // The argument is resolved first, so chained functions apply from right to left: SIN COS 0
      // takes COS of 0, then SIN of 1. An argument is a single number, group or function, so SIN
      // 2+3 adds 3 to SIN 2.
      Resolve(i + 1);
      if (!IsNumberAt(i + 1)) return;
      Extended v = ApplyFunction(t.code, tokens_[i + 1].value);
      if (t.negate) v = -v;
      // The result overwrites the argument, and erasing the function token moves it to i.
      tokens_[i + 1].value = v;
      tokens_.erase(tokens_.begin() + static_cast<ptrdiff_t>(i));
    }
  }

  bool EndsGroup(size_t i) const { return i >= tokens_.size() || tokens_[i].code == ')'; }

  // Evaluates the tokens from start up to the first ")" (which it removes)
  // or the end. True when a number stands at start afterwards.
  bool Group(size_t start) {
    // Groups and functions are reduced before any operator runs, so the passes below work on
    // numbers with operators between them.
    for (size_t i = start; !EndsGroup(i); ++i) Resolve(i);
    // Highest priority first, and left to right within a pass: 2^3^2 is 64 and 8/2/2 is 2. For
    // 2+3*4 the second pass leaves 2+12 and the third gives 14.
    static constexpr std::string_view kPasses[] = {"^", "*/", "+-"};
    for (const std::string_view ops : kPasses) {
      size_t i = start + 1;
      while (!EndsGroup(i)) {
        const uint8_t code = tokens_[i].code;
        if (code == '(') {
          s_.reporter.ReportMessage(diag::msg::kEvalPriority);
          Resolve(i);
          continue;
        }
        if (code < 0x80 && ops.find(static_cast<char>(code)) != std::string_view::npos &&
            IsNumberAt(i - 1)) {
          Resolve(i + 1);
          if (IsNumberAt(i + 1)) {
            // The result replaces the left operand, and the operator and right operand are erased.
            // i stays put because the next operator has moved there.
            tokens_[i - 1].value =
                ApplyOperator(static_cast<char>(code), tokens_[i - 1].value, tokens_[i + 1].value);
            tokens_.erase(tokens_.begin() + static_cast<ptrdiff_t>(i),
                          tokens_.begin() + static_cast<ptrdiff_t>(i + 2));
            continue;
          }
        }
        ++i;
      }
    }
    // Must be read before ")" is erased: in "()5" the 5 would move to start and pass for the value
    // of the empty group.
    const bool produced = !EndsGroup(start) && IsNumberAt(start);
    size_t close = start;
    while (close < tokens_.size() && tokens_[close].code != ')') ++close;
    // A missing ")" is accepted and the group runs to the end, so "(2+3" is 5.
    if (close < tokens_.size()) tokens_.erase(tokens_.begin() + static_cast<ptrdiff_t>(close));
    return produced;
  }

  Session& s_;
  std::vector<Token> tokens_;
  size_t bytes_ = 1;  // the end byte
  // True after an odd number of minus signs, until the next number, "(" or function takes it.
  bool pending_minus_ = false;
};

// Charges the virtual stack for the evaluator's buffers while a text
// constant is evaluated inside another evaluation.
class SavedBuffers {
 public:
  // Each nested level costs 256 + 1028 = 1284 of the virtual stack, so endless nesting stops there
  // rather than by exhausting the real stack.
  explicit SavedBuffers(VirtualStack& stack) : stack_(stack) {
    stack_.Push(kTextConstantMax + 1);
    stack_.Push(kTokenBufferSize);
  }
  // Runs however the nested evaluation ends, so a failed one gives its charge back too.
  ~SavedBuffers() {
    stack_.Pop(kTokenBufferSize);
    stack_.Pop(kTextConstantMax + 1);
  }
  // A copy would pop the same charge twice.
  SavedBuffers(const SavedBuffers&) = delete;
  SavedBuffers& operator=(const SavedBuffers&) = delete;

 private:
  VirtualStack& stack_;
};

// The last byte is the most significant: the bytes 2C 01 give 0x012C, 300. Callers pass at most
// eight bytes, which is what the result holds.
uint64_t LittleEndian(std::string_view bytes) {
  uint64_t v = 0;
  for (size_t i = bytes.size(); i-- > 0;) v = (v << 8) | static_cast<uint8_t>(bytes[i]);
  return v;
}

}  // namespace

Evaluation EvaluateExpression(Session& s, std::string_view text) { return Evaluator(s).Run(text); }

Evaluation LoadConstantValue(Session& s, std::string_view name) {
  const labels::ConstantData d = s.labels.GetConstantData(name, s.packages.current());
  const Evaluation invalid{false, {}, kInvalidOperand};
  if (d.type == labels::kTypeNone) {
    // Reached only when no such constant exists, so a defined E takes precedence over Euler's
    // number.
    if (name == "E" || name == "e") return {true, Exp2(Log2OfE()), {}};
    return invalid;
  }
  if (d.data.empty()) return invalid;
  switch (d.type) {
    case labels::kTypeFloat:
      // The size of the data selects the format: 4 bytes single, 8 double, 10 extended; other
      // sizes are refused.
      if (d.data.size() == 4) {
        return {true, FromSingleBits(static_cast<uint32_t>(LittleEndian(d.data))), {}};
      }
      if (d.data.size() == 8) return {true, FromDoubleBits(LittleEndian(d.data)), {}};
      if (d.data.size() == 10) {
        std::array<uint8_t, 10> bytes;
        std::memcpy(bytes.data(), d.data.data(), bytes.size());
        return {true, FromExtendedBytes(bytes), {}};
      }
      return invalid;
    case labels::kTypeIntPositive:
    case labels::kTypeIntNegative: {
      // The data holds the magnitude and the type carries the sign, so four bytes reach 4294967295
      // in either direction.
      if (d.data.size() > 4) return invalid;
      const Extended magnitude = Extended::FromInt(static_cast<int64_t>(LittleEndian(d.data)));
      return {true, d.type == labels::kTypeIntNegative ? -magnitude : magnitude, {}};
    }
    case labels::kTypeText: {
      if (d.data.size() > kTextConstantMax) {
        s.reporter.ReportMessage(diag::msg::kStringConstantTooLong);
        return invalid;
      }
      const std::string text(d.data);
      // Holds the charge until the nested evaluation has returned.
      SavedBuffers saved(s.vstack);
      return EvaluateExpression(s, text);
    }
    default:
      return invalid;
  }
}

}  // namespace qndx::expr
