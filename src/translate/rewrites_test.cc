/*
 * Tests the statement rewrites on a block of their own and then through TranslateLine. The fixture
 * loads a statement, runs the name mark and operand form rewrites in order and returns the
 * resulting text or a marker for an early end. Counters, tilde text, pending label and indirect
 * files live in the session, so statements within one test build on each other and their order
 * matters.
 */
#include "translate/rewrites.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "control/test_session.h"
#include "statement/statement_state.h"
#include "statement/statement_text.h"
#include "translate/dispatcher.h"

namespace qndx::translate {
namespace {

class RewritesTest : public ::testing::Test, public control::TestSession {
 protected:
  // Leaves the block as the rewrites expect it: normalised, with twin and summary refreshed. The
  // returned reference is to block_, so the next Load overwrites it.
  RewriteTarget Load(std::string_view statement) {
    statement::NormaliseIntoStatement(block_, statement);
    statement::RefreshUpper(block_);
    return block_;
  }
  std::string Text() const { return std::string(block_.Statement()); }

  // The name mark and operand form rewrites as the dispatcher runs them; "<finished>" or
  // "<dropped>" when the statement ends there.
  std::string Rewrite(std::string_view statement) {
    RewriteTarget t = Load(statement);
    RewriteResult r = RewriteNameMarks(s, t);
    if (r == RewriteResult::kContinue) r = RewriteOperandForms(s, t);
    if (r == RewriteResult::kFinished) return "<finished>";
    if (r == RewriteResult::kDropped) return "<dropped>";
    // Each statement that runs through also proves that the twin was kept in step, by comparing it
    // with one made afresh from the text.
    EXPECT_EQ(std::string(block_.Upper()), UpperOf(Text()));
    return Text();
  }
  static std::string UpperOf(const std::string& text) {
    std::string upper(text.size(), '\0');
    UpperCopyKeepQuotes(text, upper.data());
    return upper;
  }

