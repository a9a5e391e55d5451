#include "expr/fpu_expression.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/run_stop.h"
#include "diag/messages.h"
#include "expr/format_float.h"
#include "output/output_stack.h"
#include "session/session.h"

namespace qndx::expr {

namespace {

// Longest expression text; the rest of a longer one is ignored.
constexpr size_t kWorkBufferSize = 512;
constexpr char kOperators[] = {'+', '-', '*', '/'};
enum Op : uint8_t { kAdd = 0, kSubtract = 1, kMultiply = 2, kDivide = 3 };

enum class Kind : uint8_t { kZero, kConstant, kPlain, kStack };

struct Operand {
  Kind kind = Kind::kZero;
  bool sign = false;  // the value is to be negated
  Extended value;     // kZero, kConstant
  std::string text;   // kPlain
};

bool IsConstant(const Operand& o) { return o.kind == Kind::kZero || o.kind == Kind::kConstant; }

Operand Constant(Extended v) { return {v.IsZero() ? Kind::kZero : Kind::kConstant, false, v, {}}; }

// The expression as a tree: each operator node splits its text at one
// operator; leaves are numbers, operands or parenthesised parts.
struct Node {
  enum class Form : uint8_t { kBinary, kParenError, kQuoteError, kInner, kInteger, kPlain };
  Form form = Form::kPlain;
  uint8_t op = kAdd;
  int left = -1;          // kBinary; also the inner node of kInner
  int right = -1;         // kBinary
  bool sign = false;      // kInner: negated by its signs; kPlain: one "-"
  Extended value;         // kInteger
  std::string_view text;  // kPlain
  // Plain operands in the node's text: no node loads more than this.
  uint32_t leaves = 1;
};

std::optional<int64_t> ReadInteger(std::string_view t) {
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) i = 1;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v = v * 10 + (t[i] - '0');
    if (v > (int64_t{1} << 31)) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return std::nullopt;
  return v;
}

// Whether the "+" or "-" at i is the sign of the operand behind it: it
// follows another operator or an opening parenthesis, or nothing. X*-Y
// multiplies by -Y, and X--Y subtracts -Y.
bool IsSign(std::string_view text, size_t i) {
  if (i == 0) return true;
  const char before = text[i - 1];
  return before == '+' || before == '-' || before == '*' || before == '/' || before == '(';
}

// Where the operators, parentheses and quotes of the expression stand, so
// that each part finds its split operator without scanning its text.
// Every part begins outside quotes, so states counted from the start of the
// whole text hold for every part.
class TextIndex {
 public:
  explicit TextIndex(std::string_view text) : text_(text) {
    const size_t n = text.size();
    depth_.resize(n + 1);
    quote_.resize(n + 1);
    match_.assign(n, std::string_view::npos);
    int depth = 0;
    bool quote = false;
    int lowest = 0;
    int highest = 0;
    for (const char c : text) {
      if (c == '\'') quote = !quote;
      if (quote) continue;
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      lowest = std::min(lowest, depth);
      highest = std::max(highest, depth);
    }
    lowest_ = lowest;
    for (auto& by_depth : positions_) by_depth.resize(static_cast<size_t>(highest - lowest + 1));
    depth = 0;
    quote = false;
    std::vector<size_t> open;
    for (size_t i = 0; i < n; ++i) {
      depth_[i] = depth;
      quote_[i] = quote;
      const char c = text[i];
      if (c == '\'') quote = !quote;
      if (quote) continue;
      if (c == '(') {
        ++depth;
        open.push_back(i);
      } else if (c == ')') {
        --depth;
        if (!open.empty()) {
          match_[open.back()] = i;
          open.pop_back();
        }
      } else {
        for (uint8_t op = kAdd; op <= kDivide; ++op) {
          if (c != kOperators[op] || (op <= kSubtract && IsSign(text, i))) continue;
          positions_[op][Level(depth)].push_back(i);
        }
      }
    }
    depth_[n] = depth;
    quote_[n] = quote;
  }

  std::string_view text() const { return text_; }

