/*
 * Runs single translation steps on one statement and compares the verdict they return and the text
 * they write under real mode, PMODE and PMODE/W. Start builds a session on an in-memory host and
 * opens the output file, Run loads the statement and calls the step, and Output reads back what
 * has been written; Check chains them for one table row in each target. Start has to come first,
 * because there is no session before it. Tests that need several statements in one session, for
 * warning counts, settings or label numbers, call Start and Run themselves.
 */
#include "translate/builtins.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/memory_host.h"
#include "common/text.h"
#include "session/session.h"
#include "statement/statement_text.h"
#include "translate/dispatcher.h"

namespace qndx::translate {
namespace {

using Step = statement::StepResult (*)(Session&);

// The position here is also the index into Case::out and kModeNames, so the three have to keep the
// same order; CharacterOutput relies on PMODE being at index 1.
constexpr output::TargetMode kModes[] = {output::TargetMode::kRealMode, output::TargetMode::kPmode,
                                         output::TargetMode::kPmodeW};
constexpr const char* kModeNames[] = {"real mode", "PMODE", "PMODE/W"};

// One statement and its output under real mode, PMODE and PMODE/W; nullptr
// when the step does not claim the statement. Output lines end in "\n".
struct Case {
  const char* in;
  // A nullptr differs from an empty string: nullptr demands kNotClaimed and no output, while ""
  // would demand a claimed statement that writes nothing.
  const char* out[3];
};

class BuiltinsTest : public ::testing::Test {
 protected:
  // A fresh session per statement, with the target chosen as .PMODE would.
  void Start(output::TargetMode mode) {
    // The old session was built on *host_, so it is destroyed before host_ is replaced.
    session_.reset();
    host_ = std::make_unique<MemoryHost>();
    session_ = std::make_unique<Session>(*host_);
    s().labels.InitLabelStore(32768);
    s().target.target_mode = mode;
    // Only PMODE gets its own text for the DOS call, which is why PMODE/W shares the plain "Int
    // 21h" of real mode in the tables.
    if (mode == output::TargetMode::kPmode) s().target.dos_call_text = output::kDosCallPmode;
    s().writer.CreateOutput("O");
  }
  Session& s() { return *session_; }

  // Loads the statement as the dispatcher would and runs the step.
  statement::StepResult Run(Step step, std::string_view statement) {
    statement::RenormaliseStatement(s(), statement);
    return step(s());
  }

  // The output so far, with CR LF as "\n".
  std::string Output() {
    // The file is closed for reading and reopened for appending at the end. The result is the
    // whole text since Start, not just the part since the last call, and more statements can
    // follow.
    s().writer.CloseOutput();
    std::string text = host_->FileContent("O").value_or("");
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      // Only a CR directly before an LF is dropped: "Nop\r\n" becomes "Nop\n", while a stray CR
      // stays and makes the comparison fail.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += text[i];
    }
    s().writer.AppendOutput("O");
    return out;
  }

  // Starts anew for each target, so label numbers, settings and warnings of one run cannot reach
  // the next.
  void Check(Step step, const Case& c, statement::StepResult claimed = statement::Verdict::kDone) {
    for (size_t m = 0; m < 3; ++m) {
      Start(kModes[m]);
      const statement::StepResult result = Run(step, c.in);
      // A step that declines must not have written anything either, or its text would stand in
      // front of what another step writes.
      if (c.out[m] == nullptr) {
        EXPECT_EQ(result, statement::Verdict::kNotClaimed) << c.in << " / " << kModeNames[m];
        EXPECT_EQ(Output(), "") << c.in << " / " << kModeNames[m];
      } else {
        EXPECT_EQ(result, claimed) << c.in << " / " << kModeNames[m];
        EXPECT_EQ(Output(), c.out[m]) << c.in << " / " << kModeNames[m];
      }
    }
  }

