/*
 * Checks package numbering, the limits of the table, the prefixing of names and the procedure
 * records. The first two tests need only a PackageTable. The others use a fixture with its own
 * label store and an in-memory host, whose console text shows the reported messages.
 */
#include "labels/packages.h"

#include <gtest/gtest.h>

#include "common/memory_host.h"

namespace qndx::labels {
namespace {

TEST(PackagesTest, NumbersFollowFirstAppearance) {
  PackageTable t;
  EXPECT_EQ(t.current(), 0);
  EXPECT_EQ(t.prefix(), "");
  t.SelectMain();
  EXPECT_EQ(t.current(), 1);
  EXPECT_EQ(t.prefix(), "Package1__");
  t.Select("Gfx");
  t.SelectMain();  // a package is current: nothing changes
  EXPECT_EQ(t.prefix(), "Package2__");
  t.Select("gfx");  // names are compared exactly
  EXPECT_EQ(t.current(), 3);
  // A known name gets its old number back and adds no entry, so the count below is 3.
  t.Select("MAIN");
  EXPECT_EQ(t.current(), 1);
  t.Clear();
  EXPECT_EQ(t.current(), 0);
  EXPECT_EQ(t.count(), 3);
}

TEST(PackagesTest, TableBounds) {
  PackageTable t;
  // One character over the limit; no entry is made, which leaves room for all 255 names below.
  EXPECT_EQ(t.Select(std::string(256, 'N')), SelectResult::kNameTooLong);
  for (int i = 1; i <= kMaxPackages; ++i) {
    ASSERT_EQ(t.Select("P" + std::to_string(i)), SelectResult::kSelected);
  }
  // The names so far take at most 5 bytes each, 1275 in all, so it is the count that is exhausted,
  // not the bytes.
  EXPECT_EQ(t.Select("ONE_MORE"), SelectResult::kTableFull);
  EXPECT_EQ(t.current(), kMaxPackages);  // unchanged
  PackageTable big;
  for (int i = 0; i < 16; ++i) {  // 16 entries of 256 bytes fill the table
    ASSERT_EQ(big.Select(std::string(255, static_cast<char>('A' + i))), SelectResult::kSelected);
  }
  // Here only 16 packages are in, and the bytes run out instead.
  EXPECT_EQ(big.Select(std::string(255, 'Z')), SelectResult::kTableFull);
}

class QualifyTest : public ::testing::Test {
 protected:
  QualifyTest() : reporter(host), store(host, reporter) { store.InitLabelStore(4096); }
  std::string Qualify(std::string_view text) {
    std::string out;
    // Gives the input back when nothing was prefixed, so one comparison covers both results.
    return QualifyReferences(packages, store, text, out) ? out : std::string(text);
  }
  // The order matters: members are built as declared, the reporter needs the host and the store
  // needs both.
  MemoryHost host;
  diag::Reporter reporter;
  LabelStore store;
  PackageTable packages;
};

TEST_F(QualifyTest, DefinitionsAndReferences) {
  EXPECT_EQ(QualifyDefinedName(packages, "X"), "X");  // no package
  packages.Select("A");
  store.DefineLabel("X", kTypeCodeLabel, kNoOffset, packages.current());
  store.DefineLabel("G", kTypeCodeLabel, kNoOffset, 0);
  EXPECT_EQ(QualifyDefinedName(packages, "X"), "Package1__X");
  EXPECT_EQ(QualifyDefinedName(packages, "Package7__X"), "Package7__X");
  EXPECT_EQ(QualifyDefinedName(packages, "QXC_IF3"), "QXC_IF3");
  // The lower-case x finds the record X and keeps its own spelling behind the prefix; G has
  // package 0 and stays bare.
  EXPECT_EQ(Qualify("Mov AX,x // Jmp G"), "Mov AX,Package1__x // Jmp G");
  EXPECT_EQ(Qualify("Mov AX,'X'+X"), "Mov AX,'X'+Package1__X");
  // Looked up as one word, which has no record, so the prefix is not doubled.
  EXPECT_EQ(Qualify("Jmp Package1__X"), "Jmp Package1__X");
  // Whole words count: X1 and X_ merely begin with X.
  EXPECT_EQ(Qualify("Mov X1,X_"), "Mov X1,X_");
  packages.Select("B");
  EXPECT_EQ(Qualify("Jmp X"), "Jmp X");  // another package's label
}

TEST_F(QualifyTest, ProcedureRecords) {
  store.DefineLabel("USED", kTypeProcUsed, kNoOffset, 0);
  store.DefineLabel("DONE", kTypeProcDefined, kNoOffset, 0);
  store.DefineLabel("OTHER", kTypeProcUsed, kNoOffset, 2);
  store.DefineLabel("LBL", kTypeCodeLabel, kNoOffset, 0);
  ReportMissingProcedures(store, reporter);
  const std::string& missing = host.console();
  // The two messages are counted neither as errors nor as warnings.
  EXPECT_EQ(reporter.error_count() + reporter.warning_count(), 0u);
  EXPECT_NE(missing.find("Proc not found: USED\r\n"), std::string::npos);
  EXPECT_NE(missing.find("Proc not found in package[2]: OTHER\r\n"), std::string::npos);
  EXPECT_EQ(missing.find("DONE"), std::string::npos);
  EXPECT_EQ(missing.find("LBL"), std::string::npos);
  const std::vector<std::string> list = ProcedureListLines(store);
  // USED, OTHER and DONE; the code label gives no line.
  EXPECT_EQ(list.size(), 3u);
  EXPECT_NE(std::find(list.begin(), list.end(), ".DEFPROC DONE"), list.end());
  EXPECT_NE(std::find(list.begin(), list.end(), ".COMPPROC USED"), list.end());
  ResetDefinedProcedures(store);
  EXPECT_EQ(store.FindLabel("DONE", 0)->type, kTypeProcUsed);
  EXPECT_EQ(store.FindLabel("LBL", 0)->type, kTypeCodeLabel);
}

}  // namespace
}  // namespace qndx::labels
