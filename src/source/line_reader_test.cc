#include "source/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/memory_host.h"

namespace qndx::source {
namespace {

struct ReadResult {
  std::vector<std::string> lines;
  std::vector<uint32_t> numbers;
  uint32_t errors = 0;
};

ReadResult ReadAll(std::string_view bytes) {
  MemoryHost host;
  host.AddFile("F.QX3", bytes);
  diag::Reporter reporter(host);
  ReaderState reader;
  reader.handle = host.OpenRead("F.QX3");
  ResetReader(reader);
  char line[kLineCapacity];
  uint32_t number = 0;
  uint32_t count = 0;
  ReadResult result;
  while (ReadLine(host, reporter, reader, line, {&number, &count})) {
    result.lines.emplace_back(line);
    result.numbers.push_back(number);
  }
  result.errors = reporter.error_count();
  return result;
}

TEST(ReadLine, LineEnds) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ReadAll("").lines, Lines{""});
  EXPECT_EQ(ReadAll("a\r\nb\r\n").lines, (Lines{"a", "b"}));
  EXPECT_EQ(ReadAll("a\r\nb").lines, (Lines{"a", "b"}));
  EXPECT_EQ(ReadAll("a\rb\r\n\n\nc").lines, (Lines{"a", "b", "c"}));
  EXPECT_EQ(ReadAll("a\nb\r\n").lines, (Lines{"ab"}));
  EXPECT_EQ(ReadAll("x\t y\r\n").lines, (Lines{"x\t y"}));
}

TEST(ReadLine, BackslashJoinsAndCountsBothLines) {
  const ReadResult r = ReadAll("Mov AX,\r\n\\1\r\nInc BX\r\n");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"Mov AX,1", "Inc BX"}));
  EXPECT_EQ(r.numbers, (std::vector<uint32_t>{2, 3}));
}

TEST(ReadLine, LastLineWithoutCrIsNumbered) {
  const ReadResult r = ReadAll("a\r\nb");
  EXPECT_EQ(r.numbers, (std::vector<uint32_t>{1, 2}));
}

TEST(ReadLine, LongLines) {
  const ReadResult fits = ReadAll(std::string(511, 'x') + "\r\n");
  EXPECT_EQ(fits.errors, 0u);
  ASSERT_EQ(fits.lines.size(), 1u);

  const ReadResult cut = ReadAll(std::string(600, 'x') + "\r\n");
  EXPECT_EQ(cut.errors, 1u);
  ASSERT_EQ(cut.lines.size(), 2u);
  EXPECT_EQ(cut.lines[0].size(), 512u);
  EXPECT_EQ(cut.lines[1].size(), 88u);

  // LF-only files form one long line; dropped LFs count towards the limit.
  std::string lf_only;
  for (int i = 0; i < 200; ++i) lf_only += "abc\n";
  const ReadResult lf = ReadAll(lf_only);
  EXPECT_GE(lf.errors, 1u);
  EXPECT_EQ(lf.lines[0].size(), 384u);
}

TEST(ReadLine, SurvivesBinaryGarbage) {
  std::string garbage;
  for (int i = 0; i < 20000; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
  const ReadResult r = ReadAll(garbage);
  size_t total = 0;
  for (const std::string& l : r.lines) {
    EXPECT_LE(l.size(), 512u);
    total += l.size();
  }
  EXPECT_GT(total, 0u);
}

}  // namespace
}  // namespace qndx::source