  statement::StatementBlock block_{};
};

// The number behind "@" is added to the counter: with 2 anonymous locals "@1" gives 3 and "@-1"
// gives 1, and with 7 for the letter a "@a-2" gives 5. For returns a counter of 3 gives RET3,
// while 0 gives RETC1.
TEST_F(RewritesTest, NameMarksAndOperandForms) {
  s.operands.pass.return_counters = {3, 0, 0};
  s.operands.pass.anonymous_locals = 2;
  s.operands.pass.lettered_locals[0] = 7;
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Mov AX,~BX", "Mov AX,BX"},  // empty tilde text
      {"Mov ^X,1", "Mov _X,1"},
      {"Mov AX,\xAE", "Mov AX,QXC_SEU0"},
      {"Mov AX,WPT[SI]", "Mov AX,WORD PTR [SI]"},
      {"Mov wpt[SI],dpt [DI]", "Mov WORD PTR [SI],DWORD PTR [DI]"},
      {"Mov AX,XPT[SI]", "Mov AX,XPT[SI]"},
      {"Mov XPT[SI],WPT[DI]", "Mov XPT[SI],WPT[DI]"},
      {"Mov AX,ofs X", "Mov AX,OFFSET X"},
      {"RET 4", "RET 4"},
      {"Jmp RET", "Jmp QXC_RET3"},
      {"Jc retc", "Jc QXC_RETC1"},
      {"Jmp SH Lbl", "Jmp SHORT Lbl"},
      {"Jmp @", "Jmp QXC_LOC_2"},
      {"Jmp @1", "Jmp QXC_LOC_3"},
      {"Jmp @-1", "Jmp QXC_LOC_1"},
      {"Loop @a-2", "Loop QXC_LOCA5"},
      {"Db @ @2", "Db QXC_LOC_2 QXC_LOC_4"},
      // "@" followed by another character stops the local references.
      {"Jmp @@", "Jmp @@"},
      {"Dw @,@1", "Dw @,@1"},
      {"Db @1,@x!,@", "Db QXC_LOC_3,@x!,@"},
      {"Jmp ENDIF", "Jmp ENDIF"},  // no IF open
      {"Mov AX,'~^@OFS'", "Mov AX,'~^@OFS'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewrite(c.in), c.out) << c.in;
  // Forms left as they stand, such as "Jmp ENDIF" with no IF open, must not be reported as errors.
  EXPECT_EQ(errors(), 0u);
}

TEST_F(RewritesTest, NasmSizePrefixes) {
  s.options.nasm_syntax = true;
  EXPECT_EQ(Rewrite("Mov AX,WPT[SI]"), "Mov AX,WORD [SI]");
  EXPECT_EQ(Rewrite("Fld TPT X"), "Fld TBYTE X");
}

TEST_F(RewritesTest, TextOperandsGoToTextInd) {
  EXPECT_EQ(Rewrite("Mov DX,OFSSTR 'Hello$'"), "Mov DX,OFFSET QXC_TXT1");
  EXPECT_EQ(Rewrite("Mov DX,strofs 'a','b'"), "Mov DX,OFFSET QXC_TXT2");
  EXPECT_EQ(Rewrite("SI->'Hi'"), "SI->QXC_TXT3");
  // The first two lines have two blanks after DB, because the blank behind OFSSTR or STROFS
  // belongs to the data. Behind "->" the quote follows at once.
  EXPECT_EQ(File("TEXT.IND"),
            "QXC_TXT1 DB  'Hello$'\r\nQXC_TXT2 DB  'a','b'\r\nQXC_TXT3 DB 'Hi'\r\n");
  // OFSSTR inside a word or quotes is no text operand.
  EXPECT_EQ(Rewrite("Mov DX,XOFSSTR 'a'"), "Mov DX,XOFSSTR 'a'");
  EXPECT_EQ(s.operands.pass.text_counter, 3u);
}

TEST_F(RewritesTest, PendingLabelIsCreatedOnce) {
  s.operands.pass.struct_label_counter = 6;
  EXPECT_EQ(Rewrite("SI->"), "SI->QXC_IF7");
  EXPECT_EQ(Rewrite("Mov DI,OFFSET"), "Mov DI,OFFSET QXC_IF7");
  // Passes through two rewrites: OFS becomes OFFSET, which then ends the statement and gets the
  // label still pending.
  EXPECT_EQ(Rewrite("Mov DI,ofs"), "Mov DI,OFFSET QXC_IF7");
  EXPECT_EQ(s.outputs.pending_forward_label, 7);
  // Opening an indirect file defines the label and clears it.
  output::OpenIndirect(s, "VAR.IND");
  output::CloseIndirect(s);
  EXPECT_EQ(File("VAR.IND"), "QXC_IF7 LABEL\r\n");
  s.options.nasm_syntax = true;
  // Label 7 is defined by now and no longer pending, so the next reference takes 8.
  EXPECT_EQ(Rewrite("SI->"), "SI->[QXC_IF8]");

  // OFFSET at the start, or behind a letter, "_" or "^", is left alone.
  EXPECT_EQ(Rewrite("OFFSET"), "OFFSET");
  EXPECT_EQ(Rewrite("Mov SI,X_OFFSET"), "Mov SI,X_OFFSET");
  EXPECT_EQ(Rewrite("Mov SI,XOFFSET"), "Mov SI,XOFFSET");
  EXPECT_EQ(Rewrite("Db 'a OFFSET"), "Db 'a OFFSET");
  EXPECT_EQ(Rewrite("Mov SI,Y->Z"), "Mov SI,Y->Z");
}

TEST_F(RewritesTest, TildeDefinition) {
  CopyText("~=Mov AX,", s.file.line_text, sizeof(s.file.line_text));
  // No scope is open, so "^" has become "_" before the text is stored.
  EXPECT_EQ(Rewrite("~=Mov AX,^"), "<finished>");
  EXPECT_STREQ(s.operands.pass.tilde_text.data(), "Mov AX,_");
  // Later statements of that line use the text; they are no definitions.
  EXPECT_EQ(Rewrite("~BX"), "Mov AX,_BX");
  // A "~=" that does not begin the source line is no definition.
  CopyText("Lbl: ~=X", s.file.line_text, sizeof(s.file.line_text));
  // The "~" is replaced like any other and the "=X" behind it stays.
  EXPECT_EQ(Rewrite("~=X"), "Mov AX,_=X");
}

TEST_F(RewritesTest, LaterKindsSeeWhatEarlierOnesInserted) {
  s.operands.pass.anonymous_locals = 2;
  CopyText("WPT[SI] OFS X,@", s.operands.pass.tilde_text.data(), control::kTildeCapacity);
  // The inserted text is rewritten in turn: the size prefix first, then OFS in the round after it,
  // then "@".
  EXPECT_EQ(Rewrite("Mov ~"), "Mov WORD PTR [SI] OFFSET X,QXC_LOC_2");
  // An inserted quote changes what stands outside quotes.
  CopyText("'x'", s.operands.pass.tilde_text.data(), control::kTildeCapacity);
  EXPECT_EQ(Rewrite("Db ~,@"), "Db 'x',QXC_LOC_2");
  CopyText("'", s.operands.pass.tilde_text.data(), control::kTildeCapacity);
  // The single inserted quote opens a text that runs to the end, so the "@" now counts as quoted.
  EXPECT_EQ(Rewrite("Db ~,@"), "Db ',@");
}

TEST_F(RewritesTest, GrowthPastTheBoundDropsTheStatement) {
  s.operands.pass.scopes.Push("LongScopeName");
  // 505 characters and the 13 of the scope name make at least 518, past the bound of 512.
  EXPECT_EQ(Rewrite(std::string(505, 'x') + "^"), "<dropped>");
  EXPECT_EQ(errors(), 1u);
  // The word starts at 503, and "OFFSET QXC_TXT1" needs 15 more, which makes 518. The refusal must
  // come before the counter and TEXT.IND are touched, as the next two checks show.
  EXPECT_EQ(Rewrite("Mov DX," + std::string(495, 'x') + " OFSSTR"), "<dropped>");
  EXPECT_EQ(s.operands.pass.text_counter, 0u);
  EXPECT_EQ(File("TEXT.IND"), "");
}

TEST_F(RewritesTest, MasmSegmentOverrides) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Mov AX,[ES:DI]", "Mov AX, ES:[DI]"},
      {"[es:DI]", "es:[DI]"},
      {"Mov AX,WORD PTR [fS:BX+2]", "Mov AX,WORD PTR fS:[BX+2]"},
      {"Mov AX,[ES:DI]+[DS:SI]", "Mov AX, ES:[DI]+ DS:[SI]"},
      {"Mov AX,[XS:DI]", "Mov AX,[XS:DI]"},
      {"Mov AX,[ES DI]", "Mov AX,[ES DI]"},
      {"Db '[ES:DI]'", "Db '[ES:DI]'"},
  };
  // Calls the override rewrite alone, since it does not depend on masm_mode itself; the dispatcher
  // decides whether it runs.
  for (const Case& c : cases) {
    RewriteTarget t = Load(c.in);
    EXPECT_EQ(RewriteSegmentOverrides(s, t), RewriteResult::kContinue);
    EXPECT_EQ(Text(), c.out) << c.in;
    EXPECT_EQ(std::string(block_.Upper()), UpperOf(c.out));
  }
}

TEST_F(RewritesTest, ThroughTheDispatcher) {
  const auto translate = [&](std::string_view line) {
    // The source line has to be set as well, because the tilde definition test reads it and not
    // only the statement.
    CopyText(line, s.file.line_text, sizeof(s.file.line_text));
    const size_t before = Output().size();
    TranslateLine(s, line);
    return Output().substr(before);
  };
  EXPECT_EQ(translate("Mov AX,WPT[SI] // Jmp SH @"),
            "Mov AX,WORD PTR [SI]\r\nJmp SHORT QXC_LOC_0\r\n");
  // The definition writes no line of its own; the second statement already uses its text.
  EXPECT_EQ(translate("~=Mov AX, // ~BX"), "Mov AX,BX\r\n");
  EXPECT_EQ(translate("Mov AX,[ES:DI]"), "Mov AX,[ES:DI]\r\n");
  s.options.masm_mode = true;
  EXPECT_EQ(translate("Mov AX,[ES:DI]"), "Mov AX, ES:[DI]\r\n");
  // A statement that would grow too long is dropped; the next one follows.
  s.operands.pass.scopes.Push("Scope");
  // Three marks add at least five characters each for the scope name, so 500 grows to 515 or more.
  EXPECT_EQ(translate(std::string(500, 'x') + "^^^ // Nop"), "Nop\r\n");
  EXPECT_EQ(errors(), 1u);
}

}  // namespace
}  // namespace qndx::translate
