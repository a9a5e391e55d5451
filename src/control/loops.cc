#include "control/loops.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "common/text.h"
#include "control/condition.h"
#include "control/condition_support.h"
#include "control/generated_names.h"
#include "control/moves.h"
#include "control/open_structures.h"
#include "control/operand_rewrite.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

namespace {

constexpr size_t npos = std::string_view::npos;

// "WHILE", "WHILES", "WHILEN", "WHILENS" or "WHILESN" followed by a blank.
bool StartsWithWhileKeyword(std::string_view upper) {
  for (const std::string_view form : {"WHILE ", "WHILES ", "WHILEN ", "WHILENS ", "WHILESN "}) {
    if (upper.starts_with(form)) return true;
  }
  return false;
}

// The position of the ")" that closes the "(" at text[0], or npos.
size_t MatchingParen(std::string_view text) {
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i;
  }
  return npos;
}

void JumpTo(Session& s, uint32_t number) { JumpToStructLabel(s, "Jmp ", number); }

// ---------------------------------------------------------------------------
// FOR

enum class Direction : uint8_t { kNone, kTo, kDownTo };

struct ForModifiers {
  bool count_in_cx = false;    // L
  bool push_variable = false;  // P before L
  bool push_counter = false;   // P after L
  bool first_test = false;     // F
  bool short_form = false;     // S: JCXZ and LOOP with L, else signed
  bool end_included = false;   // E
  bool for3 = false;           // 3, toggled
  uint32_t threes = 0;
  std::string alignment;  // the statement that aligns the loop top
};