  // FindSplitOperator on the part [a, b).
  SplitPosition Split(size_t a, size_t b, uint8_t op) const {
    SplitPosition r;
    r.depth = depth_[b] - depth_[a];
    r.in_quote = quote_[b];
    const std::vector<size_t>& list = positions_[op][Level(depth_[a])];
    const auto after = std::lower_bound(list.begin(), list.end(), b);
    if (after != list.begin()) {
      const size_t j = *(after - 1);
      if (j > a || (j == a && op >= kMultiply)) r.position = j;
    }
    return r;
  }

  // The ")" that closes the "(" at i, or npos.
  size_t Match(size_t i) const { return match_[i]; }

 private:
  size_t Level(int depth) const { return static_cast<size_t>(depth - lowest_); }

  std::string_view text_;
  int lowest_ = 0;           // the lowest depth
  std::vector<int> depth_;   // before each character, and at the end
  std::vector<bool> quote_;  // likewise: inside single quotes
  std::vector<size_t> match_;
  // Operator positions outside quotes by operator and depth.
  std::array<std::vector<std::vector<size_t>>, 4> positions_;
};

class Tree {
 public:
  explicit Tree(const TextIndex& index) : index_(index) {}
  const Node& operator[](int n) const { return nodes_[static_cast<size_t>(n)]; }

  // The part [a, b) of the text.
  int Build(size_t a, size_t b) {
    SplitPosition split;
    for (uint8_t op = kAdd; op <= kDivide; ++op) {
      split = index_.Split(a, b, op);
      if (!split.position) continue;
      Node node;
      node.form = Node::Form::kBinary;
      node.op = op;
      node.left = Build(a, *split.position);
      node.right = Build(*split.position + 1, b);
      node.leaves = (*this)[node.left].leaves + (*this)[node.right].leaves;
      return Add(node);
    }
    Node leaf;
    if (split.depth != 0) {
      leaf.form = Node::Form::kParenError;
      return Add(leaf);
    }
    if (split.in_quote) {
      leaf.form = Node::Form::kQuoteError;
      return Add(leaf);
    }
    const std::string_view t = index_.text().substr(a, b - a);
    size_t i = 0;
    bool flip = false;
    for (; i < t.size() && (t[i] == '+' || t[i] == '-'); ++i) flip ^= t[i] == '-';
    if (i < t.size() && t[i] == '(' && index_.Match(a + i) == b - 1) {
      leaf.form = Node::Form::kInner;
      leaf.sign = flip;
      leaf.left = Build(a + i + 1, b - 1);
      leaf.leaves = (*this)[leaf.left].leaves;
      return Add(leaf);
    }
    const std::string_view number = t.starts_with('+') ? t.substr(1) : t;
    if (const std::optional<int64_t> v = ReadInteger(number)) {
      leaf.form = Node::Form::kInteger;
      leaf.value = Extended::FromInt(*v);
      return Add(leaf);
    }
    leaf.form = Node::Form::kPlain;
    leaf.sign = t.starts_with('-');
    leaf.text = t.starts_with('-') || t.starts_with('+') ? t.substr(1) : t;
    return Add(leaf);
  }

 private:
  int Add(const Node& node) {
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size() - 1);
  }
  const TextIndex& index_;
  std::vector<Node> nodes_;
};

struct RunState {
  bool dry = false;  // nothing is emitted
  int32_t depth = 0;
  int32_t max_depth = 0;
  uint32_t lines = 0;
  uint32_t subtractions = 0;  // enclosing subtraction nodes
};

// What a dry compilation of a node did, relative to the state it began in.
struct Measured {
  Operand result;
  int32_t depth_change;
  int32_t max_rise;
  uint32_t lines;
};

// The x87 text of the stack-operand forms by code.
constexpr std::string_view kMemoryForms[] = {"FADD %1",  "FSUB %1", "FMUL %1",
                                             "FDIVR %1", "FDIV %1", "FSUBR %1"};
constexpr std::string_view kPopForms[] = {"FADDP ST(1),ST", "FSUBP ST(1),ST", "FMULP ST(1),ST",
                                          "FDIVP ST(1),ST", "FADDP ST(1),ST", "FSUBRP ST(1),ST",
                                          "FMULP ST(1),ST", "FDIVRP ST(1),ST"};
