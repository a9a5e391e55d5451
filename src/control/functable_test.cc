/*
 * Tests the function table directly and through a session. The direct test fixes which record a
 * text selects and how many bytes records take. The session tests fill the table until it refuses,
 * repeat its definitions after a pass reset, and check that the reset clears the per-pass counters
 * but keeps the table.
 */
#include "control/functable.h"

#include <gtest/gtest.h>

#include <string>

#include "control/test_session.h"
#include "driver/driver.h"

namespace qndx::control {
namespace {

TEST(FuncTable, FirstMatchingRecordIsACall) {
  FuncTable table;
  ASSERT_EQ(table.Add("GETKEY", "AL"), FuncTable::AddResult::kAdded);
  ASSERT_EQ(table.Add("GETKEY", "AX"), FuncTable::AddResult::kAdded);  // shadowed
  // GET also begins GETKEYX, but the K behind it is no boundary, and neither is the X behind
  // GETKEY, so that text is no call.
  ASSERT_EQ(table.Add("GET", "BX"), FuncTable::AddResult::kAdded);
  struct Case {
    const char* text;
    const char* result;  // nullptr: no call
  } cases[] = {
      {"GETKEY", "AL"}, {"GETKEY 5", "AL"}, {"GETKEY(1,2)", "AL"}, {"GETKEYX", nullptr},
      {"GET", "BX"},    {"GE", nullptr},    {"getkey", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<FunctionRecord> record = table.FindCall(c.text);
    if (c.result == nullptr) {
      EXPECT_FALSE(record) << c.text;
    } else {
      ASSERT_TRUE(record) << c.text;
      EXPECT_EQ(record->result, c.result) << c.text;
    }
  }
  // Records are length(2) name-length(1) name result NUL.
  EXPECT_EQ(table.fill_level(), 2 * (3 + 6 + 3) + (3 + 3 + 3));
}

TEST(FuncTable, CapacityIsChecked) {
  TestSession t;
  const std::string result(100, 'r');
  // The rising number keeps every name new. A repeated record would be accepted without taking
  // room, and the loop would never end.
  size_t added = 0;
  while (AddFunction(t.s, "F" + std::to_string(added), result)) ++added;
  EXPECT_EQ(t.errors(), 1u);
  const uint16_t full = t.s.operands.functable.fill_level();
  EXPECT_LE(full, kFuncTableSize);
  const std::string refused = "F" + std::to_string(added);
  // F0 to F9 take 106 bytes each and F10 to F75 take 107, which makes 8122; F76 would need 8229.
  EXPECT_GT(full + 3 + refused.size() + result.size() + 1, kFuncTableSize);
  // Every record written before the table filled up is still intact.
  for (size_t i = 0; i < added; ++i) {
    const std::string name = "F" + std::to_string(i);
    // F1 is stored before F10 but does not catch it, because the 0 behind F1 is no boundary.
    const std::optional<FunctionRecord> record = t.s.operands.functable.FindCall(name);
    ASSERT_TRUE(record) << name;
    EXPECT_EQ(record->name, name);
    EXPECT_EQ(record->result, result);
  }
  // A small record that still fits is taken.
  EXPECT_TRUE(AddFunction(t.s, "Z", ""));

  EXPECT_FALSE(AddFunction(t.s, std::string(256, 'N'), "x"));
  EXPECT_EQ(t.errors(), 2u);
  // An empty name is refused without a message, so the error count stays at 2.
  EXPECT_FALSE(AddFunction(t.s, "", "x"));
  EXPECT_EQ(t.errors(), 2u);
}

TEST(FuncTable, SecondPassAddsNoCopies) {
  TestSession t;
  const std::string result(100, 'r');
  size_t added = 0;
  // Past half of the table, a second copy of all records could not fit: 41 records take 4377 bytes
  // and leave 3815.
  while (t.s.operands.functable.fill_level() < kFuncTableSize / 2 + 200) {
    ASSERT_TRUE(AddFunction(t.s, "F" + std::to_string(added++), result));
  }
  const uint16_t fill = t.s.operands.functable.fill_level();
  ResetPass(t.s);
  for (size_t i = 0; i < added; ++i) {
    EXPECT_TRUE(AddFunction(t.s, "F" + std::to_string(i), result)) << i;
  }
  EXPECT_EQ(t.errors(), 0u);
  EXPECT_EQ(t.s.operands.functable.fill_level(), fill);
  // A new result for a known name is still written (and shadowed).
  EXPECT_TRUE(AddFunction(t.s, "F0", "AX"));
  EXPECT_GT(t.s.operands.functable.fill_level(), fill);
  EXPECT_EQ(t.s.operands.functable.FindCall("F0")->result, result);
}

TEST(FuncTable, SurvivesThePassReset) {
  TestSession t;
  AddFunction(t.s, "F", "AX");
  t.s.operands.pass.text_counter = 4;
  ResetPass(t.s);
  EXPECT_TRUE(t.s.operands.functable.FindCall("F"));
  EXPECT_EQ(t.s.operands.pass.text_counter, 0u);
  // The counter is raised before use, so -1 makes the first label of a pass number 0.
  EXPECT_EQ(t.s.operands.pass.struct_label_counter, -1);
  EXPECT_EQ(t.s.operands.pass.scopes.Prefix(), "_");
}

}  // namespace
}  // namespace qndx::control