  // Declared before session_ so that it is destroyed after it: members go in reverse order of
  // declaration.
  std::unique_ptr<MemoryHost> host_;
  std::unique_ptr<Session> session_;
};

// A keyword has to be the whole statement, in upper or lower case; an operand, a longer word or
// quotes leave it unclaimed. Under PMODE the registers become v86r_ names, a zeroing Xor becomes a
// Mov of 0, and the interrupt number goes to AL ahead of Int 33h.
TEST_F(BuiltinsTest, KeywordTable) {
  const Case cases[] = {
      {"waitkey",
       {"Xor AX,AX\nInt 16h\n", "Mov v86r_AH,0\nMov AL,16h\nInt 33h\n", "Xor AX,AX\nInt 16h\n"}},
      {"WhereXY",
       {"Mov AH,3\nXor BH,BH\nInt 10h\n", "Mov v86r_AH,3\nMov v86r_BH,0\nMov AL,10h\nInt 33h\n",
        "Mov AH,3\nXor BH,BH\nInt 10h\n"}},
      {"READSHIFT",
       {"Mov AH,2\nInt 16h\n", "Mov v86r_AH,2\nMov AL,16h\nInt 33h\n", "Mov AH,2\nInt 16h\n"}},
      {"EGERKI",
       {"Mov AX,2\nInt 33h\n", "Mov v86r_AX,2\nMov AL,33h\nInt 33h\n", "Mov AX,2\nInt 33h\n"}},
      {"RESETMOUSE",
       {"Xor AX,AX\nInt 33h\n", "Mov v86r_AX,0\nMov AL,33h\nInt 33h\n", "Xor AX,AX\nInt 33h\n"}},
      {"SETMOUSE",
       {"Mov AX,4\nInt 33h\n", "Mov v86r_AX,4\nMov AL,33h\nInt 33h\n", "Mov AX,4\nInt 33h\n"}},
      {"OUTAX", {"Out DX,AX\n", "Out DX,AX\n", "Out DX,AX\n"}},
      {"WAITKEY 1", {nullptr, nullptr, nullptr}},
      {"WAITKEYS", {nullptr, nullptr, nullptr}},
      {"'WAITKEY'", {nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) Check(TranslateKeyword, c);
}

// GOTOXY 10,5 puts the second operand, 5, in DH and the first, 10, in DL; a single operand is
// loaded into DX as a whole, and none leaves the position registers as they are. WRITESTR has
// three address forms: DX in real mode, a SMALL offset in v86r_DX for PMODE and EDX for PMODE/W.
TEST_F(BuiltinsTest, KeyboardAndConsole) {
  const Case cases[] = {
      {"GETKEY0",
       {"Mov AH,00\n Int 16h\n", "Mov v86r_AH,0\n Mov AL,16h\n Int 33h\n",
        "Mov AH,00\n Int 16h\n"}},
      {"getkey2",
       {"Mov AH,02\n Int 16h\n", "Mov v86r_AH,2\n Mov AL,16h\n Int 33h\n",
        "Mov AH,02\n Int 16h\n"}},
      {"GETKEY3", {nullptr, nullptr, nullptr}},
      {"GETKEY", {nullptr, nullptr, nullptr}},
      {"GETKEY1 AX", {nullptr, nullptr, nullptr}},
      {"WRITELN",
       {"Mov AH,2\n Mov DL,13\n Int 21h\n Mov DL,10\n Int 21h\n",
        "Mov v86r_AH,2\n Mov v86r_DL,13\n Mov AL,21h\nInt 33h\n Mov v86r_DL,10\n Mov "
        "AL,21h\nInt 33h\n",
        "Mov AH,2\n Mov DL,13\n Int 21h\n Mov DL,10\n Int 21h\n"}},
      {"WRITESTR Msg",
       {"Mov DX,OFFSET Msg\n Mov AH,9\n Int 21h\n",
        "Mov v86r_DX,SMALL OFFSET Msg\n Mov v86r_AH,9\n Mov AL,21h\nInt 33h\n",
        "Mov EDX,OFFSET Msg\n Mov AH,9\n Int 21h\n"}},
      {"WRITESTR",
       {"Mov AH,9\n Int 21h\n", "Mov v86r_AH,9\n Mov AL,21h\nInt 33h\n", "Mov AH,9\n Int 21h\n"}},
      {"GOTOXY 10,5",
       {"Mov DH,5\nMov DL,10\nXor BH,BH\n Mov AH,2\n Int 10h\n",
        "Mov v86r_DH,5\nMov v86r_DL,10\nMov v86r_BH,0\n Mov v86r_AH,2\n Mov AL,10h\n Int 33h\n",
        "Mov DH,5\nMov DL,10\nXor BH,BH\n Mov AH,2\n Int 10h\n"}},
      {"gotoxy Pos",
       {"Mov DX,Pos\nXor BH,BH\n Mov AH,2\n Int 10h\n",
        "Mov v86r_DX,Pos\nMov v86r_BH,0\n Mov v86r_AH,2\n Mov AL,10h\n Int 33h\n",
        "Mov DX,Pos\nXor BH,BH\n Mov AH,2\n Int 10h\n"}},
      {"GOTOXY",
       {"Xor BH,BH\n Mov AH,2\n Int 10h\n",
        "Mov v86r_BH,0\n Mov v86r_AH,2\n Mov AL,10h\n Int 33h\n",
        "Xor BH,BH\n Mov AH,2\n Int 10h\n"}},
      {"ALDIV 16", {"DB 0D4h,16\n", "DB 0D4h,16\n", "DB 0D4h,16\n"}},
      {"ALDIV", {nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) Check(TranslateBuiltin, c);
}

// The size of the number picks the register for DOS: 255 still fits a byte and goes to AH, while
// 256 and 4C00h need AX. BIOS loads AX even for 13h. The exits end in a DOS call except under
// PMODE, where a given code goes to _exitcode and control jumps to _exit.
TEST_F(BuiltinsTest, DosMouseAndBios) {
  const Case cases[] = {
      {"DOS", {"Int 21h\n", "Mov AL,21h\nInt 33h\n", "Int 21h\n"}},
      {"DOS 4Ch",
       {"Mov AH,4Ch\nInt 21h\n", "Mov v86r_AH,4Ch\nMov AL,21h\nInt 33h\n",
        "Mov AH,4Ch\nInt 21h\n"}},
      {"DOS 255",
       {"Mov AH,255\nInt 21h\n", "Mov v86r_AH,255\nMov AL,21h\nInt 33h\n",
        "Mov AH,255\nInt 21h\n"}},
      {"DOS 256",
       {"Mov AX,256\nInt 21h\n", "Mov v86r_AX,256\nMov AL,21h\nInt 33h\n",
        "Mov AX,256\nInt 21h\n"}},
      {"DOS 4C00h",
       {"Mov AX,4C00h\nInt 21h\n", "Mov v86r_AX,4C00h\nMov AL,21h\nInt 33h\n",
        "Mov AX,4C00h\nInt 21h\n"}},
      // A name is not a number.
      {"DOS BL",
       {"Mov AH,BL\nInt 21h\n", "Mov v86r_AH,BL\nMov AL,21h\nInt 33h\n", "Mov AH,BL\nInt 21h\n"}},
      {"MOUSE", {"Int 33h\n", "Mov AL,33h\n Int 33h\n", "Int 33h\n"}},
      {"Mouse 3",
       {"Mov AX,3\nInt 33h\n", "Mov v86r_AX,3\nMov AL,33h\n Int 33h\n", "Mov AX,3\nInt 33h\n"}},
      {"MKDIR",
       {"Mov AH,39h\n Int 21h\n", "Mov v86r_AH,39h\n Mov AL,21h\nInt 33h\n",
        "Mov AH,39h\n Int 21h\n"}},
      {"rmdir",
       {"Mov AH,3Ah\n Int 21h\n", "Mov v86r_AH,3Ah\n Mov AL,21h\nInt 33h\n",
        "Mov AH,3Ah\n Int 21h\n"}},
      {"CHDIR",
       {"Mov AH,3Bh\n Int 21h\n", "Mov v86r_AH,3Bh\n Mov AL,21h\nInt 33h\n",
        "Mov AH,3Bh\n Int 21h\n"}},
      {"MKDIR x", {nullptr, nullptr, nullptr}},
      {"DOSEXIT 3",
       {"Mov AX,4C00h+3\n Int 21h\n", "Mov _exitcode,3\n Jmp _exit\n",
        "Mov AX,4C00h+3\n Int 21h\n"}},
      {"EXIT", {"Mov AX,4C00h\n Int 21h\n", "Jmp _exit\n", "Mov AX,4C00h\n Int 21h\n"}},
      {"Exit Code",
       {"Mov AX,4C00h+Code\n Int 21h\n", "Mov _exitcode,Code\n Jmp _exit\n",
        "Mov AX,4C00h+Code\n Int 21h\n"}},
      {"BIOS 13h",
       {"Mov AX,13h\n Int 10h\n", "Mov v86r_AX,13h\n Mov AL,10h\n Int 33h\n",
        "Mov AX,13h\n Int 10h\n"}},
      {"BIOS", {"Int 10h\n", "Mov AL,10h\n Int 33h\n", "Int 10h\n"}},
      {"BIOSX", {nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) Check(TranslateBuiltin, c);
}

// An empty item repeats the output without a new load: 'a',,x gives three calls but two loads of
// DL, and AH is loaded once for the list. The unquoted x comes out as X, while the quoted letter
// keeps its case.
TEST_F(BuiltinsTest, CharacterOutput) {
  const Case dos[] = {
      {"WRITECHR 'a',,x",
       {"Mov AH,2\nMov DL,'a'\nInt 21h\nInt 21h\nMov DL,X\nInt 21h\n",
        "Mov v86r_AH,2\nMov v86r_DL,'a'\nMov AL,21h\nInt 33h\nMov AL,21h\nInt 33h\nMov "
        "v86r_DL,X\nMov AL,21h\nInt 33h\n",
        "Mov AH,2\nMov DL,'a'\nInt 21h\nInt 21h\nMov DL,X\nInt 21h\n"}},
      {"WriteChr'b'",
       {"Mov AH,2\nMov DL,'b'\nInt 21h\n",
        "Mov v86r_AH,2\nMov v86r_DL,'b'\nMov "
        "AL,21h\nInt 33h\n",
        "Mov AH,2\nMov DL,'b'\nInt 21h\n"}},
      {"WRITECHR",
       {"Mov AH,2\nInt 21h\n", "Mov v86r_AH,2\nMov AL,21h\nInt 33h\n", "Mov AH,2\nInt 21h\n"}},
      {"WRITECHRS 'a'", {nullptr, nullptr, nullptr}},
  };
  for (const Case& c : dos) Check(TranslateBuiltin, c);

  // With fast character output the character goes to AL and the output
  // statement is translated once per character.
  for (size_t m = 0; m < 3; ++m) {
    Start(kModes[m]);
    // The settings belong to the session, so they are set after Start, which replaces it.
    s().builtins.settings.fast_console = true;
    s().builtins.settings.char_out_text = std::string(kFastConsoleText);
    // Both statements share one session, so the expected text joins their outputs: 13 and 10 from
    // WRITECHR, then 13 and 10 from WRITELN, which has a blank before its Int 29h.
    EXPECT_EQ(Run(TranslateBuiltin, "WRITECHR 13,10"), statement::Verdict::kDone);
    EXPECT_EQ(Run(TranslateBuiltin, "WRITELN"), statement::Verdict::kDone);
    const std::string al = m == 1 ? "v86r_AL" : "AL";
    EXPECT_EQ(Output(), "Mov " + al + ",13\nInt 29h\nMov " + al + ",10\nInt 29h\nMov " + al +
                            ",13\n Int 29h\nMov " + al + ",10\n Int 29h\n")
        << kModeNames[m];
  }
}

// One session serves the whole test, so the warnings add up: one after the first statement, still
// one after INT 33 and INT 3h, which do not match, and two after the last. With kGoOn the step
// itself writes nothing, hence the empty output.
TEST_F(BuiltinsTest, Int3) {
  Start(output::TargetMode::kRealMode);
  EXPECT_EQ(Run(TranslateBuiltin, "int 3"), statement::Verdict::kGoOn);
  EXPECT_EQ(s().reporter.warning_count(), 1u);
  EXPECT_EQ(Run(TranslateBuiltin, "INT 33"), statement::Verdict::kNotClaimed);
  EXPECT_EQ(Run(TranslateBuiltin, "INT 3h"), statement::Verdict::kNotClaimed);
  s().builtins.settings.drop_int3 = true;
  EXPECT_EQ(Run(TranslateBuiltin, "INT 3"), statement::Verdict::kDone);
  EXPECT_EQ(s().reporter.warning_count(), 2u);
  EXPECT_EQ(Output(), "");
}

TEST_F(BuiltinsTest, DecodeAndUpcase) {
  Start(output::TargetMode::kRealMode);
  // With neither code_xor nor code_add set, DECODE is claimed but has nothing to write.
  EXPECT_EQ(Run(TranslateBuiltin, "DECODE AX"), statement::Verdict::kDone);
  EXPECT_EQ(Output(), "");
  s().builtins.settings.code_xor = 0x55;
  EXPECT_EQ(Run(TranslateBuiltin, "DECODE AL"), statement::Verdict::kDone);
  // The value is written as unsigned, 4294967295 and not -1. With both settings on, the Sub
  // precedes the Xor, which undoes a Xor followed by an Add.
  s().builtins.settings.code_add = 0xFFFFFFFFu;
  EXPECT_EQ(Run(TranslateBuiltin, "decode Buf[SI]"), statement::Verdict::kDone);
  EXPECT_EQ(Output(), "Xor AL,85\nSub Buf[SI],4294967295\nXor Buf[SI],85\n");
  EXPECT_EQ(Run(TranslateBuiltin, "DECODE"), statement::Verdict::kNotClaimed);

  // Each UPCASE takes the next structure label.
  Start(output::TargetMode::kPmode);
  EXPECT_EQ(Run(TranslateBuiltin, "UPCASE AL"), statement::Verdict::kDone);
  EXPECT_EQ(Run(TranslateBuiltin, "upcase [BX]"), statement::Verdict::kDone);
  EXPECT_EQ(Run(TranslateBuiltin, "UPCASE"), statement::Verdict::kNotClaimed);
  // The jumps skip only what is below 'a' or above 'z', so both ends of the range are converted:
  // 'a' is 97 and becomes 65, 'A'. The label numbers begin at 0 because the session is new.
  EXPECT_EQ(Output(),
            "Cmp AL,'a'\n JB Short QXC_IF0\n Cmp AL,'z'\n JA Short QXC_IF0\n Sub AL,32\n "
            "QXC_IF0:\n"
            "Cmp [BX],'a'\n JB Short QXC_IF1\n Cmp [BX],'z'\n JA Short QXC_IF1\n Sub [BX],32\n "
            "QXC_IF1:\n");
}

// The step writes PushF and the beginning of the call, then hands the operand back as the
// statement with kOperand, so that the open line can be completed with it.
TEST_F(BuiltinsTest, IntCallLeavesTheVectorAsStatement) {
  Start(output::TargetMode::kRealMode);
  // The empty line gives the "\n" at the front of the expected text; the indent of 2 shows before
  // PushF but not before Call.
  s().writer.EndLine("");
  s().writer.set_indent_width(2);
  EXPECT_EQ(Run(TranslateBuiltin, "IntCall  [OldVec]"), statement::Verdict::kOperand);
  EXPECT_EQ(s().statement.block.Statement(), "[OldVec]");
  // The upper-case form has to change along with the statement, or keyword matching would still
  // see the old text.
  EXPECT_EQ(s().statement.block.Upper(), "[OLDVEC]");
  EXPECT_EQ(Output(), "\n  PushF\nCall Dword Ptr ");
  EXPECT_EQ(Run(TranslateBuiltin, "INTCALL"), statement::Verdict::kNotClaimed);
}

// In the STOS lists an empty item repeats the store, so "stosw 1," stores twice. The OUT lists
// differ at the end: a last empty item adds nothing, so "OUTB 1," writes once and "outw 5,,,",
// with four items, writes three times. A 0 is loaded with Xor, and a comma inside quotes does not
// split.
TEST_F(BuiltinsTest, StringStoresAndPortOutput) {
  const Case cases[] = {
      {"REP STOSB 0",
       {"Xor AL,AL\nREP STOSB\n", "Xor AL,AL\nREP STOSB\n", "Xor AL,AL\nREP STOSB\n"}},
      // The second letter chooses the register, the first the store.
      {"rep stoswb 'a'",
       {"Mov AL,'a'\nREP STOSW\n", "Mov AL,'a'\nREP STOSW\n", "Mov AL,'a'\nREP STOSW\n"}},
      {"REP STOSD'ab'",
       {"Mov EAX,'ab'\nREP STOSD\n", "Mov EAX,'ab'\nREP STOSD\n", "Mov EAX,'ab'\nREP STOSD\n"}},
      {"REP STOSW Fill",
       {"Mov AX,FILL\nREP STOSW\n", "Mov AX,FILL\nREP STOSW\n", "Mov AX,FILL\nREP STOSW\n"}},
      {"REP STOSB", {nullptr, nullptr, nullptr}},
      {"REP STOSX 1", {nullptr, nullptr, nullptr}},
      {"REP STOSBX 1", {nullptr, nullptr, nullptr}},
      {"REP STOSBW", {nullptr, nullptr, nullptr}},
      {"STOSB 1,,2",
       {"Mov AL,1\nStoSB\nStoSB\nMov AL,2\nStoSB\n", "Mov AL,1\nStoSB\nStoSB\nMov AL,2\nStoSB\n",
        "Mov AL,1\nStoSB\nStoSB\nMov AL,2\nStoSB\n"}},
      {"STOSWB 'a'", {"Mov AL,'a'\nStoSW\n", "Mov AL,'a'\nStoSW\n", "Mov AL,'a'\nStoSW\n"}},
      {"stosw 1,",
       {"Mov AX,1\nStoSW\nStoSW\n", "Mov AX,1\nStoSW\nStoSW\n", "Mov AX,1\nStoSW\nStoSW\n"}},
      {"STOSD'a,b',0",
       {"Mov EAX,'a,b'\nStoSD\nXor EAX,EAX\nStoSD\n", "Mov EAX,'a,b'\nStoSD\nXor EAX,EAX\nStoSD\n",
        "Mov EAX,'a,b'\nStoSD\nXor EAX,EAX\nStoSD\n"}},
      {"STOSB", {nullptr, nullptr, nullptr}},
      {"STOSBX", {nullptr, nullptr, nullptr}},
      {"STOSQ 1", {nullptr, nullptr, nullptr}},
      {"OUTB 1,", {"Mov AL,1\nOut DX,AL\n", "Mov AL,1\nOut DX,AL\n", "Mov AL,1\nOut DX,AL\n"}},
      {"OUTB 1,,x",
       {"Mov AL,1\nOut DX,AL\nOut DX,AL\nMov AL,X\nOut DX,AL\n",
        "Mov AL,1\nOut DX,AL\nOut DX,AL\nMov AL,X\nOut DX,AL\n",
        "Mov AL,1\nOut DX,AL\nOut DX,AL\nMov AL,X\nOut DX,AL\n"}},
      {"outw 5,,,",
       {"Mov AX,5\nOut DX,AX\nOut DX,AX\nOut DX,AX\n",
        "Mov AX,5\nOut DX,AX\nOut DX,AX\nOut DX,AX\n",
        "Mov AX,5\nOut DX,AX\nOut DX,AX\nOut DX,AX\n"}},
      // Normalisation takes the blank before a comma: the first word is "OUTW,5".
      {"OUTW ,5", {nullptr, nullptr, nullptr}},
      {"OUTB", {nullptr, nullptr, nullptr}},
      {"OUTD 1", {nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) Check(TranslateStringList, c);
}

// The count goes to CX in real mode and to ECX otherwise, while REP32 takes ECX in each target.
// The move is written at once, and the prefix without its count stays in the block as the
// statement. With nothing behind the count, REP*5 answers kPassThrough but REP32*5 answers
// kRewritten.
TEST_F(BuiltinsTest, CountedRepPrefixes) {
  struct RepCase {
    const char* in;
    const char* move[3];
    const char* rewritten;
    statement::StepResult result;
  } cases[] = {
      {"REP*Count MovSB",
       {"Mov CX,Count\n", "Mov ECX,Count\n", "Mov ECX,Count\n"},
       "REP MovSB",
       statement::Verdict::kRewritten},
      // The count ends at a blank outside parentheses and quotes.
      {"rep*(N + 1) MovSW",
       {"Mov CX,(N + 1)\n", "Mov ECX,(N + 1)\n", "Mov ECX,(N + 1)\n"},
       "REP MovSW",
       statement::Verdict::kRewritten},
      {"REP*Len('a b') StoSB",
       {"Mov CX,Len('a b')\n", "Mov ECX,Len('a b')\n", "Mov ECX,Len('a b')\n"},
       "REP StoSB",
       statement::Verdict::kRewritten},
      {"REP*0 REP STOSB 1",
       {"Xor CX,CX\n", "Xor ECX,ECX\n", "Xor ECX,ECX\n"},
       "REP REP STOSB 1",
       statement::Verdict::kRewritten},
      {"REP32*Count MovSD",
       {"Mov ECX,Count\n", "Mov ECX,Count\n", "Mov ECX,Count\n"},
       "REP32 MovSD",
       statement::Verdict::kRewritten},
      {"REP*5", {"Mov CX,5\n", "Mov ECX,5\n", "Mov ECX,5\n"}, "REP", statement::Verdict::kPassThrough},
      {"REP32*5",
       {"Mov ECX,5\n", "Mov ECX,5\n", "Mov ECX,5\n"},
       "REP32",
       statement::Verdict::kRewritten},
  };
  for (const RepCase& c : cases) {
    for (size_t m = 0; m < 3; ++m) {
      Start(kModes[m]);
      EXPECT_EQ(Run(TranslateCountedRep, c.in), c.result) << c.in;
      EXPECT_EQ(s().statement.block.Statement(), c.rewritten) << c.in;
      EXPECT_EQ(Output(), c.move[m]) << c.in << " / " << kModeNames[m];
    }
  }
  Start(output::TargetMode::kRealMode);
  // The "*" has to follow REP or REP32 directly, so REPE*5 and XREP*5 are declined. The four share
  // a session, and the one output check below covers them together.
  for (std::string_view other : {"REP MovSB", "REP(3) Nop", "REPE*5 CmpSB", "XREP*5 MovSB"}) {
    EXPECT_EQ(Run(TranslateCountedRep, other), statement::Verdict::kNotClaimed) << other;
  }
  EXPECT_EQ(Output(), "");
}

// Each separator outside quotes adds an item, so a text without one, even an empty text, gives
// exactly one. Items keep their quotes, and an unclosed quote holds the rest of the text together.
TEST(SplitOutsideQuotes, KeepsEmptyItemsAndQuotedSeparators) {
  using Items = std::vector<std::string_view>;
  EXPECT_EQ(SplitOutsideQuotes("1,,2", ','), (Items{"1", "", "2"}));
  EXPECT_EQ(SplitOutsideQuotes("',',a,", ','), (Items{"','", "a", ""}));
  EXPECT_EQ(SplitOutsideQuotes("", ','), (Items{""}));
  EXPECT_EQ(SplitOutsideQuotes("'a,b", ','), (Items{"'a,b"}));
}

}  // namespace
}  // namespace qndx::translate
