/*
 * Checks the in-memory host that other tests and tools run on: name matching, handles that share
 * one file's data, the error switches, and the console, keys and clock. The steps within a test
 * build on each other, since handles, files and budgets carry over from one expectation to the
 * next.
 */
#include "common/memory_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qndx {
namespace {

std::string ReadHandle(Host& host, FileHandle h) {
  std::string out;
  // Three bytes force several reads for longer files, so the position must advance correctly
  // between calls.
  char buffer[3];
  long n;
  while ((n = host.Read(h, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  EXPECT_EQ(n, 0);
  return out;
}

TEST(MemoryHostTest, NamesIgnoreCaseAndSeparatorKind) {
  MemoryHost host;
  host.AddFile("Src\\Main.ASM", "abc");
  for (const char* name : {"Src\\Main.ASM", "src/main.asm", "SRC\\MAIN.asm"}) {
    SCOPED_TRACE(name);
    FileHandle h = host.OpenRead(name);
    ASSERT_GE(h, 1);
    EXPECT_EQ(ReadHandle(host, h), "abc");
    host.Close(h);
    ASSERT_TRUE(host.FindFile(name).has_value());
    EXPECT_EQ(host.FindFile(name)->size, 3u);
  }
  for (const char* name : {"src/main.as", "main.asm", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(host.OpenRead(name), kNoFile);
    EXPECT_FALSE(host.FindFile(name).has_value());
  }

  // Create through another spelling must reach the same file, which keeps its first spelling in
  // the list below.
  FileHandle h = host.Create("SRC/MAIN.asm");
  ASSERT_GE(h, 1);
  EXPECT_EQ(host.Write(h, "new", 3), 3);
  host.Close(h);
  h = host.Create("Out/A.lst");
  host.Close(h);
  // Ordered by key, so "OUT/A.LST" comes before "SRC/MAIN.ASM" although it was added later.
  EXPECT_EQ(host.FileNames(), (std::vector<std::string>{"Out/A.lst", "Src\\Main.ASM"}));
  EXPECT_EQ(host.FileContent("src\\main.ASM"), "new");
  EXPECT_EQ(host.FileContent("out\\a.LST"), "");
  EXPECT_FALSE(host.FileContent("a.lst").has_value());

  EXPECT_TRUE(host.Delete("OUT\\A.LST"));
  EXPECT_FALSE(host.Delete("out/a.lst"));
  EXPECT_EQ(host.FileNames(), std::vector<std::string>{"Src\\Main.ASM"});
  EXPECT_EQ(host.OpenFileCount(), 0u);
}

TEST(MemoryHostTest, AppendSeekAndSharedData) {
  MemoryHost host;
  // Append does not create a missing file.
  EXPECT_EQ(host.OpenAppend("log"), kNoFile);
  host.AddFile("LOG", "abc");
  // Set after AddFile, so the stamp checked below can only come from the append open.
  host.SetFileStamp(0x5678, 0x1234);
  FileHandle a = host.OpenAppend("log");
  FileHandle r = host.OpenRead("Log");
  EXPECT_EQ(host.OpenFileCount(), 2u);
  EXPECT_EQ(host.Seek(a, 0, SeekFrom::kCurrent), 3);
  EXPECT_EQ(host.Write(a, "de", 2), 2);
  char c;
  EXPECT_EQ(host.Read(a, &c, 1), -1);  // append handles do not read
  EXPECT_EQ(host.Write(r, "x", 1), -1);
  EXPECT_EQ(ReadHandle(host, r), "abcde");
  EXPECT_EQ(host.Seek(r, -2, SeekFrom::kEnd), 3);
  EXPECT_EQ(ReadHandle(host, r), "de");
  EXPECT_EQ(host.Seek(r, -1, SeekFrom::kStart), -1);
  // The size is 5 here, so 2 past the end is 7.
  EXPECT_EQ(host.Seek(a, 2, SeekFrom::kEnd), 7);
  EXPECT_EQ(host.Write(a, "f", 1), 1);
  // Bytes 5 and 6 are the zero-filled gap. The explicit length 8 keeps the string from ending at
  // the first NUL.
  EXPECT_EQ(host.FileContent("log"), std::string("abcde\0\0f", 8));
  std::optional<FileInfo> info = host.FindFile("log");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->size, 8u);
  EXPECT_EQ(info->dos_date, 0x5678);
  EXPECT_EQ(info->dos_time, 0x1234);

  FileHandle w = host.Create("LOG");  // truncates the file the others still hold
  EXPECT_EQ(host.Seek(r, 0, SeekFrom::kStart), 0);
  EXPECT_EQ(host.Read(r, &c, 1), 0);
  host.Close(a);
  EXPECT_EQ(host.OpenRead("log"), a);  // freed handle given out again
  host.Close(w);
  // The second close finds an empty slot and does nothing.
  host.Close(w);
  EXPECT_EQ(host.Read(w, &c, 1), -1);
  // The two still open are r and the reopened log, which took over the number of a.
  EXPECT_EQ(host.OpenFileCount(), 2u);
}

TEST(MemoryHostTest, ErrorSwitches) {
  MemoryHost host;
  host.AddFile("in.asm", "0123456789");
  host.FailOpen("OUT\\X.ASM");
  EXPECT_EQ(host.Create("out/x.asm"), kNoFile);
  // AddFile gets past the switch, so the failures below come from FailOpen and not from a missing
  // file.
  host.AddFile("out/x.asm", "");
  EXPECT_EQ(host.OpenRead("out/x.asm"), kNoFile);
  EXPECT_EQ(host.OpenAppend("out/x.asm"), kNoFile);

  FileHandle r = host.OpenRead("in.asm");
  host.FailReadAfter(5);
  char buffer[10];
  EXPECT_EQ(host.Read(r, buffer, 3), 3);
  // The first read used 3 of the 5 bytes allowed, so 2 remain of the 10 asked for.
  EXPECT_EQ(host.Read(r, buffer, 10), 2);
  EXPECT_EQ(std::string(buffer, 2), "34");
  EXPECT_EQ(host.Read(r, buffer, 10), -1);

  FileHandle w = host.Create("out.lst");
  host.FailWriteAfter(4);
  EXPECT_EQ(host.Write(w, "abc", 3), 3);
  // One byte of budget is left: "d" is stored although the call fails, which gives "abcd" below.
  EXPECT_EQ(host.Write(w, "def", 3), -1);
  EXPECT_EQ(host.Write(w, "g", 1), -1);
  EXPECT_EQ(host.FileContent("out.lst"), "abcd");
}

TEST(MemoryHostTest, ConsoleKeysAndClock) {
  MemoryHost host;
  host.ConsoleWrite("a\r\n");
  // A byte above 7Fh and a lone CR must be kept unconverted.
  host.ConsoleWrite("\xC4\r");
  EXPECT_EQ(host.console(), "a\r\n\xC4\r");
  host.ClearConsole();
  EXPECT_EQ(host.console(), "");

  host.QueueKey(kKeyEscape);
  host.QueueKey('y');
  EXPECT_EQ(host.WaitKey(), kKeyEscape);
  EXPECT_EQ(host.WaitKey(), 'y');
  // An empty queue reads as the end of input, and the call still counts.
  EXPECT_EQ(host.WaitKey(), kKeyEndOfInput);
  EXPECT_EQ(host.WaitKeyCount(), 3);

  // Starts 10 hundredths before midnight, so advancing by 25 wraps to 15.
  host.SetTime(24u * 60 * 60 * 100 - 10);
  host.AdvanceTime(25);
  EXPECT_EQ(host.TimeOfDay(), 15u);
}

}  // namespace
}  // namespace qndx
