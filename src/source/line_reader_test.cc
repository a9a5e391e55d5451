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
  std::vector<char> buffer(kReadBufferSize);
  reader.buffer = buffer.data();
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
  const struct {
    std::string_view bytes;
    Lines lines;
  } cases[] = {
      {"", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      // One LF belongs to a CR; every further LF ends a line of its own.
      {"a\r\n\nb\n\r\nc", {"a", "", "b", "", "c"}},
      {"a\n\r\n", {"a", ""}},
      {"x\t y\r\n", {"x\t y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.bytes).lines, c.lines) << c.bytes;
}

TEST(ReadLine, BackslashJoinsAndCountsBothLines) {
  for (const std::string_view end : {"\r\n", "\n", "\r"}) {
    const std::string bytes =
        "Mov AX," + std::string(end) + "\\1" + std::string(end) + "Inc BX" + std::string(end);
    const ReadResult r = ReadAll(bytes);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"Mov AX,1", "Inc BX"})) << bytes;
    EXPECT_EQ(r.numbers, (std::vector<uint32_t>{2, 3})) << bytes;
  }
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

  // The rest of a cut line ends where its twin with CR LF ends; both pieces
  // carry the cut line's number.
  for (const std::string_view end : {"\r\n", "\n"}) {
    const ReadResult r = ReadAll(std::string(512, 'x') + std::string(end) + "y" + std::string(end));
    EXPECT_EQ(r.errors, 1u);
    EXPECT_EQ(r.lines, (std::vector<std::string>{std::string(512, 'x'), "", "y"}));
    EXPECT_EQ(r.numbers, (std::vector<uint32_t>{1, 1, 2}));
  }
}

// What the reader must deliver, one byte at a time: CR, CR LF or LF end a
// line, a "\" after the end joins the next one.
std::vector<std::string> SplitPlainly(std::string_view bytes) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      lines.back() += c;
      continue;
    }
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    if (i + 1 == bytes.size()) break;
    if (bytes[i + 1] == '\\') {
      ++i;
    } else {
      lines.emplace_back();
    }
  }
  return lines;
}

TEST(ReadLine, LinesAcrossReadBlocks) {
  // Lines of every length up to past a block of sixteen, with every kind of
  // end, joined lines among them; each shift puts another byte of them at
  // the end of a read.
  std::string body;
  const std::string_view ends[] = {"\r\n", "\n", "\r", "\r\n\\", "\n\n"};
  for (size_t i = 0; body.size() < 3 * kReadBufferSize; ++i) {
    body += std::string(i % 37, static_cast<char>('a' + i % 26));
    if (i % 11 == 0) body += '\t';
    body += ends[i % 5];
  }
  for (size_t shift = 0; shift < 24; ++shift) {
    const std::string bytes = std::string(shift, '-') + body;
    const ReadResult r = ReadAll(bytes);
    EXPECT_EQ(r.errors, 0u);
    EXPECT_EQ(r.lines, SplitPlainly(bytes)) << "shift " << shift;
  }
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