// NASM names the stack registers ST0 to ST7.
constexpr std::string_view kNasmPopForms[] = {"FADDP ST1,ST0", "FSUBP ST1,ST0", "FMULP ST1,ST0",
                                              "FDIVP ST1,ST0", "FADDP ST1,ST0", "FSUBRP ST1,ST0",
                                              "FMULP ST1,ST0", "FDIVRP ST1,ST0"};

// The state of an operator node (operator, and for each operand its text
// position, kind, sign, value, stack depth and name buffer, then the order
// and the operator's place), charged to the virtual stack while the node's
// operands are compiled, so that nesting ends with "Out of virtual stack!"
// as other recursion does.
constexpr size_t kNodeStateSize = 1 + 2 * (2 + 1 + 1 + 10 + 2 + 20) + 1 + 2 + 1;

class NodeStateCharge {
 public:
  explicit NodeStateCharge(VirtualStack& stack) : stack_(stack) { stack_.Push(kNodeStateSize); }
  ~NodeStateCharge() { stack_.Pop(kNodeStateSize); }
  NodeStateCharge(const NodeStateCharge&) = delete;
  NodeStateCharge& operator=(const NodeStateCharge&) = delete;

 private:
  VirtualStack& stack_;
};

class Compiler {
 public:
  Compiler(Session& s, const Tree& tree) : s_(s), tree_(tree) {}

  RunState& state() { return st_; }

  Operand Compile(int n) {
    if (!st_.dry) return CompileNode(n);
    // A dry compilation depends only on the node, on how far the running
    // maximum lies above the depth (no node of k leaves tells heights from
    // k on apart) and on whether a subtraction encloses it.
    const Node& node = tree_[n];
    const uint32_t headroom =
        std::min(static_cast<uint32_t>(st_.max_depth - st_.depth), node.leaves);
    const uint64_t key = (static_cast<uint64_t>(n) << 33) | (uint64_t{headroom} << 1) |
                         (st_.subtractions == 0 ? 1u : 0u);
    if (const auto found = memo_.find(key); found != memo_.end()) {
      const Measured& m = found->second;
      st_.depth += m.depth_change;
      st_.max_depth += m.max_rise;
      st_.lines += m.lines;
      return m.result;
    }
    const RunState before = st_;
    Operand result = CompileNode(n);
    memo_.emplace(key, Measured{result, st_.depth - before.depth, st_.max_depth - before.max_depth,
                                st_.lines - before.lines});
    return result;
  }

  // Makes sure the final result is in ST(0).
  void LoadResult(Operand r) {
    if (r.kind == Kind::kStack) {
      if (r.sign) Emit("FCHS", {}, 1, 0);
      return;
    }
    if (IsConstant(r)) {
      r.text = ConstantText(r.sign ? -r.value : r.value);
      r.sign = false;
    }
    Emit("FLD %1", r.text, 1, 1);
    if (r.sign) Emit("FCHS", {}, 1, 0);
  }

 private:
  [[noreturn]] void Stop(const diag::Message& message) { s_.reporter.StopRun(message); }

  void Emit(std::string_view tmpl, std::string_view operand, uint32_t lines, int32_t depth_change) {
    st_.lines += lines;
    st_.depth += depth_change;
    if (st_.depth > st_.max_depth) st_.max_depth = st_.depth;
    if (!st_.dry) s_.emitter.ExpandTemplate(tmpl, operand);
  }

  bool Nasm() const { return s_.options.nasm_syntax; }

  std::string ConstantText(Extended v) { return MakeFpuConstantOperand(s_, v, !st_.dry); }

  // A dry compilation of n with the run state restored afterwards; the
  // running maximum it reached is returned in max_depth.
  Operand Measure(int n, int32_t& max_depth) {
    const RunState saved = st_;
    st_.dry = true;
    Operand r = Compile(n);
    max_depth = st_.max_depth;
    st_ = saved;
    return r;
  }

