/*
 * Runs lines through the statement dispatcher in sessions built for the purpose and compares what
 * they leave behind: the output file, the console, the labels, the error and warning counts and
 * the statement block. A harness opens one output file and sets a fixed line tag, and expected
 * text is built with the same tag. Part of the tests state the exact output; the screening tests
 * instead translate the same lines twice, with the screening of steps on and off, and require
 * equal results. The nested and plain entry points are checked for leaving the caller's statement
 * block and the virtual stack as they were. The last tests cover the text editing beneath the
 * dispatcher and its length limits.
 */
#include "translate/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/memory_host.h"
#include "common/run_stop.h"
#include "common/text.h"
#include "labels/label_store.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "statement/statement_text.h"
#include "testing/session_harness.h"
#include "translate/builtins.h"
#include "translate/data_declarations.h"
#include "translate/labels_scopes.h"
#include "translate/operator_statements.h"
#include "translate/register_statements.h"

namespace qndx::translate {
namespace {

// The tag is part of each expected translated line, because Lines appends this same text. Text
// from post_statement goes out without it, which is how the two are told apart in the expected
// output.
constexpr std::string_view kTag = ";[T#1]";

// A session whose output goes to OUT.ASM, with the line tag kTag.
struct Harness : qndx::testing::SessionHarness {
  // The output is opened before anything is translated, so a line that writes nothing still leaves
  // an existing, empty OUT.ASM.
  Harness() {
    OpenOutput("OUT.ASM");
    SetLineTag("T.QX3", kTag);
  }
  void SetComment(std::string_view comment) {
    CopyText(comment, s.file.comment_text, sizeof(s.file.comment_text));
  }
  // The comment is set on each call, so the default empty one also clears a comment left from
  // before. The call ends by closing the output, which is why tests that translate several lines
  // use TranslateLine directly and read Output once at the end.
  std::string Translate(std::string_view line, std::string_view comment = "") {
    SetComment(comment);
    TranslateLine(s, line);
    return Output();
  }
  std::string Output() {
    s.writer.CloseOutput();
    return host.FileContent("OUT.ASM").value_or("<none>");
  }
  // This is a reference to the session's live block and changes with the next translation. A test
  // that compares before and after has to copy it first.
  const statement::StatementBlock& block() const { return s.statement.block; }
};

// Output lines, each with the tag.
std::string Lines(std::initializer_list<std::string_view> lines) {
  // For {"a", "b"} the result is "a;[T#1]\r\nb;[T#1]\r\n". A comment that belongs to a line is
  // written into its text by the caller, as in "a; c", since it comes before the tag.
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += kTag;
    out += "\r\n";
  }
  return out;
}

// What the statements give when each is translated as a line of its own, in order.
std::string Separately(std::initializer_list<std::string_view> statements) {
  // One session serves every statement, so labels and other state carry over from one to the next
  // as they would within a single line. An expectation built this way says only that a line splits
  // at the right places; it does not depend on what a statement such as "VAR y" translates to.
  Harness h;
  for (std::string_view statement : statements) TranslateLine(h.s, statement);
  return h.Output();
}

TEST(TranslateLine, SplittingAndPassThrough) {
  struct Case {
    std::string_view line;
    std::string_view comment;
    std::string out;
  } cases[] = {
      {"Mov AX,1", "", Lines({"Mov AX,1"})},
      {"  mov \t ax ,  1 ", "", Lines({"mov ax,1"})},
      {"Mov AL,'a , b'", "", Lines({"Mov AL,'a , b'"})},
      {"a // b", "", Lines({"a", "b"})},
      {"a//b//c", "", Lines({"a", "b", "c"})},
      {"db 'x//y'", "", Lines({"db 'x//y'"})},
      {"db 'x//y' // c", "", Lines({"db 'x//y'", "c"})},
      {"a 'b // c", "", Lines({"a 'b // c"})},
      {"a //", "", Lines({"a"})},
      // The pending comment goes behind the first statement written.
      {"a // b", "; c", Lines({"a; c", "b"})},
      {"", "", ""},
      {"", "; c", Lines({"; c"})},
      {"// a", "; c", Lines({"; c", "a"})},
      {"//", "", ""},
      // "->VAR " starts a statement of its own.
      {"SI->VAR Buf:DB*10", "", Separately({"SI->", "VAR Buf:DB*10"})},
      {"x->var y", "", Separately({"x->", "var y"})},
      {"a->VAR b->VAR c // d", "", Separately({"a->", "VAR b->", "VAR c", "d"})},
      {"db '->VAR y'", "", Lines({"db '->VAR y'"})},
      {"a // x->VAR y", "", Separately({"a", "x->", "VAR y"})},
  };
  for (const Case& c : cases) {
    Harness h;
    EXPECT_EQ(h.Translate(c.line, c.comment), c.out) << c.line;
    // The pending comment has to be used up whatever the line holds. An empty line with "; c"
    // writes the comment on a line of its own, and "// a" does the same for its empty first
    // statement before it writes a.
    EXPECT_EQ(h.s.file.comment_text[0], '\0') << c.line;
    EXPECT_EQ(h.s.reporter.error_count(), 0u) << c.line;
  }
}

TEST(TranslateLine, ArrowVarSplitsOnlyAsOneWord) {
  for (std::string_view line : {"x->VARY", "x-> VAR y", "db '->VAR y'"}) {
    Harness h;
    const std::string out = h.Translate(line);
    // Only the line ends are counted, so the test holds whatever the text becomes: one line end
    // means that no split took place. The three lines have a longer word after the arrow, a blank
    // between arrow and word, and the arrow within quotes.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << line << ": " << out;
  }
}

TEST(TranslateLine, InsertedSlashesFitInALongLine) {
  // Each split adds two characters; the third one no longer fits behind the
  // statement start, so the rest of the line moves to the front of the copy.
  Harness h;
  const std::string tail(509 - 21, 'x');
  EXPECT_EQ(h.Translate("a->VAR b->VAR c->VAR " + tail),
            Separately({"a->", "VAR b->", "VAR c->", "VAR " + tail}));
  EXPECT_EQ(h.s.reporter.error_count(), 0u);
}

TEST(TranslateLine, PostStatementTextFollowsTheStatement) {
  Harness h;
  // The text is set before the line is translated and comes out once, right behind the first
  // statement. It is written as it stands, with its own line end and no tag, and is then cleared,
  // so b is not followed by it.
  h.s.statement.post_statement = "Inc SI\r\n";
  EXPECT_EQ(h.Translate("a // b"), Lines({"a"}) + "Inc SI\r\n" + Lines({"b"}));
  EXPECT_TRUE(h.s.statement.post_statement.empty());
}

TEST(TranslateLine, EquConstantsAreEnteredAndPassedThrough) {
  struct Case {
    std::string_view line;
    std::string_view written;
    uint8_t type;
    int32_t value;          // for types 4 and 5
    std::string_view text;  // for type 7
  } cases[] = {
      {"Limit EQU 300", "Limit EQU 300", labels::kTypeIntPositive, 300, ""},
      {"neg = -300", "neg = -300", labels::kTypeIntNegative, -300, ""},
      {"Hex=0FFh", "Hex=0FFh", labels::kTypeIntPositive, 255, ""},
      {"lower  equ  7", "lower equ 7", labels::kTypeIntPositive, 7, ""},
      {"Two =2", "Two =2", labels::kTypeIntPositive, 2, ""},
      {"Ratio EQU 1.5", "Ratio EQU 1.5", labels::kTypeText, 0, "1.5"},
      {"Msg = 'a  b'", "Msg = 'a  b'", labels::kTypeText, 0, "'a  b'"},
      {"Sum EQU 2+3", "Sum EQU 2+3", labels::kTypeText, 0, "2+3"},
  };
  for (const Case& c : cases) {
    Harness h;
    EXPECT_EQ(h.Translate(c.line), Lines({c.written})) << c.line;
    // The name ends at the first blank or equals sign, so "Hex=0FFh" gives Hex and "neg = -300"
    // gives neg. Whole numbers are entered by sign with their value, 0FFh as 255; other values are
    // kept as text, so "2+3" stays "2+3" and is not added up.
    const std::string_view name = c.line.substr(0, c.line.find_first_of(" ="));
    const labels::ConstantData data = h.s.labels.GetConstantData(name, 0);
    EXPECT_EQ(data.type, c.type) << c.line;
    if (c.type == labels::kTypeText) {
      // Only as many characters as the expected text has are compared, so whatever the stored data
      // holds behind them is not checked here.
      EXPECT_EQ(data.data.substr(0, c.text.size()), c.text) << c.line;
    } else {
      EXPECT_EQ(h.s.labels.GetLabelValue(name, 0).value, c.value) << c.line;
    }
  }
}

// Inside a package a constant is the package's: entered with its number and
// written with its prefix, as label definitions are, so that the references
// that get the prefix name it.
TEST(TranslateLine, EquConstantsInsideAPackageAreQualified) {
  // Selecting X makes it package 1, whose prefix is Package1__. The name in "Package1__Two=2" has
  // the prefix already: it is not added a second time, and the constant is entered as Two under
  // number 1.
  Harness h;
  h.s.packages.Select("X");
  EXPECT_EQ(h.Translate("Lim EQU 5 // Mov AX,Lim // Package1__Two=2 // Txt = 'a'"),
            Lines({"Package1__Lim EQU 5", "Mov AX,Package1__Lim", "Package1__Two=2",
                   "Package1__Txt = 'a'"}));
  EXPECT_EQ(h.s.labels.GetLabelValue("Lim", 1).value, 5);
  EXPECT_EQ(h.s.labels.GetLabelValue("Two", 1).value, 2);
  EXPECT_EQ(h.s.labels.GetConstantData("Txt", 1).type, labels::kTypeText);
  // The unqualified number 0 must not know the name, and the count of three shows that no constant
  // was entered a second time under another name or number.
  EXPECT_FALSE(h.s.labels.FindLabel("Lim", 0).has_value());
  EXPECT_EQ(h.s.labels.label_count(), 3u);
}

TEST(TranslateLine, OtherStatementsEnterNoConstant) {
  // These lines come close to a constant definition without being one: no value behind EQU, a word
  // that merely begins with EQU, an assignment with ":=", and a left side in brackets. The count
  // covers labels of every kind, so "Lbl:=5" must not define Lbl as a label either.
  for (std::string_view line : {"Mov AX,5", "X EQU", "X EQU5", "X EQUAL 5", "Lbl:=5", "[X]=5"}) {
    Harness h;
    h.Translate(line);
    EXPECT_EQ(h.s.labels.label_count(), 0u) << line;
  }
}

TEST(TranslateLine, EachStatementIsSplitOffBeforeItsConstantIsEntered) {
  Harness h;
  // If the constant were read from the whole line, the value of the first A would run on over "//
  // B=2". Entering A again replaces its value, 1 by 7, without a second label and without a
  // warning.
  EXPECT_EQ(h.Translate("A EQU 1 // B=2 // A EQU 7"), Lines({"A EQU 1", "B=2", "A EQU 7"}));
  EXPECT_EQ(h.s.labels.GetLabelValue("A", 0).value, 7);
  EXPECT_EQ(h.s.labels.GetLabelValue("B", 0).value, 2);
  EXPECT_EQ(h.s.labels.label_count(), 2u);
  EXPECT_EQ(h.s.reporter.warning_count(), 0u);
}

// Names of the current package are qualified whether or not the steps are
// screened (a statement with no other rewrite mark reaches the name mark rewrites).
TEST(TranslateLine, PackageNamesAreQualifiedWithScreening) {
  for (bool screen : {true, false}) {
    Harness h;
    h.s.statement.screen_steps = screen;
    h.s.packages.Select("X");
    // The same statement comes out in two ways: the first call keeps the bare name and the second
    // gets the prefix. Both runs, screened and not, have to agree on this.
    EXPECT_EQ(h.Translate("call star // call star"), Lines({"call star", "call Package1__star"}))
        << screen;
  }
}

// The operands of a condition are rewritten, package names included, also
// when the screening finds nothing else to rewrite in them.
TEST(TranslateLine, PackageNamesInConditionsAreQualifiedWithScreening) {
  const struct {
    std::string_view line;
    std::string out;
  } cases[] = {
      {"S:WHILE S<1 DO N", Lines({"Package1__S:", "QXC_IF0:", "Cmp Package1__S,1", "JAE QXC_IF1",
                                  "N", "Jmp QXC_IF0", "QXC_IF1:"})},
      {"IF 2>S THENCMD Nop", Lines({"Cmp Package1__S,2", "JAE QXC_IF0", "Nop", "QXC_IF0:"})},
      // A name of no package stays as it is.
      {"WHILE AX=T DO N",
       Lines({"QXC_IF0:", "Cmp AX,T", "JNE QXC_IF1", "N", "Jmp QXC_IF0", "QXC_IF1:"})},
  };
  // The jump tests the opposite of the condition, since it leaves the body: S<1 gives JAE. With a
  // number on the left the operands are exchanged, so 2>S is compared as S with 2 and also leaves
  // by JAE. A WHILE puts one label ahead of the comparison to jump back to and one behind the body
  // to leave by.
  for (const auto& c : cases) {
    for (bool screen : {true, false}) {
      Harness h;
      h.s.statement.screen_steps = screen;
      h.s.packages.Select("X");
      // S is defined under package number 1, so references to it get the prefix. T is not defined
      // anywhere, which is why "AX=T" keeps it bare.
      h.s.labels.DefineLabel("S", labels::kTypeCodeLabel, labels::kNoOffset, 1);
      EXPECT_EQ(h.Translate(c.line), c.out) << c.line << " " << screen;
    }
  }
}

TEST(TranslateLine, LibraryModeDropsUnusedCode) {
  for (bool emit : {false, true}) {
    Harness h;
    h.s.file.name.library_mode = true;
    h.s.procedures.emit_enabled = emit;
    const std::string out = h.Translate("Mov AX,1 // X EQU 3 // ->VAR y", "; c");
    EXPECT_EQ(out, emit ? Lines({"Mov AX,1; c", "X EQU 3"}) + Separately({"->", "VAR y"}) : "")
        << emit;
    EXPECT_EQ(h.s.labels.FindLabel("X", 0).has_value(), emit);
  }
}

TEST(TranslateLine, TraceShowsEveryLineAsGiven) {
  Harness h;
  h.s.options.trace_lines = true;
  TranslateLine(h.s, "a  // b");
  TranslateNested(h.s, "c");
  // The trace is written once for each line, not for each statement, and shows the text before its
  // blanks are normalised: both blanks in "a  // b" are kept. Nested text is traced in the same
  // way. The trace names the file in full, while the output carries the short tag.
  EXPECT_EQ(h.host.console(), " *   ;[T.QX3#1]\r\na  // b *   ;[T.QX3#1]\r\nc");
  EXPECT_EQ(h.Output(), Lines({"a", "b", "c"}));
}

TEST(TranslateLine, MeasuresTheFirstWord) {
  Harness h;
  // The block keeps the last statement after the call returns, so its measurements can be read
  // here. CLD and Mov both have three letters; only the flag tells the word that stands alone from
  // the one with operands.
  TranslateLine(h.s, "Mov AX,1");
  EXPECT_EQ(h.block().first_word_length, 3u);
  EXPECT_FALSE(h.block().first_word_alone);
  TranslateLine(h.s, "CLD");
  EXPECT_EQ(h.block().first_word_length, 3u);
  EXPECT_TRUE(h.block().first_word_alone);
}

// Where the lines of a screening case are translated: a normal file, a
// library file that drops its code, or a library procedure that is used.
enum class Library { kNo, kDropped, kUsed };

// Everything the lines leave behind when translated in a fresh session:
// every file written, the console, the counts and the labels, and how a
// run that stopped ended.
std::string TranslateForScreening(const std::vector<std::string>& lines, bool screen,
                                  Library library) {
  Harness h;
  h.s.statement.screen_steps = screen;
  h.s.file.name.library_mode = library != Library::kNo;
  // Emission starts switched on only outside library mode. For kUsed it is the line "Foo PROC"
  // below that switches it on, since Foo is entered as a used procedure; for kDropped it stays off
  // unless one of the lines changes that. Foo is defined in each mode, so the label counts start
  // out equal.
  h.s.procedures.emit_enabled = library == Library::kNo;
  h.s.labels.DefineLabel("Foo", labels::kTypeProcUsed, labels::kNoOffset, 0);
  // The data include cases name this file, so it has to exist in the session's host before the
  // lines run.
  h.host.AddFile("D.BIN", "ab");
  std::string stop;
  try {
    if (library == Library::kUsed) TranslateLine(h.s, "Foo PROC");
    for (const std::string& line : lines) TranslateLine(h.s, line);
  } catch (const RunStop& run_stop) {
    stop = "stopped " + std::to_string(run_stop.exit_code);
  }
  std::string result = h.Output();
  // Each file of the host is added, not just OUT.ASM, because statements can write elsewhere.
  // Output was called first, so the output is closed by then.
  for (const std::string& name : h.host.FileNames()) {
    result += "|" + name + ":" + h.File(name);
  }
  return result + "|" + h.host.console() + "|" + std::to_string(h.s.reporter.error_count()) + "|" +
         std::to_string(h.s.reporter.warning_count()) + "|" +
         std::to_string(h.s.labels.label_count()) + "|" + stop;
}

std::string Lowered(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and the lines contain characters such as \xAE, which are negative where char
  // is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Whether the lines translate the same with the steps screened and with
// every step tried, in upper and lower case and in each library mode.
// Reports the row and the lines that differ; returns false then.
bool ScreeningChangesNothing(std::string_view row, const std::vector<std::string>& lines) {
  // Two spellings in three library modes give six comparisons, each of two fresh sessions, so one
  // call translates the lines twelve times. The loop goes on after a difference, so that one call
  // reports every combination that fails. Lowering also changes quoted text, which does no harm
  // since both runs get the same lines.
  bool same = true;
  for (const bool lower : {false, true}) {
    std::vector<std::string> text = lines;
    if (lower) {
      for (std::string& line : text) line = Lowered(line);
    }
    for (const Library library : {Library::kNo, Library::kDropped, Library::kUsed}) {
      const std::string screened = TranslateForScreening(text, true, library);
      const std::string tried = TranslateForScreening(text, false, library);
      if (screened == tried) continue;
      same = false;
      std::string shown;
      for (const std::string& line : text) shown += (shown.empty() ? "" : " / ") + line;
      ADD_FAILURE() << row << ": " << shown << ", library mode " << static_cast<int>(library)
                    << "\nscreened: " << screened << "\nall steps: " << tried;
    }
  }
  return same;
}

// Each recogniser's cases, each a few lines translated in a fresh session.
struct RecogniserCases {
  std::string_view recogniser;
  std::vector<std::vector<std::string_view>> cases;
};
// The entries stand in the order of RecogniserRows, which the test below compares by name and
// position. A case need not be correct source: a lone ENDCASE or the unclosed "PUSH(SI Nop" serves
// as well, because the two runs are compared with each other and not with a fixed text.
const RecogniserCases kCases[] = {
    {"end case", {{"CASE AX", "1: Inc BX", "ENDCASE"}, {"ENDCASE"}}},
    {"case branch",
     {{"CASE AL", "'a','b': Nop", "5..9:", "Inc CX", "END", "ELSE Dec CX", "ENDCASE"}}},
    {"end branch", {{"CASE BX", "3:", "Nop", "END", "ENDCASE"}, {"END"}}},
    {"local label", {{"@: Nop"}, {"@a: Inc AX"}, {"@1:"}, {"@b1"}}},
    {"segment prefix",
     {{"CS: Mov AX,[BX]"},
      {"DS: Nop"},
      {"ES: Mov AX,[DI]"},
      {"FS: Nop"},
      {"GS: Nop"},
      {"SS: Mov AX,[BX]"},
      {"ES:[DI]=AX"}}},
    {"redirection", {{"CONST: X DW 1"}, {"TEXT: M DB 1 // N DB 2"}, {"VAR: z db 0"}}},
    {"label", {{"Lbl: Mov AX,1"}, {"Here:"}, {"Proc1:: Nop"}, {"X:=5"}}},
    {"slash position",
     {{"Mov AX,1 // Inc AX"},
      {"Mov AX,1 // Inc AX", "WHILE CX < 3 DO Inc CX", "Mov AX,1 // Inc AX", "IF BX = 2 DO Nop"}}},
    {"library skip", {{"Mov AX,1 // X EQU 3"}}},
    {"REP block", {{"REP(3) Nop"}, {"REP(2) Inc AX // Dec BX"}}},
    {"WITH", {{"WITH Obj", "ENDWITH"}, {"WITH Obj DO Nop"}, {"WITH Obj // Nop", "ENDWITH"}}},
    {"PUSH block", {{"PUSH(AX,BX) Mov AX,BX"}, {"PUSH(SI Nop"}}},
    {"macro definition", {{"#Twice(x) Add x,x"}, {"#M", "Nop", "ENDM"}}},
    {"IF THEN", {{"IF AX=1 THEN Inc BX"}, {"IF CARRY DO Nop"}}},
    {"WHILE DO", {{"WHILE AX<5 DO Inc AX"}}},
    {"REPEAT", {{"REPEAT", "Inc AX", "UNTIL AX=5"}, {"REPEAT Inc AX", "UNTIL ZERO"}}},
    {"ELSE", {{"IF AX=1", "Nop", "ELSE Inc AX", "ENDIF"}}},
    {"LOOP", {{"LOOP CX Nop"}, {"LOOP"}}},
    {"FOR", {{"FOR CX=1 TO 5", "Nop", "NEXT"}, {"FOR SI=0 TO 3 DO Inc AX"}}},
    {"split", {{"Mov AX,1 // Inc AX // Dec BX"}, {"->VAR x"}}},
    {"name marks", {{"Mov AX,[BX+2]"}, {"Mov AX,~"}, {"Mov AX,\"ab\""}}},
    {"split WITH",
     {{"WITH Obj // Mov AX,.Field", "ENDWITH"}, {"WITH Obj//Mov AX,.Field", "ENDWITH"}}},
    {"PROC", {{"Foo PROC", "Foo ENDP"}, {"Bar PROC FAR", "ENDP"}}},
    {"library drop", {{"Mov AX,1"}}},
    {"register group", {{"INT 21h #(AH=9, DX=Msg)"}, {"Call X #(AX=1"}}},
    {"block IF", {{"IF AX=1", "Nop", "ENDIF"}, {"IF ZERO", "ENDIF"}}},
    {"block WHILE", {{"WHILE AX<5", "Inc AX", "ENDWHILE"}}},
    {"USES", {{"USES X.QX3"}}},
    {"ENDP", {{"Foo PROC", "ENDP"}, {"ENDP"}}},
    {"return label", {{"RET"}, {"RETC"}, {"RETS"}}},
    {"operand forms", {{"Mov AX,Offset X"}, {"Mov AX,[X+1]"}}},
    {"CASE", {{"CASE AX", "ENDCASE"}}},
    {"segment assignment", {{"DS=AX"}, {"ES=CS"}, {"SS=5"}}},
    {"SETOUT", {{"SETOUT X"}}},
    {"bang call", {{"!Foo"}, {"!Foo(1,2)"}}},
    {"CALL", {{"CALL Foo"}, {"Call Far Ptr Foo"}}},
    {"dot statement", {{".ALIGN"}, {".ALIGN=16"}, {".DEFPROC Foo"}, {".COMPPROC Foo"}}},
    {"FILE", {{"FILEOPEN F1"}, {"FILEPOS+=5 // FILEREAD"}, {"FILECLOSE=A,B"}, {"FILEX3"}}},
    {"WRITE text", {{"WRITELN 'x'"}, {"WRITE 'y',13"}}},
    {"UNTIL", {{"REPEAT", "UNTIL CARRY"}}},
    {"PUSH POP", {{"PUSH AX,BX", "POP"}, {"PUSH", "POP AX"}}},
    {"macro call", {{"#Twice(x) Add x,x", "Twice AX"}, {"#Nothing Nop", "Nothing"}}},
    {"double move",
     {{"LDD DX:AX,X"}, {"SDD X,DX:AX"}, {"RMOV BX,CX"}, {"SMOV X,Y"}, {"LDDI DX:AX,5"}}},
    {"keyword", {{"CLI"}, {"PUSHA"}, {"NOP"}}},
    {"counted REP", {{"REP*5 MOVSB"}, {"REP32*2 STOSD"}, {"REP"}}},
    {"string list",
     {{"REP STOSB 5"}, {"STOS 1,2"}, {"STOSW 1,2"}, {"STOSB 5"}, {"OUTB 1,2"}, {"OUTW 3"}}},
    {"ENDIF", {{"IF AX=1", "ENDIF"}, {"ENDIF"}}},
    {"NEXT", {{"FOR CX=1 TO 2", "NEXT"}, {"NEXT"}}},
    {"ENDWHILE", {{"WHILE AX<5", "ENDWHILE"}, {"ENDWHILE"}}},
    {"ENDWITH", {{"WITH Obj", "ENDWITH"}, {"ENDWITH"}}},
    {"built-in",
     {{"WRITECHR 'a'"},
      {"INT 3"},
      {"GETKEY0"},
      {"WRITELN"},
      {"DOS 9"},
      {"MOUSE 1"},
      {"MKDIR"},
      {"RMDIR"},
      {"CHDIR"},
      {"GOTOXY 1,2"},
      {"DECODE AL"},
      {"UPCASE AL"},
      {"INTCALL X"},
      {"EXIT 1"},
      {"DOSEXIT"},
      {"BIOS 3"},
      {"ALDIV 10"},
      {"WRITESTR Msg"}}},
    {"declaration", {{"VAR Count:DW=5"}, {"CONST Lim=1"}, {"BYTE B"}, {"WORD W=2"}, {"DWORD D"}}},
    {"prefix operator", {{"--AX"}, {"++BX"}, {"=>Lbl"}, {">>AX"}, {"<<AX,2"}}},
    {"operator", {{"AX := 5"}, {"AX *= 3"}, {"AX += 1"}, {"AX <> BX"}, {"AX -> Msg"}, {"AX ?= 1"}}},
    {"one operand",
     {{"XOR AX"}, {"ADD BX"}, {"SUB CX"}, {"OR DX"}, {"TEST CX"}, {"SHL AX"}, {"ROR DX"}}},
    {"FPU expression", {{"FPU=1+2"}, {"FPU=(X+Y)*2"}}},
    {"FPU constant", {{"FLD 1.5"}, {"FMUL 2.0"}}},
    {"data include", {{"INCLUDEDB D.BIN"}, {"CODEINCLUDEDB D.BIN"}}},
    {"EQU", {{"X EQU 5"}, {"Y = 3"}, {"Z=1"}}},
    {"pass through", {{"Mov AX,BX"}, {"'quoted' Mov"}, {""}}},
};

// Skipping the steps that a statement's first character or summary rules
// out must not change any translation. A recogniser missing from the cases
// fails the test, so a new row brings its cases.
TEST(TranslateLine, EachRecogniserTranslatesTheSameWithAndWithoutScreening) {
  std::vector<std::string_view> covered;
  for (const RecogniserCases& c : kCases) covered.push_back(c.recogniser);
  std::vector<std::string_view> rows;
  for (const RecogniserRow& row : RecogniserRows()) rows.push_back(row.name);
  // The comparison covers order and number as well as names, so moving a row means moving its
  // cases too. It does not end the test when it fails, and the cases are still translated below.
  EXPECT_EQ(covered, rows);

  for (const RecogniserCases& c : kCases) {
    for (const std::vector<std::string_view>& lines : c.cases) {
      // The braces build a vector of strings from the two iterators, copying each view. The result
      // can be ignored here, since the function has already reported each difference as a failure.
      ScreeningChangesNothing(c.recogniser, {lines.begin(), lines.end()});
    }
  }
}

// The statements that the rows' starts begin, so that a new row or start is
// covered as it is added, and those that the recognisers' own tables and
// the cases above begin, so that a start missing from a row shows: each
// start alone, with operands, with its word going on and with the marks
// that the screening looks for. The starts alone, and the lines of the
// cases, are also tried inside every kind of open structure, for the words
// that close one.
TEST(TranslateLine, EveryStatementStartTranslatesTheSameWithAndWithoutScreening) {
  std::vector<std::pair<std::string_view, std::string_view>> sources = {
      {"segment prefixes", kSegmentPrefixStarts}, {"counted REPs", kCountedRepStarts},
      {"string lists", kStringListStarts},        {"built-ins", kBuiltinStarts},
      {"declarations", kDeclarationStarts},       {"prefix operators", kPrefixOperatorStarts},
      {"one operands", kOneOperandStarts},        {"double moves", kDoubleMoveStarts}};
  for (const RecogniserRow& row : RecogniserRows()) sources.emplace_back(row.name, row.starts);
  // Each tail is joined to a start without a blank of its own: "STOS" with " AX" gets an operand,
  // while with "W 1,2" it becomes the different word STOSW. The longer tails bring in marks such
  // as "//", "->VAR", "#(", "^" and a colon inside quotes.
  static constexpr std::string_view kTails[] = {
      " AX",       " AX,1",        "1",          "X",     "(AX) Nop",     "=1",
      ": Nop",     "X//Nop",       " AX // Nop", " ^X",   " OFS X:Y",     " 'a:b'",
      " X->VAR Y", " #(AX=1) Nop", " X EQU 5",   " \xAE", " Mov AX,[BX]", "W 1,2",
      "B 5"};
  // Each structure closes on its own, so one context holds all but CASE.
  static const std::vector<std::vector<std::string>> kOpen = {
      {"IF AX=1", "WHILE AX<5", "FOR CX=1 TO 2", "REPEAT", "WITH Obj", "Foo PROC"},
      {"CASE AX"},
      {"CASE AX", "1:"},
      {"CASE AX", "1: Nop"}};
  size_t statements = 0;
  size_t failed = 0;
  const auto check = [&](std::string_view source, const std::vector<std::string>& open,
                         std::string_view statement) {
    ++statements;
    // The opening lines are copied and the statement goes last, so it meets the structures still
    // open. They are translated anew for each check, as each one runs in sessions of its own.
    std::vector<std::string> lines = open;
    lines.emplace_back(statement);
    if (!ScreeningChangesNothing(source, lines)) ++failed;
  };
  const auto in_every_context = [&](std::string_view source, std::string_view statement) {
    check(source, {}, statement);
    for (const std::vector<std::string>& open : kOpen) check(source, open, statement);
  };
  for (const auto& [source, starts] : sources) {
    // The list is taken apart at each bar: "A|B" gives A and leaves B, and the last piece, which
    // has no bar behind it, leaves nothing and ends the loop. Empty starts yield no statement at
    // all. A start makes 24 checks, 5 in the contexts and 19 with the tails. The limit of 20
    // failures is looked at only between starts, so a start under way is finished and the count
    // can go past it.
    for (std::string_view rest = starts; !rest.empty() && failed < 20;) {
      const size_t bar = rest.find('|');
      const std::string start(rest.substr(0, bar));
      rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
      in_every_context(source, start);
      for (std::string_view tail : kTails) check(source, {}, start + std::string(tail));
    }
  }
  for (const RecogniserCases& c : kCases) {
    for (const std::vector<std::string_view>& lines : c.cases) {
      for (std::string_view line : lines) {
        if (failed < 20) in_every_context(c.recogniser, line);
      }
    }
  }
  // This guards against a run that passes because it checked next to nothing, for example if the
  // start lists came back empty. Stopping early at the failure limit can leave the count short as
  // well.
  EXPECT_GT(statements, 3000u);
}

TEST(TranslateLine, ScreeningTheStepsChangesNothing) {
  static constexpr std::string_view kLines[] = {
      // Operands of comparisons and moves that a rewrite or an evaluation
      // form changes, beside plain ones and remembered ones.
      "IF ^X = 1 OR ~X = 2 OR \xAE = 3",
      "ENDIF",
      "IF BPT X = 1 AND OFS X = BX AND SH X = 1",
      "ENDIF",
      "IF RET = AX OR @F = AX OR ENDIF = AX",
      "ENDIF",
      "IF [BX] = 1 AND AX++ = 1 AND BX = CX--",
      "ENDIF",
      "IF LODSB = 1 OR AL(3) = 1 OR POP AX = 1 OR .X = 1",
      "ENDIF",
      "IF 1 < AX < 5 AND X:=3 = 1",
      "ENDIF",
      "IF AX = 1 AND = 2",
      "ENDIF",
      "FOR CX=[BX] TO 5",
      "NEXT",
      "FOR CX=AX++ TO ^X",
      "NEXT",
      "FOR CX=LODSW TO 5",
      "NEXT",
      "@@: Inc CX",
      "@: Nop",
      "@A: Nop",
      "@1: Nop",
      "Jmp @B",
      "Jmp @F",
      "ES: Mov AX,[DI]",
      "ES:[DI] := 1",
      "Lbl: Mov AX,1",
      "Name:: Nop",
      "Other:. Nop",
      "REP(3) Nop",
      "WITH Obj",
      "ENDWITH",
      "WITH Obj DO Nop",
      "PUSH(AX,BX) Nop",
      "IF AX = 1 THENCMD Nop",
      "IF AX = 1 THEN Lbl",
      "WHILE AX < 3 DO Inc AX",
      "REPEAT",
      "UNTIL AX > 5",
      "IF AX = 1",
      "ELSE",
      "ENDIF",
      "IFS AX < 0",
      "ENDIF",
      "LOOP",
      "LOOPF(CX)",
      "FOR CX=1 TO 5",
      "NEXT",
      "FOR DI=0 TO 10 STEP 2",
      "NEXT",
      "WHILE [SI] <> 0",
      "ENDWHILE",
      "Mov AX,1 // Mov BX,2",
      "Mov X->VAR Y",
      "~=Mov AX,",
      "~ 5",
      "Mov ^X,1",
      "Foo PROC",
      "Mov AX,RET",
      "Foo ENDP",
      "USES LIB1,LIB2",
      "RET",
      "RETC",
      "RETS",
      "Mov AX,OFS X",
      "Mov AX,X OFFSET",
      "Jmp SH Lbl",
      "WPT[BX] := 1",
      "BPT X := 2",
      "DS=AX",
      "ES = 0B800h",
      "SETOUT X=1",
      "!Proc",
      "CALL Proc",
      ".ALIGN 4",
      ".ALIGN=16",
      ".COMPPROC X",
      ".DEFPROC Y",
      "PUSH AX,BX",
      "POP",
      "PUSH",
      "POP AX",
      "LDD X",
      "SDD Y",
      "RMOV AX,BX",
      "RMOV(BX) X,Y",
      "SMOV X,Y",
      "WHEREXY",
      "WAITKEY",
      "READKEY",
      "EGERBE",
      "INITMOUSE",
      "GETMOUSE",
      "OUTAL",
      "REP*5 MovSB",
      "REP32*2 MovSD",
      "REP*CX",
      "REP STOSB 0",
      "STOSW 1,2",
      "OUTB 1,2",
      "OUTW 3",
      "WRITECHR 'a'",
      "WRITELN",
      "DOS 9",
      "DOS 4C00h",
      "MOUSE 1",
      "MKDIR",
      "GOTOXY 1,2",
      "DECODE AL",
      "UPCASE AL",
      "INTCALL X",
      "EXIT 1",
      "DOSEXIT",
      "BIOS 3",
      "ALDIV 10",
      "WRITESTR Msg",
      // Declarations, redirections and text output.
      "VAR Count:DW=5 // VAR a,b:DB*2 // CONST Lim=1 // WORD W=2",
      "TEXT: M DB 1 // N DB 2",
      "var: z db 0",
      "WRITELN 'x' // WRITE 'y',13",
      "GETKEY0",
      "--AX",
      "++BX",
      "=>Lbl",
      ">>AX",
      "<<AX,2",
      "AX := 5",
      "AX *= 3",
      "AX += 1",
      "AX -= 1",
      "AX &= 1",
      "AX |= 1",
      "AX >> 1",
      "AX << 1",
      "AX ?= 1",
      "AX >0> 1",
      "AX <C< 1",
      "AX <> BX",
      "AX -> Msg",
      "X -> Msg",
      "Mov AX,->",
      "XOR AX",
      "ADD BX",
      "TEST CX",
      "SHL AX",
      "RCR DX",
      "X EQU 5",
      "Y = 3",
      "Z=1",
      "'quoted' Mov",
      "INT 3",
      "ENDIF",
      "\xAE Nop",
      "Mov AX,\xAE",
      "",
      ";",
      "Mov AL,'a:b=c'",
      "Cmp AL,'<'",
      "INT 21h #(AH=9, DX=Msg)",
      "DB '#(1)'",
      "FILEOPEN F1",
      "FILEPOS+=5 // FILEREAD",
      "FILECLOSE=A,B",
      "FILEX3",
  };
  // The library modes translate the lines of a used procedure after its
  // PROC.
  const auto translate_all = [](bool screen, bool lower, Library library) {
    // One session takes all the lines in order, unlike the tests above, so state left by earlier
    // lines, such as open structures, constants and label numbers, is carried into later ones. No
    // RunStop is caught here, so no line may stop the run.
    Harness h;
    h.s.statement.screen_steps = screen;
    h.s.file.name.library_mode = library != Library::kNo;
    h.s.procedures.emit_enabled = library == Library::kNo;
    h.s.labels.DefineLabel("Foo", labels::kTypeProcUsed, labels::kNoOffset, 0);
    if (library == Library::kUsed) TranslateLine(h.s, "Foo PROC");
    for (std::string_view line : kLines) {
      // Procedure definitions would switch the library's code on or off.
      const auto has = [line](std::string_view part) { return line.find(part) != line.npos; };
      // The search is made in the line as listed, before any lowering, so the same lines are left
      // out in both spellings. It also leaves out .COMPPROC and .DEFPROC, but keeps "!Proc" and
      // "CALL Proc", which are spelled in mixed case. ENDP is left out only after "Foo PROC",
      // where it would end the procedure that keeps the code switched on.
      if (library != Library::kNo && (has("PROC") || has("::") || has(":."))) continue;
      if (library == Library::kUsed && has("ENDP")) continue;
      std::string text(line);
      if (lower) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      TranslateLine(h.s, text);
    }
    return h.Output() + "|" + h.host.console() + "|" + std::to_string(h.s.reporter.error_count()) +
           "|" + std::to_string(h.s.reporter.warning_count());
  };
  for (const Library library : {Library::kNo, Library::kDropped, Library::kUsed}) {
    for (const bool lower : {false, true}) {
      const std::string screened = translate_all(true, lower, library);
      EXPECT_EQ(screened, translate_all(false, lower, library))
          << (lower ? "lower case" : "upper case") << ", library mode "
          << static_cast<int>(library);
      // Equal results prove little if both are nearly empty, so a minimum size is required. The
      // mode that drops its code is exempt, as little output is expected there.
      if (library != Library::kDropped) {
        EXPECT_GT(screened.size(), 1000u);
      }
    }
  }
}

TEST(TranslateLine, OverLongTextFailsTheCheckpointsAndIsCut) {
  // A line of the longest length the reader delivers passes.
  for (const size_t length : {511, 512}) {
    Harness h;
    const std::string line(length, 'x');
    EXPECT_EQ(h.Translate(line), Lines({line}));
    EXPECT_EQ(h.s.reporter.error_count(), 0u);
  }
  // A longer text (only nested translation can hand one over) fails the
  // checkpoint of the line and is cut; the statement then fits.
  Harness h;
  const std::string line(600, 'x');
  // From 600 characters the first 512 are kept. Exactly one error is counted, because the cut text
  // passes the later checks. No key is queued, and the run goes on after the message.
  EXPECT_EQ(h.Translate(line), Lines({line.substr(0, 512)}));
  EXPECT_NE(h.host.console().find("ASCIIZ checkpoint #1 failed!!!"), std::string::npos);
  EXPECT_EQ(h.s.reporter.error_count(), 1u);
}

TEST(TranslateLine, CheckpointAnsweredWithEscapeStopsTheRun) {
  Harness h;
  h.host.QueueKey(kKeyEscape);
  try {
    // 513 is the shortest length that fails, one more than the longest that passes in the test
    // above. The key is queued beforehand, so that it is waiting when the failed checkpoint asks
    // for an answer.
    TranslateLine(h.s, std::string(513, 'x'));
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_code, 2);
  }
}

TEST(TranslateNested, RestoresTheStatementBlock) {
  Harness h;
  TranslateLine(h.s, "first // second");
  const statement::StatementBlock before = h.block();
  TranslateNested(h.s, "x // y");
  // The comparison takes in every byte of the block, so leftovers behind the statement's end have
  // to come back as well as the text and its lengths.
  EXPECT_EQ(std::memcmp(&before, &h.block(), sizeof(before)), 0);
  // The text may be the dispatcher's own statement.
  TranslateNested(h.s, h.block().Statement());
  EXPECT_EQ(std::memcmp(&before, &h.block(), sizeof(before)), 0);
  EXPECT_EQ(h.s.vstack.used(), 0u);
  EXPECT_EQ(h.Output(), Lines({"first", "second", "x", "y", "second"}));
}

TEST(TranslateNested, FortyTwoLevelsFitOnTheVirtualStack) {
  Harness h;
  // What 41 enclosing nested translations have charged.
  for (int level = 1; level <= 41; ++level) h.s.vstack.Push(statement::kStatementStateBlockSize);
  TranslateNested(h.s, "nop");
  EXPECT_EQ(h.s.vstack.used(), 41u * 1560u);
  h.s.vstack.Push(statement::kStatementStateBlockSize);
  EXPECT_EQ(h.s.vstack.used(), 65520u);
  try {
    TranslateNested(h.s, "nop");
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_code, 2);
  }
  EXPECT_NE(h.host.console().find("FATAL Error: Out of virtual stack!"), std::string::npos);
  EXPECT_EQ(h.Output(), Lines({"nop"}));
}