// Reads the letters after FOR up to a blank, "(" or the end. Returns their
// end, or nothing when a letter is no modifier.
std::optional<size_t> ReadForLetters(Session& s, std::string_view upper, ForModifiers& m) {
  const bool pmode = s.target.target_mode != output::TargetMode::kRealMode;
  size_t i = 3;
  for (; i < upper.size() && upper[i] != ' ' && upper[i] != '('; ++i) {
    switch (upper[i]) {
      case 'L':
        m.count_in_cx = true;
        break;
      case 'P':
        (m.count_in_cx ? m.push_counter : m.push_variable) = true;
        break;
      case 'F':
        m.first_test = true;
        break;
      case 'S':
        m.short_form = true;
        break;
      case 'E':
        m.end_included = true;
        break;
      case '3':
        m.for3 = !m.for3;
        ++m.threes;
        break;
      case 'A': {
        static constexpr struct {
          char digit;
          std::string_view statement;
        } kAlignments[] = {{'4', ".ALIGN 4"},
                           {'8', ".ALIGN 8"},
                           {'6', ".ALIGN 16"},
                           {'3', ".ALIGN 32"},
                           {'2', "ALIGN 2"}};
        const char next = i + 1 < upper.size() ? upper[i + 1] : '\0';
        m.alignment = ".ALIGN " + s.procedures.settings.alignment;
        for (const auto& a : kAlignments) {
          if (a.digit == next) {
            m.alignment = a.statement;
            ++i;
          }
        }
        if (pmode && m.alignment.starts_with('.')) m.alignment.erase(0, 1);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return i;
}

struct ForClauses {
  std::string_view count;
  std::string_view variable;
  std::string_view start;
  std::string_view end;
  std::string_view step;
  bool has_start = false;
  bool has_end = false;
  bool has_step = false;
  Direction direction = Direction::kNone;
};

// The upper-case copy of a FOR statement, with what its summary tells: a
// word whose characters do not all occur outside quotes is not there, and
// without quotes a plain search finds what FindTextOutsideQuotes finds.
struct ForText {
  std::string_view upper;
  TextSummary summary;
  bool quoted = false;

  // FindTextOutsideQuotes(upper, word, from) for a word in upper case.
  size_t Find(std::string_view word, size_t from = 0) const {
    if (!summary.HasAll(word)) return npos;
    return quoted ? FindTextOutsideQuotes(upper, word, from) : upper.find(word, from);
  }
  // The same text from offset on, cut to length.
  ForText Part(size_t offset, size_t length) const {
    return {upper.substr(offset, length), summary, quoted};
  }
};

// The first " TO ", " DOWNTO " and " STEP " outside quotes at or after from.
struct ClauseWords {
  size_t to = npos;
  size_t downto = npos;
  size_t step = npos;
};

ClauseWords FindClauseWords(const ForText& t, size_t from) {
  ClauseWords w;
  if (!t.quoted) return {t.Find(" TO ", from), t.Find(" DOWNTO ", from), t.Find(" STEP ", from)};
  // With quotes, one pass finds all three.
  bool quoted = false;
  const std::string_view upper = t.upper;
  for (size_t i = 0; i < upper.size(); ++i) {
    const char c = upper[i];
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted || c != ' ' || i < from) continue;
    const std::string_view rest = upper.substr(i);
    if (w.to == npos && StartsWithIgnoreCase(rest, " TO ")) w.to = i;
    if (w.downto == npos && StartsWithIgnoreCase(rest, " DOWNTO ")) w.downto = i;
    if (w.step == npos && StartsWithIgnoreCase(rest, " STEP ")) w.step = i;
  }
  return w;
}

// The count in parentheses, the variable, "=" or ":=" start, TO or DOWNTO
// end and STEP step, from text (after the letters) and its upper-case copy.
ForClauses ParseForClauses(std::string_view text, const ForText& upper) {
  ForClauses c;
  size_t p = 0;
  if (text.starts_with('(')) {
    const size_t close = MatchingParen(text);
    if (close == npos) {
      c.count = TrimBlanks(text.substr(1));
      return c;
    }
    c.count = TrimBlanks(text.substr(1, close - 1));
    p = close + 1;
  }
  enum Kind : uint8_t { kStart, kEnd, kStep };
  struct Clause {
    size_t begin;
    size_t value;
    Kind kind;
  };
  std::array<Clause, 3> clauses;
  size_t n = 0;
  const ClauseWords words = FindClauseWords(upper, p);
  const size_t to = words.to;
  const size_t downto = words.downto;
  if (to != npos && (downto == npos || to < downto)) {
    c.direction = Direction::kTo;
    clauses[n++] = {to, to + 4, kEnd};
  } else if (downto != npos) {
    c.direction = Direction::kDownTo;
    clauses[n++] = {downto, downto + 8, kEnd};
  }
  if (const size_t step = words.step; step != npos) {
    clauses[n++] = {step, step + 6, kStep};
  }
  size_t first = text.size();
  for (size_t i = 0; i < n; ++i) first = std::min(first, clauses[i].begin);
  // The assignment belongs to the variable, in front of the other clauses.
  const size_t equals = FindOutsideQuotes(text.substr(p, first - p), '=');
  if (equals != npos) {
    const size_t at = p + equals;
    clauses[n++] = {at > p && text[at - 1] == ':' ? at - 1 : at, at + 1, kStart};
  }
  // In text order (at most three).
  for (size_t i = 1; i < n; ++i) {
    for (size_t j = i; j > 0 && clauses[j].begin < clauses[j - 1].begin; --j) {
      std::swap(clauses[j], clauses[j - 1]);
    }
  }
  c.variable = TrimBlanks(text.substr(p, (n > 0 ? clauses[0].begin : text.size()) - p));
  for (size_t i = 0; i < n; ++i) {
    const size_t stop = i + 1 < n ? clauses[i + 1].begin : text.size();
    const std::string_view value = TrimBlanks(
        text.substr(clauses[i].value, std::max(stop, clauses[i].value) - clauses[i].value));
    switch (clauses[i].kind) {
      case kStart:
        c.start = value;
        c.has_start = true;
        break;
      case kEnd:
        c.end = value;
        c.has_end = true;
        break;
      case kStep:
        c.step = value;
        c.has_step = true;
        break;
    }
  }
  return c;
}

// The test before the body of a FOR with F: leave when the variable has
// passed the end.
std::string_view ExitJump(Direction d, const ForModifiers& m) {
  static constexpr std::string_view kUp[] = {"Jae", "Ja", "Jge", "Jg"};
  static constexpr std::string_view kDown[] = {"Jbe", "Jb", "Jle", "Jl"};
  const size_t i = (m.short_form ? 2 : 0) + (m.end_included ? 1 : 0);
  return d == Direction::kDownTo ? kDown[i] : kUp[i];
}

// The jump back to the top at NEXT, four characters.
std::string_view LoopBackJump(Direction d, const ForModifiers& m) {
  static constexpr std::string_view kUp[] = {"JB  ", "JBE ", "JL  ", "JLE "};
  static constexpr std::string_view kDown[] = {"JA  ", "JAE ", "JG  ", "JGE "};
  const size_t i = (m.short_form ? 2 : 0) + (m.end_included ? 1 : 0);
  return d == Direction::kDownTo ? kDown[i] : kUp[i];
}

// A closing text of up to kForClosingMax characters and a final "//",
// written in place; longer texts are only measured.
struct ClosingBuffer {
  char text[kForClosingMax + 2];
  size_t length = 0;

  void Put(std::string_view part) {
    if (length <= sizeof(text) && part.size() <= sizeof(text) - length) {
      CopyBytes(text + length, part.data(), part.size());
    }
    length += part.size();
  }
};

// The statements that NEXT translates, separated by "//", into closing.
// Returns false, with closing empty, when they are longer than
// kForClosingMax.
bool WriteClosingText(Session& s, const ForModifiers& m, const ForClauses& c,
                      std::string_view variable, bool wide, uint32_t top,
                      std::optional<uint32_t> exit, std::string& closing) {
  ClosingBuffer buffer;
  const auto add = [&buffer](std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) buffer.Put(part);
    buffer.Put("//");
  };
  const GeneratedName top_label = MakeStructLabel(s, top);
  const std::string_view counter = wide ? "ECX" : "CX";
  if (m.push_counter) add({"Pop ", counter});
  if (m.push_variable && !variable.empty()) add({"Pop ", variable});
  if (!variable.empty()) {
    const bool down = c.direction == Direction::kDownTo;
    if (c.has_step) {
      add({down ? "Sub " : "Add ", variable, ",", c.step});
    } else if (c.direction != Direction::kNone) {
      add({down ? "--" : "++", variable});
    }
  }
  if (!m.count_in_cx) {
    if (m.first_test) {
      add({"Jmp ", top_label.text()});
    } else if (!variable.empty() && c.has_end) {
      add({"Cmp ", variable, ",", c.end});
      add({LoopBackJump(c.direction, m), top_label.text()});
    }
  } else if (!m.short_form) {
    add({"--", counter, "//JNZ ", top_label.text()});
  } else if (wide && s.target.target_mode == output::TargetMode::kRealMode) {
    // The address-size prefix makes LOOP count with ECX.
    add({"db 67h//LOOP ", top_label.text()});
  } else {
    add({"LOOP ", top_label.text()});
  }
  if (exit) add({MakeStructLabel(s, *exit).text(), ":"});
  // Without the last "//".
  const size_t length = buffer.length == 0 ? 0 : buffer.length - 2;
  if (length > kForClosingMax) {
    closing.clear();
    return false;
  }
  closing.assign(buffer.text, length);
  return true;
}

// RewriteOperandCopy of text, in buffer; text itself when no rewrite can
// change it.
std::string_view RewrittenOperand(Session& s, std::string_view text, TextBuffer& buffer) {
  if (s.statement.screen_steps && text.size() <= kMaxLineLength &&
      text.find('\0') == std::string_view::npos && !OperandRewriteMayApply(s, TextSummary(text))) {
    return text;
  }
  return CopyInto(buffer, RewriteOperandCopy(s, text));
}

// Where the one-line statement of "... DO statement" begins in upper (after
// "DO "), and where the FOR text ends; npos for both without DO.
struct DoSplit {
  size_t end = npos;
  size_t statement = npos;
};

DoSplit FindDo(const ForText& t, size_t from) {
  const std::string_view upper = t.upper;
  for (size_t p = t.Find(" DO", from); p != npos; p = t.Find(" DO", p + 1)) {
    if (p + 3 == upper.size()) return {p, npos};
    if (upper[p + 3] == ' ') return {p, p + 4};
  }
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// WHILE

namespace {

// BeginWhile for a condition already cut at its DO.
void OpenWhile(Session& s, std::string_view condition_text) {
  FixedStack<uint32_t, kMaxWhile>& whiles = s.structure.pass.whiles;
  if (whiles.full()) {
    s.reporter.ReportMessage(diag::msg::kTooManyWhile);
    return;
  }
  const uint32_t top = NextStructLabel(s);
  whiles.Push(top, CurrentPlace(s));
  DefineStructLabel(s, top);
  const GeneratedName exit = NewStructLabel(s);
  if (CompileCondition(s, condition_text, exit.text(), false, true) ==
      ConditionResult::kAlwaysJumps) {
    s.emitter.ExpandTemplate("Jmp %1", exit.text());
  }
}

}  // namespace

void BeginWhile(Session& s, std::string_view condition_text) {
  OpenWhile(s, condition_text.substr(0, FindWordOutsideQuotes(condition_text, "DO")));
}

void EndWhile(Session& s) {
  FixedStack<uint32_t, kMaxWhile>& whiles = s.structure.pass.whiles;
  if (whiles.empty()) {
    s.reporter.ReportMessage(diag::msg::kFreeEndwhileWithoutWhile);
    return;
  }
  const uint32_t top = whiles.Pop();
  JumpTo(s, top);
  DefineStructLabel(s, top + 1);
}

void WhileStatement(Session& s, std::string_view condition_text, std::string_view statement) {
  TextBuffer statement_copy;
  const std::string_view text = CopyInto(statement_copy, statement);
  const uint32_t top = NextStructLabel(s);
  DefineStructLabel(s, top);
  const uint32_t exit = NextStructLabel(s);
  const GeneratedName exit_label = MakeStructLabel(s, exit);
  if (CompileCondition(s, condition_text, exit_label.text(), false, true) ==
      ConditionResult::kAlwaysJumps) {
    s.emitter.ExpandTemplate("Jmp %1", exit_label.text());
  }
  {
    const VirtualCharge area(s.vstack, kOneLineAreaSize);
    const IndentShift deeper(s, 3);
    s.statement.TranslateNested(s, text);
  }
  JumpTo(s, top);
  DefineStructLabel(s, exit);
}

// ---------------------------------------------------------------------------
// REPEAT ... UNTIL

void BeginRepeat(Session& s) {
  FixedStack<uint32_t, kMaxRepeat>& repeats = s.structure.pass.repeats;
  if (repeats.full()) {
    s.reporter.ReportMessage(diag::msg::kTooManyRepeat);
    return;
  }
  const uint32_t top = NextStructLabel(s);
  repeats.Push(top, CurrentPlace(s));
  DefineStructLabel(s, top);
}

void Until(Session& s, std::string_view condition_text) {
  FixedStack<uint32_t, kMaxRepeat>& repeats = s.structure.pass.repeats;
  if (repeats.empty()) {
    s.reporter.ReportMessage(diag::msg::kUntilWithoutRepeat);
    return;
  }
  const GeneratedName top = MakeStructLabel(s, repeats.Pop());
  if (CompileCondition(s, condition_text, top.text(), false, true) ==
      ConditionResult::kAlwaysJumps) {
    s.emitter.ExpandTemplate("Jmp %1", top.text());
  }
}

// ---------------------------------------------------------------------------
// FOR ... NEXT

bool BeginFor(Session& s, std::string_view statement_text, std::string_view upper_text,
              const TextSummary& summary) {
  TextBuffer statement_copy;
  TextBuffer upper_copy;
  const std::string_view statement = CopyInto(statement_copy, statement_text);
  const std::string_view upper = CopyInto(upper_copy, upper_text.substr(0, statement.size()));
  ForModifiers m;
  const std::optional<size_t> letters_end = ReadForLetters(s, upper, m);
  if (!letters_end) return false;
  const bool pmode = s.target.target_mode != output::TargetMode::kRealMode;
  if (pmode) {
    for (uint32_t i = 0; i < m.threes; ++i) s.reporter.ReportMessage(diag::msg::kFor3InPmode);
  }
  const bool wide = m.for3 || pmode;
  const std::string_view counter = wide ? "ECX" : "CX";

  const ForText upper_for{upper, summary, upper.find('\'') != npos};
  const DoSplit split = FindDo(upper_for, *letters_end);
  size_t text_end = split.end == npos ? statement.size() : split.end;
  if (text_end - *letters_end > kForTextMax) {
    s.reporter.ReportMessage(diag::msg::kForTooLong);
    text_end = *letters_end + kForTextMax;
  }
  const std::string_view body =
      split.statement == npos ? std::string_view{} : TrimBlanks(statement.substr(split.statement));
  const ForClauses c = ParseForClauses(statement.substr(*letters_end, text_end - *letters_end),
                                       upper_for.Part(*letters_end, text_end - *letters_end));

  TextBuffer variable_buffer;
  TextBuffer start_buffer;
  TextBuffer count_buffer;
  const std::string_view variable = RewrittenOperand(s, c.variable, variable_buffer);
  if (!variable.empty() && c.has_start) {
    CompileMove(s, variable, RewrittenOperand(s, c.start, start_buffer));
  }
  if (!c.count.empty()) CompileMove(s, counter, RewrittenOperand(s, c.count, count_buffer));

  std::optional<uint32_t> exit;
  if (m.first_test) {
    exit = NextStructLabel(s);
    if (m.count_in_cx) {
      const GeneratedName exit_label = MakeStructLabel(s, *exit);
      const std::string_view test = m.short_form ? (wide ? "JECXZ %1" : "JCXZ %1")
                                                 : (wide ? "Or ECX,ECX//JZ %1" : "Or CX,CX//JZ %1");
      s.emitter.ExpandTemplate(test, exit_label.text());
    }
  }
  if (!m.alignment.empty()) s.statement.TranslateNested(s, m.alignment);
  const uint32_t top = NextStructLabel(s);
  DefineStructLabel(s, top);
  if (m.first_test && !m.count_in_cx && !variable.empty() && c.has_end) {
    s.emitter.ExpandTemplate("Cmp %1,%2", variable, c.end);
    s.emitter.ExpandTemplate("%1 %2", ExitJump(c.direction, m), MakeStructLabel(s, *exit).text());
  }
  if (m.push_variable && !variable.empty()) s.emitter.ExpandTemplate("Push %1", variable);
  if (m.push_counter) s.emitter.ExpandTemplate("Push %1", counter);

  FixedStack<std::string, kMaxFor>& fors = s.structure.pass.fors;
  if (fors.full()) {
    s.reporter.ReportMessage(diag::msg::kTooManyFor);
    return false;
  }
  std::string& closing = fors.Next();
  if (!WriteClosingText(s, m, c, variable, wide, top, exit, closing)) {
    // NEXT still closes this loop, so that it cannot close an outer one.
    s.reporter.ReportMessage(diag::msg::kForTooLong);
  } else {
    // The Pop lines of the closing text are POP statements with a list, each
    // of which closes an entry of the PUSH list stack: the pushes above take
    // theirs, so that the lists of enclosing PUSH statements stay paired.
    const int pops = (m.push_variable && !variable.empty() ? 1 : 0) + (m.push_counter ? 1 : 0);
    for (int i = 0; i < pops; ++i) s.builtins.push_lists.stack.Reserve();
  }
  SetCurrentPlace(s, fors.NextPlace());
  fors.PushNext();

  if (!body.empty()) {
    TextBuffer body_copy;
    s.statement.TranslateNested(s, CopyInto(body_copy, body));
    s.statement.TranslateNested(s, "NEXT");
  }
  return true;
}

void Next(Session& s) {
  FixedStack<std::string, kMaxFor>& fors = s.structure.pass.fors;
  if (fors.empty()) {
    s.reporter.ReportMessage(diag::msg::kFreeNextWithoutFor);
    return;
  }
  fors.Drop();
  std::string& closing = fors.Next();
  if (closing.empty() || s.statement.TranslatePlain(s, closing)) return;
  // The statements may open a FOR, which takes the entry: they get a copy.
  const std::string statements = std::move(closing);
  s.statement.TranslateNested(s, statements);
}

// ---------------------------------------------------------------------------
// LOOP

void LoopStatement(Session& s, std::string_view text_in) {
  TextBuffer text_copy;
  std::string_view text = CopyInto(text_copy, text_in);
  const bool first_test = !text.empty() && ToUpper(text[0]) == 'F';
  if (first_test) text.remove_prefix(1);
  if (!text.starts_with('(')) {
    s.reporter.ReportMessage(diag::msg::kLoopNotSupported);
    return;
  }
  const size_t close = MatchingParen(text);
  CompileMove(s, "CX", text.substr(1, (close == npos ? text.size() : close) - 1));
  const std::string_view statement =
      close == npos ? std::string_view{} : TrimBlanks(text.substr(close + 1));
  if (statement.empty()) {
    s.reporter.ReportMessage(diag::msg::kLoopNotSupported);
    return;
  }
  std::optional<GeneratedName> exit;
  if (first_test) {
    exit.emplace(NewStructLabel(s));
    s.emitter.ExpandTemplate("JCXZ %1", exit->text());
  }
  const GeneratedName top = NewStructLabel(s);
  DefineLabel(s, top.text());
  s.statement.TranslateNested(s, statement);
  s.emitter.ExpandTemplate("LOOP %1", top.text());
  if (exit) DefineLabel(s, exit->text());
}

// ---------------------------------------------------------------------------
// Recognisers

statement::StepResult TranslateWhileStatement(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (!StartsWithWhileKeyword(upper) || !b.summary.HasAll("DO")) return {};  // and DOCMD
  // As for IF, the word must stand in front of the first "//": a DO behind
  // it belongs to a later statement.
  const std::string_view head = upper.substr(0, b.slash_position);
  const size_t docmd = FindWordOutsideQuotes(head, "DOCMD");
  size_t do_word = FindWordOutsideQuotes(head, "DO");
  if (do_word != npos && TrimBlanks(upper.substr(do_word + 2)).empty()) do_word = npos;
  const size_t word = std::min(docmd, do_word);
  if (word == npos) return {};
  const size_t length = word == docmd ? 5 : 2;
  WhileStatement(s, ConditionSource(s, b).substr(5, word - 5),
                 TrimBlanks(b.Statement().substr(word + length)));
  return {statement::Verdict::kEndsLine};
}

statement::StepResult TranslateRepeat(Session& s) {
  const std::string_view upper = s.statement.block.Upper();
  if (!upper.starts_with("REPEAT") || (upper.size() > 6 && upper[6] != ' ' && upper[6] != '/')) {
    return {};
  }
  BeginRepeat(s);
  return {statement::Verdict::kRestContinues, 6};
}

statement::StepResult TranslateLoop(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (!upper.starts_with("LOOP")) return {};
  const std::string_view after = upper.substr(4);
  if (!after.empty() && after != "F" && !after.starts_with("F(") && !after.starts_with('(')) {
    return {};
  }
  LoopStatement(s, b.Statement().substr(4));
  return {statement::Verdict::kEndsLine};
}

statement::StepResult TranslateFor(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!b.Upper().starts_with("FOR")) return {};
  if (!BeginFor(s, b.Statement(), b.Upper(), b.summary)) return {};
  return {statement::Verdict::kEndsLine};
}

statement::StepResult TranslateWhile(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  if (!StartsWithWhileKeyword(b.Upper())) return {};
  const std::string_view condition = ConditionSource(s, b).substr(5);
  // Without the letters of DO outside quotes there is no DO to cut at.
  OpenWhile(s, b.summary.HasAll("DO") ? condition.substr(0, FindWordOutsideQuotes(condition, "DO"))
                                      : condition);
  return {statement::Verdict::kDone};
}

statement::StepResult TranslateUntil(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  if (!upper.starts_with("UNTIL")) return {};
  size_t i = 5;
  while (i < upper.size() && i < 7 && (upper[i] == 'S' || upper[i] == 'N')) ++i;
  if (i >= upper.size() || upper[i] != ' ') return {};
  Until(s, b.Statement().substr(5));
  return {statement::Verdict::kDone};
}

statement::StepResult TranslateNext(Session& s) {
  if (s.statement.block.Upper() != "NEXT") return {};
  Next(s);
  return {statement::Verdict::kDone};
}

statement::StepResult TranslateEndWhile(Session& s) {
  if (s.statement.block.Upper() != "ENDWHILE") return {};
  EndWhile(s);
  return {statement::Verdict::kDone};
}

}  // namespace qndx::control