  Operand CompileNode(int n) {
    const Node& node = tree_[n];
    switch (node.form) {
      case Node::Form::kParenError:
        Stop(diag::msg::kFpuParentheses);
      case Node::Form::kQuoteError:
        Stop(diag::msg::kFpuQuotes);
      case Node::Form::kInner: {
        Operand r = Compile(node.left);
        r.sign ^= node.sign;
        return r;
      }
      case Node::Form::kInteger:
        return Constant(node.value);
      case Node::Form::kPlain:
        return {Kind::kPlain, node.sign, {}, std::string(node.text)};
      case Node::Form::kBinary:
        break;
    }
    return CompileBinary(node);
  }

  Operand CompileBinary(const Node& node) {
    const NodeStateCharge charge(s_.vstack);
    uint8_t op = node.op;
    if (op == kSubtract) ++st_.subtractions;
    int32_t left_max = 0;
    int32_t right_max = 0;
    Operand l = Measure(node.left, left_max);
    Operand r = Measure(node.right, right_max);
    const bool swapped = left_max < right_max;
    const auto again = [&](int child, Operand& o) {
      if (!IsConstant(o)) o = Compile(child);
    };
    if (swapped) {
      again(node.right, r);
      again(node.left, l);
    } else {
      again(node.left, l);
      again(node.right, r);
    }
    if (op == kSubtract) --st_.subtractions;

    if (op == kDivide && r.kind == Kind::kZero) Stop(diag::msg::kFpuDivideByZero);
    if (IsConstant(l) && IsConstant(r)) {
      const Extended a = l.sign ? -l.value : l.value;
      const Extended b = r.sign ? -r.value : r.value;
      switch (op) {
        case kAdd:
          return Constant(a + b);
        case kSubtract:
          return Constant(a - b);
        case kMultiply:
          return Constant(a * b);
        default:
          return Constant(a / b);
      }
    }
    if (op == kDivide && IsConstant(r)) {
      r.value = Extended(1) / r.value;
      op = kMultiply;
    }
    if (op == kMultiply && (l.kind == Kind::kZero || r.kind == Kind::kZero)) {
      return Constant(Extended(0));
    }
    if (op == kDivide && l.kind == Kind::kZero) return Constant(Extended(0));
    if (op <= kSubtract && r.kind == Kind::kZero) return l;
    if (op <= kSubtract && l.kind == Kind::kZero) {
      if (op == kSubtract) r.sign = !r.sign;
      return r;
    }
    for (Operand* o : {&l, &r}) {
      if (!IsConstant(*o)) continue;
      o->text = ConstantText(o->sign ? -o->value : o->value);
      o->kind = Kind::kPlain;
      o->sign = false;
    }

    if (l.kind == Kind::kPlain && r.kind == Kind::kPlain) {
      if (l.text == r.text && l.sign == r.sign) {
        switch (op) {
          case kSubtract:
            return Constant(Extended(0));
          case kDivide:
            return Constant(Extended(1));
          case kAdd:
            Emit(Nasm() ? "FLD %1//FADD ST0,ST0" : "FLD %1//FADD ST,ST", l.text, 2, 1);
            return {Kind::kStack, l.sign, {}, {}};
          default:
            Emit(Nasm() ? "FLD %1//FMUL ST0,ST0" : "FLD %1//FMUL ST,ST", l.text, 2, 1);
            return {Kind::kStack, false, {}, {}};
        }
      }
      Emit("FLD %1", l.text, 1, 1);
      l.kind = Kind::kStack;
    }

    bool s = false;
    if (op <= kSubtract) {
      if (l.sign) {
        r.sign = !r.sign;
        s = true;
      }
      if (r.sign) op = op == kAdd ? kSubtract : kAdd;
    } else {
      s = l.sign != r.sign;
    }

    const auto absorb_sign = [&](uint8_t& code) {
      if (s && st_.subtractions == 0 && code == kSubtract) {
        code = 5;
        s = false;
      }
    };
    if ((l.kind == Kind::kPlain && r.kind == Kind::kStack) ||
        (l.kind == Kind::kStack && r.kind == Kind::kPlain)) {
      uint8_t code = op;
      std::string_view operand;
      if (l.kind == Kind::kPlain) {
        if (op == kSubtract) s = !s;  // a - ST is -(ST - a)
        operand = l.text;
      } else {
        if (op == kDivide) code = 4;
        operand = r.text;
      }
      absorb_sign(code);
      Emit(kMemoryForms[code], operand, 1, 0);
      return {Kind::kStack, s, {}, {}};
    }
    if (l.kind == Kind::kStack && r.kind == Kind::kStack) {
      uint8_t code = op;
      absorb_sign(code);
      if (swapped) code ^= 4;
      Emit(Nasm() ? kNasmPopForms[code] : kPopForms[code], {}, 1, -1);
      return {Kind::kStack, s, {}, {}};
    }
    s_.reporter.ReportMessage(diag::msg::kFpuOperandKinds);
    return {Kind::kStack, false, {}, {}};
  }