TEST(TranslateNested, RestoresTheBlockWhenTheRunStops) {
  Harness h;
  TranslateLine(h.s, "outer");
  const statement::StatementBlock before = h.block();
  h.host.QueueKey(kKeyEscape);
  // The text is too long, so the checkpoint fails inside the nested translation and the queued
  // Escape turns that into a stop. The block and the virtual stack have to be put back while the
  // exception passes through, not only on a normal return.
  EXPECT_THROW(TranslateNested(h.s, std::string(600, 'x')), RunStop);
  EXPECT_EQ(std::memcmp(&before, &h.block(), sizeof(before)), 0);
  EXPECT_EQ(h.s.vstack.used(), 0u);
}

// A plain line translates as TranslateNested translates it, after lines
// that set up a context; every other line is left to TranslateNested.
TEST(TranslatePlainLine, TranslatesAsTranslateNested) {
  // Among the texts that are not plain are those with an empty statement, as in "Cmp AX,1//", a
  // single slash, even a quoted one, a tab, or an operand in brackets behind "++". Eight
  // statements are still plain and nine are not. READKEY alone is a statement of its own, while
  // "READKEY X" passes through.
  const struct {
    std::string_view text;
    bool plain;  // in a fresh session
  } texts[] = {
      {"++DI//Cmp DI,10//JB  QXC_IF5", true},
      {"--CX//JNZ QXC_IF2", true},
      {" Cmp  AX , 1 //JGE X// Jmp  Y ", true},
      {"Cmp AX ,1//Cmp AX, 2// Cmp  BX,,1 , 2 //JB  X ", true},
      {"Cmp AX,-1//=>Y//>>BX//<<CX,2", true},
      {"Mov AX,Count++", true},
      {"Add DI,2//Cmp DI,10", false},
      {"LOOP QXC_IF1", false},
      {"Pop CX//--CX//JNZ X", false},
      {"Inc AX//QXC_IF9:", false},
      {"++[BX]//Cmp Word Ptr [BX],3", false},
      {"++POP AX", false},
      {"++Count++//Nop", false},
      {"Cmp AX,1////JB X", false},
      {"Cmp AX,1//", false},
      {"Cmp AL,'/'", false},
      {"Cmp AL,5/2", false},
      {"Mov AX,Offset X", false},
      {"Inc ^X", false},
      {"Cmp\tAX,1", false},
      {"READKEY", false},
      {"READKEY X", true},
      {"Mov AX,1 ->VAR X", false},
      {"Nop//Nop//Nop//Nop//Nop//Nop//Nop//Nop", true},
      {"Nop//Nop//Nop//Nop//Nop//Nop//Nop//Nop//Nop", false},
      {"", false},
  };
  // The contexts change what a plain text means: a macro named Cmp or JB claims a statement that
  // would otherwise pass through, and an open CASE, a package or a false condition affects the
  // lines that follow.
  const std::vector<std::string> contexts[] = {
      {}, {"#Cmp=Nop"}, {"#JB=Nop"}, {"CASE AX"}, {"PACKAGE X"}, {"IF 1 = 2"},
  };
  for (size_t context = 0; context < std::size(contexts); ++context) {
    for (const auto& t : texts) {
      for (const std::string_view comment : {"", "; c"}) {
        const auto translate = [&](bool plain) {
          Harness h;
          for (const std::string& line : contexts[context]) TranslateLine(h.s, line);
          // The comment is set after the context lines, so that they do not use it up, and "outer"
          // is the first line translated with it pending. That line also fills the block that has
          // to survive the call below.
          h.SetComment(comment);
          TranslateLine(h.s, "outer");
          const statement::StatementBlock before = h.block();
          const size_t used = h.s.vstack.used();
          const bool taken = plain && TranslatePlainLine(h.s, t.text);
          // The fallback runs in the same session, so a refusal must have left no trace: anything
          // written before returning false would appear twice and differ from the run that goes
          // straight to TranslateNested.
          if (!taken) TranslateNested(h.s, t.text);
          EXPECT_EQ(std::memcmp(&before, &h.block(), sizeof(before)), 0) << t.text;
          EXPECT_EQ(h.s.vstack.used(), used);
          return std::pair(h.Output() + "|" + h.host.console() + "|" +
                               std::to_string(h.s.reporter.error_count()) + "|" +
                               std::to_string(h.s.reporter.warning_count()),
                           taken);
        };
        const auto [plain, taken] = translate(true);
        EXPECT_EQ(plain, translate(false).first) << t.text << ", context " << context;
        // Whether a text is taken is fixed only for a fresh session. In the other contexts a
        // refusal is allowed, and only the equal result counts.
        if (context == 0) {
          EXPECT_EQ(taken, t.plain) << t.text;
        }
      }
    }
  }
}

