/*
 * Runs statements through SkipFilter and compares the kept text, the skip state, the IF stack and
 * the error count with what is expected. A table covers single statements, each in a new session
 * at a given nesting. The later tests feed several statements to one session where the state left
 * by the call before matters, as with raw sections. An IF level is pushed before EnterSkipMode,
 * except where the empty IF stack is itself the subject.
 */
#include "control/skip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "control/test_session.h"

namespace qndx::control {
namespace {

struct Case {
  const char* statement;
  uint32_t nesting_before;
  uint32_t nesting_after;  // 0: skipping has ended
  std::optional<std::string> kept;
};

TEST(SkipFilter, NestingAndEnd) {
  const Case cases[] = {
      {"nop", 1, 1, std::nullopt},
      {"IF X", 1, 2, std::nullopt},
      {"ifsn x < 1", 1, 2, std::nullopt},
      {"IF X THEN", 1, 2, std::nullopt},
      {"IF X THEN // nop", 1, 2, std::nullopt},
      {"IF X THEN L1", 1, 1, std::nullopt},
      {"IF X THENCMD ENDIF", 1, 1, std::nullopt},
      {"IF X DO ENDIF", 1, 1, std::nullopt},
      {"IF X DO//ENDIF", 1, 1, std::nullopt},
      {"IF UNDO", 1, 2, std::nullopt},
      {"IF X = 'DO'", 1, 2, std::nullopt},
      {"IF X // ENDIF", 1, 1, std::nullopt},
      {"IF X THEN L1 // ENDIF", 1, 0, std::nullopt},
      {"WHILE X DO IF Y", 1, 2, std::nullopt},
      {"FOR I=1 TO 2 DO IF Y // ENDIF", 1, 1, std::nullopt},
      {"db 'x // ENDIF'", 1, 1, std::nullopt},
      {"IFX", 1, 1, std::nullopt},
      // Labels in front of a statement are removed.
      {"L1: IF X", 1, 2, std::nullopt},
      {"L1:: ENDIF", 1, 0, std::nullopt},
      {"@@: ENDIF", 2, 1, std::nullopt},
      // Forms that take the rest of their line.
      {"#M ENDIF", 1, 1, std::nullopt},
      {"REP(2) ENDIF", 1, 1, std::nullopt},
      {"LOOPF(2) ENDIF", 1, 1, std::nullopt},
      {"PUSH(AX) ENDIF", 1, 1, std::nullopt},
      // The end of skipping: what follows is translated.
      {"ENDIF", 1, 0, std::nullopt},
      {"endif // Mov AX,1", 1, 0, "Mov AX,1"},
      {"ENDIF", 2, 1, std::nullopt},
      {"ENDIF // ENDIF // nop", 2, 0, "nop"},
      {"ELSE", 1, 0, std::nullopt},
      {"ELSE Inc AX // Inc BX", 1, 0, "Inc AX // Inc BX"},
      {"ELSE//Inc AX", 1, 0, "Inc AX"},
      {"ELSE", 2, 2, std::nullopt},
      {"ELSE ENDIF", 2, 1, std::nullopt},
      {"ELSEIF", 1, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    TestSession t;
    t.s.structure.pass.ifs.Push({7, ConditionResult::kAlwaysJumps});
    t.s.operands.pass.struct_label_counter = 9;
    EnterSkipMode(t.s);
    // Set after EnterSkipMode, which starts at nesting 1 and would overwrite a case that begins at
    // 2.
    t.s.structure.pass.skip.nesting = c.nesting_before;
    const std::optional<std::string_view> kept = SkipFilter(t.s, c.statement);
    const SkipMode& skip = t.s.structure.pass.skip;
    // Absent and empty text differ here: a bare "ENDIF" at nesting 1 must give nullopt, not "".
    EXPECT_EQ(kept ? std::optional<std::string>(*kept) : std::nullopt, c.kept) << c.statement;
    if (c.nesting_after == 0) {
      EXPECT_FALSE(skip.active) << c.statement;
    } else {
      EXPECT_TRUE(skip.active) << c.statement;
      EXPECT_EQ(skip.nesting, c.nesting_after) << c.statement;
    }
    const std::string_view text = c.statement;
    // The word counts only when skipping has ended, so "ELSEIF" and "ELSE ENDIF" from nesting 2 do
    // not set this flag.
    const bool ended_by_else = c.nesting_after == 0 && text.find("LSE") != std::string_view::npos;
    const bool ended_by_endif = c.nesting_after == 0 && !ended_by_else;
    // ENDIF pops the IF that started the skipping; ELSE gives it an end label.
    EXPECT_EQ(t.s.structure.pass.ifs.depth(), ended_by_endif ? 0u : 1u) << c.statement;
    if (ended_by_else) {
      // The counter was set to 9, so the end label must be 10; the 7 pushed above would mean that
      // ELSE left the level alone.
      EXPECT_EQ(t.s.structure.pass.ifs.Top().pending, 10u) << c.statement;
    }
    EXPECT_EQ(t.errors(), 0u) << c.statement;
  }
}

TEST(SkipFilter, RawSections) {
  TestSession t;
  t.s.structure.pass.ifs.Push({0, ConditionResult::kAlwaysJumps});
  EnterSkipMode(t.s);
  for (const char* statement : {".ASM", "ENDIF", "ELSE", ".qdx on", "IF X"}) {
    EXPECT_EQ(SkipFilter(t.s, statement), std::nullopt) << statement;
  }
  EXPECT_EQ(t.s.structure.pass.skip.nesting, 2u);
  // Two ENDIFs lower the nesting only from 2 to 1: the first is raw text after ".QDX OFF", and the
  // last closes the "IF X" of the first list.
  for (const char* statement : {".QDX OFF", "ENDIF", ".QDX", ".INCLUDE X", "ENDIF"}) {
    EXPECT_EQ(SkipFilter(t.s, statement), std::nullopt) << statement;
  }
  EXPECT_EQ(t.s.structure.pass.skip.nesting, 1u);
  EXPECT_TRUE(SkipModeActive(t.s));
}

TEST(SkipFilter, EmptyIfStackIsReported) {
  // Skipping must end even though there is no IF to pop or relabel, with a single error for each
  // word.
  for (const char* statement : {"ENDIF", "ELSE"}) {
    TestSession t;
    EnterSkipMode(t.s);
    EXPECT_EQ(SkipFilter(t.s, statement), std::nullopt);
    EXPECT_FALSE(SkipModeActive(t.s));
    EXPECT_EQ(t.errors(), 1u) << statement;
  }
}

TEST(SkipFilter, LineInPlace) {
  TestSession t;
  t.s.structure.pass.ifs.Push({0, ConditionResult::kAlwaysJumps});
  EnterSkipMode(t.s);
  char line[32] = "nop";
  EXPECT_FALSE(SkipFilterLine(t.s, line));
  // The dropped "nop" left skipping active at nesting 1, so this ELSE can end it; the label and
  // the ELSE are both cut from the buffer.
  std::snprintf(line, sizeof(line), "%s", "L: ELSE Mov AX,1");
  EXPECT_TRUE(SkipFilterLine(t.s, line));
  EXPECT_STREQ(line, "Mov AX,1");
}

}  // namespace
}  // namespace qndx::control