  Session& s_;
  const Tree& tree_;
  RunState st_;
  std::unordered_map<uint64_t, Measured> memo_;
};

std::string DecimalText(int32_t v) { return std::to_string(v); }

}  // namespace

SplitPosition FindSplitOperator(std::string_view text, char op) {
  SplitPosition r;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') r.in_quote = !r.in_quote;
    if (r.in_quote) continue;
    if (c == '(') {
      ++r.depth;
    } else if (c == ')') {
      --r.depth;
    } else if (c == op && r.depth == 0 && !((op == '+' || op == '-') && IsSign(text, i))) {
      r.position = i;
    }
  }
  return r;
}

std::string MakeFpuConstantOperand(Session& s, Extended value, bool define) {
  const std::string text = FormatFloat(value);
  if (!s.options.nasm_syntax) return "FPU_" + text;
  std::string name = "FPU_" + text;
  for (char& c : name) {
    if (c == '-') c = 'M';
  }
  // A package's items join those of the program that includes it: its base
  // name keeps them apart.
  if (s.options.package_compile) name = s.options.base_name + "_" + name;
  if (define && s.operands.pass.fpu_expression_constants.insert(name).second) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint64_t bits = DoubleBits(value);
    std::string data = "0";
    for (int shift = 60; shift >= 0; shift -= 4) data += kDigits[(bits >> shift) & 15];
    data += 'h';
    output::OpenIndirect(s, "CONST.IND");
    s.writer.WriteText(name);
    s.writer.WriteText(" DQ ");
    s.emitter.EmitLine(data);
    output::CloseIndirect(s);
  }
  return "qword [" + name + "]";
}

bool FpuExpressionStatement(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("FPU=")) return false;
  CompileFpuExpression(s, b.Statement().substr(4));
  return true;
}

void CompileFpuExpression(Session& s, std::string_view text) {
  s.host.ConsoleWrite("!! FPU=");
  s.host.ConsoleWrite(text);
  s.host.ConsoleWrite("\r\n");
  const std::string work(text.substr(0, std::min(text.size(), kWorkBufferSize - 1)));
  const TextIndex index(work);
  Tree tree(index);
  const int root = tree.Build(0, work.size());
  Compiler compiler(s, tree);

  compiler.state() = {.dry = true};
  const Operand measured = compiler.Compile(root);
  if (IsConstant(measured)) {
    if (compiler.state().lines > 0) {
      s.reporter.ReportMessage(diag::msg::kFpuDeadCode);
    }
    compiler.state() = {};
    compiler.LoadResult(measured);
    return;
  }
  compiler.state() = {};
  const Operand result = compiler.Compile(root);
  compiler.LoadResult(result);
  const RunState& st = compiler.state();
  s.host.ConsoleWrite("**FPU** STACK_USAGE=" + DecimalText(st.max_depth) +
                      "   COMPILED LINES=" + DecimalText(static_cast<int32_t>(st.lines)) + "\r\n");
  if (st.depth != 1) s.reporter.ReportMessage(diag::msg::kFpuStackUnbalanced);
}

}  // namespace qndx::expr