TEST(RewriteStatement, RenormalisesAndRefreshesTheTwin) {
  Harness h;
  TranslateLine(h.s, "mov ax , 'b'");
  ASSERT_EQ(h.block().Statement(), "mov ax,'b'");
  // The three characters of mov are replaced, and the two blanks of the new text together with the
  // one already there shrink to one. The upper case twin is rebuilt with it, but quoted text keeps
  // its case, so 'b' stays small.
  EXPECT_TRUE(statement::RewriteStatement(h.s, 0, 3, "xchg  "));
  EXPECT_EQ(h.block().Statement(), "xchg ax,'b'");
  EXPECT_EQ(h.block().Upper(), "XCHG AX,'b'");
  // A tail of the statement itself.
  EXPECT_TRUE(statement::RenormaliseStatement(h.s, h.block().Statement().substr(4)));
  EXPECT_EQ(h.block().Statement(), "ax,'b'");
  EXPECT_EQ(h.block().Upper(), "AX,'b'");
  EXPECT_FALSE(statement::RenormaliseStatement(h.s, " \t "));
  EXPECT_EQ(h.s.reporter.error_count(), 0u);
}

TEST(RewriteStatement, GrowthPast512CharactersIsRefused) {
  Harness h;
  TranslateLine(h.s, "ab");
  // Inserting 510 characters into "ab" fills the statement to exactly 512. One more is refused
  // with a message and leaves the block unchanged to the byte. Replacing two characters by one
  // then gives 511 and is accepted, so the refusal remains the only error.
  EXPECT_TRUE(statement::RewriteStatement(h.s, 1, 0, std::string(510, 'x')));
  EXPECT_EQ(h.block().statement_length, 512u);
  const statement::StatementBlock before = h.block();
  EXPECT_FALSE(statement::RewriteStatement(h.s, 0, 0, "y"));
  EXPECT_EQ(std::memcmp(&before, &h.block(), sizeof(before)), 0);
  EXPECT_NE(h.host.console().find("Error: Line too long!"), std::string::npos);
  // Shrinking or keeping the length is always possible.
  EXPECT_TRUE(statement::RewriteStatement(h.s, 0, 2, "z"));
  EXPECT_EQ(h.block().statement_length, 511u);
  EXPECT_EQ(h.s.reporter.error_count(), 1u);
}

TEST(ReplaceSpan, ReplacesWithinTheCapacity) {
  char buffer[8] = "abcdef";
  // The terminating null counts towards the capacity: "aXYZdef" has 7 characters and fills the 8
  // bytes, so a single further character is refused and the text stays as it was.
  EXPECT_TRUE(ReplaceSpan(buffer, sizeof(buffer), 1, 2, "XYZ"));
  EXPECT_STREQ(buffer, "aXYZdef");
  EXPECT_FALSE(ReplaceSpan(buffer, sizeof(buffer), 0, 0, "!"));
  EXPECT_STREQ(buffer, "aXYZdef");
  // A length that reaches past the end is cut to what is there, so 99 removes just "ef". A start
  // beyond the end is refused instead: the text now has 5 characters, so position 6 fails although
  // there would be room for the x.
  EXPECT_TRUE(ReplaceSpan(buffer, sizeof(buffer), 5, 99, ""));
  EXPECT_STREQ(buffer, "aXYZd");
  EXPECT_FALSE(ReplaceSpan(buffer, sizeof(buffer), 6, 0, "x"));
}

}  // namespace
}  // namespace qndx::translate
