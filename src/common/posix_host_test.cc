/*
 * Exercises PosixHost against real files, a redirected stdout and a piped stdin. File tests set up
 * or check the disk directly with ReadAll, WriteAll and Entries and do the rest through the host,
 * so both views must agree. The fixture moves the process into a fresh directory, which is why
 * relative names work throughout. Console tests point fd 1 at a file and read that file back. The
 * working directory and fds 0 and 1 belong to the whole process, so each change is undone before
 * the next test and tests cannot share a process in parallel.
 */
#include "common/posix_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qndx {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Reads from the handle's current position, so callers seek first when they want the whole file.
// The loop ends on 0 at the end of the file or on -1; the check after it turns an error into a
// test failure instead of a short result.
std::string ReadHandle(Host& host, FileHandle h) {
  std::string out;
  char buffer[7];  // small, so that reads take several calls
  long n;
  while ((n = host.Read(h, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  EXPECT_EQ(n, 0);
  return out;
}

// Each test runs in a fresh directory of its own, which is also the cwd.
class PosixHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qndx_host_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leave the directory before removing it, or the process would be left with a working
    // directory that no longer exists.
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  fs::path old_cwd_;
};

// Redirects fd 1 into a file while alive.
class StdoutCapture {
 public:
  explicit StdoutCapture(const fs::path& file) : file_(file) {
    // Text still in the stdio buffer belongs to the old stdout; without the flush it would land in
    // the capture file later.
    fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~StdoutCapture() { Restore(); }
  void Restore() {
    // Tests restore early to read the result, and the destructor calls this again; saved_ being -1
    // makes the second call do nothing.
    if (saved_ < 0) return;
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  // Sees only bytes that have reached fd 1, so text still held in the host's buffer is missing
  // here.
  std::string Text() const { return ReadAll(file_); }

 private:
  fs::path file_;
  int saved_ = -1;
};

TEST_F(PosixHostTest, OpenReadIgnoresCaseInEveryComponentWithEitherSeparator) {
  fs::create_directories("Src/Inc");
  WriteAll("Src/Inc/Defs.INC", "abc");
  PosixHost host;
  for (const std::string& name : std::vector<std::string>{
           "Src/Inc/Defs.INC", "src/inc/defs.inc", "SRC\\INC\\DEFS.INC", "sRc\\inc/dEFS.inc",
           "./SRC//Inc\\defs.INC", (dir_ / "src\\INC\\Defs.inc").string()}) {
    SCOPED_TRACE(name);
    FileHandle h = host.OpenRead(name);
    ASSERT_GE(h, 1);
    EXPECT_EQ(ReadHandle(host, h), "abc");
    host.Close(h);
    ASSERT_TRUE(host.FindFile(name).has_value());
    EXPECT_EQ(host.FindFile(name)->size, 3u);
  }
  // In order: a wrong extension, a missing directory, a file that exists only deeper down, a
  // directory, and a directory with a trailing separator.
  for (std::string name : {"src/inc/defs.inx", "nodir/defs.inc", "defs.inc", "SRC", "src/inc/"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(host.OpenRead(name), kNoFile);
    EXPECT_FALSE(host.FindFile(name).has_value());
  }
  // The real name has 16 characters, so 18 takes in the NUL and the "x". A host that cut the name
  // at the NUL would wrongly open the existing file.
  EXPECT_EQ(host.OpenRead(std::string("Src/Inc/Defs.INC\0x", 18)), kNoFile);
}

// Needs a case-sensitive file system, as the three names must be three files. In byte order "ABC"
// comes before "Abc" and "abc", so "aBC", which matches none exactly, gets "upper".
TEST_F(PosixHostTest, AmbiguousNamesPreferExactSpellingThenSortedOrder) {
  WriteAll("abc", "lower");
  WriteAll("Abc", "mixed");
  WriteAll("ABC", "upper");
  PosixHost host;
  for (auto [name, content] : std::vector<std::pair<std::string, std::string>>{{"abc", "lower"},
                                                                               {"Abc", "mixed"},
                                                                               {"ABC", "upper"},
                                                                               {"aBC", "upper"},
                                                                               {"abC", "upper"}}) {
    SCOPED_TRACE(name);
    FileHandle h = host.OpenRead(name);
    ASSERT_GE(h, 1);
    EXPECT_EQ(ReadHandle(host, h), content);
    host.Close(h);
  }
}

TEST_F(PosixHostTest, CreateTruncatesFileInAnotherCaseAndKeepsOneEntry) {
  fs::create_directory("Out");
  WriteAll("Out/Prog.ASM", "old and longer content");
  PosixHost host;
  FileHandle h = host.Create("OUT\\PROG.asm");
  ASSERT_GE(h, 1);
  EXPECT_EQ(host.Write(h, "new", 3), 3);
  host.Close(h);
  h = host.Create("out/New.Asm");  // new name as spelled, in the directory found
  ASSERT_GE(h, 1);
  EXPECT_EQ(host.Write(h, "xyz", 3), 3);
  // A handle from Create can be read as well as written, once it is moved back from the end.
  EXPECT_EQ(host.Seek(h, 0, SeekFrom::kStart), 0);
  EXPECT_EQ(ReadHandle(host, h), "xyz");
  host.Close(h);
  EXPECT_EQ(Entries("Out"), (std::set<std::string>{"New.Asm", "Prog.ASM"}));
  EXPECT_EQ(ReadAll("Out/Prog.ASM"), "new");
  // The umask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 077 the expected mode below is 0600.
  mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat("Out/New.Asm", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
  EXPECT_EQ(host.Create("missing/a.asm"), kNoFile);
  EXPECT_EQ(host.Create("Out"), kNoFile);
}

TEST_F(PosixHostTest, AppendSeekAndHandles) {
  PosixHost host;
  // Appending does not create a file that is missing.
  EXPECT_EQ(host.OpenAppend("log.txt"), kNoFile);
  WriteAll("Log.txt", "abc");
  FileHandle h = host.OpenAppend("LOG.TXT");
  ASSERT_EQ(h, 1);
  EXPECT_EQ(host.Seek(h, 0, SeekFrom::kCurrent), 3);
  EXPECT_EQ(host.Write(h, "de", 2), 2);
  FileHandle r = host.OpenRead("log.TXT");
  ASSERT_EQ(r, 2);
  host.Close(h);
  EXPECT_EQ(ReadAll("Log.txt"), "abcde");
  EXPECT_EQ(Entries("."), std::set<std::string>{"Log.txt"});

  EXPECT_EQ(host.Seek(r, -2, SeekFrom::kEnd), 3);
  EXPECT_EQ(ReadHandle(host, r), "de");
  EXPECT_EQ(host.Seek(r, 1, SeekFrom::kStart), 1);
  EXPECT_EQ(host.Seek(r, 1, SeekFrom::kCurrent), 2);
  EXPECT_EQ(ReadHandle(host, r), "cde");
  // The read above left the position at 5, so this would end at -5.
  EXPECT_EQ(host.Seek(r, -10, SeekFrom::kCurrent), -1);
  EXPECT_EQ(host.Write(r, "x", 1), -1);  // opened for reading only

  EXPECT_EQ(host.OpenRead("LOG.txt"), 1);  // freed handle given out again
  char c;
  // Handles 1 and 2 are open here: 0 and -1 lie below the range, 3 is just past it and 99 far
  // beyond. Closing them must do no harm.
  for (FileHandle bad : {0, 3, -1, 99}) {
    EXPECT_EQ(host.Read(bad, &c, 1), -1);
    EXPECT_EQ(host.Write(bad, &c, 1), -1);
    EXPECT_EQ(host.Seek(bad, 0, SeekFrom::kStart), -1);
    host.Close(bad);
  }
}

// Closed output files stay open behind the handles; reopening one must still
// append at the file's end and follow deletes and truncations.
bool Append(Host& host, const std::string& name, const std::string& text) {
  const FileHandle h = host.OpenAppend(name);
  if (h == kNoFile) return false;
  EXPECT_EQ(host.Write(h, text.data(), text.size()), static_cast<long>(text.size()));
  host.Close(h);
  return true;
}

TEST_F(PosixHostTest, ReopenedOutputsAppendAtTheEnd) {
  PosixHost host;
  auto append = [&host](const std::string& name, const std::string& text) {
    return Append(host, name, text);
  };
  FileHandle h = host.Create("a.out");
  ASSERT_EQ(h, 1);
  EXPECT_EQ(host.Write(h, "1", 1), 1);
  host.Close(h);
  ASSERT_TRUE(append("a.out", "2"));
  ASSERT_TRUE(append("A.OUT", "3"));  // the same file under another spelling
  ASSERT_TRUE(append("a.out", "4"));
  EXPECT_EQ(ReadAll("a.out"), "1234");
  ASSERT_TRUE(host.FindFile("a.out").has_value());
  EXPECT_EQ(host.FindFile("a.out")->size, 4u);
  h = host.OpenRead("a.out");
  ASSERT_EQ(h, 1);
  EXPECT_EQ(ReadHandle(host, h), "1234");
  host.Close(h);

  // The name matches the existing "a.out" in another case. The file shrinks from 4 bytes to none,
  // so a descriptor kept from before must not go on writing at offset 4.
  h = host.Create("A.out");  // truncates
  EXPECT_EQ(host.Write(h, "n", 1), 1);
  host.Close(h);
  ASSERT_TRUE(append("a.out", "m"));
  EXPECT_EQ(ReadAll("a.out"), "nm");

  // On POSIX a descriptor outlives the deleted name, so an append through one kept open would seem
  // to work while its text was lost.
  ASSERT_TRUE(host.Delete("a.out"));
  EXPECT_FALSE(append("a.out", "lost"));
  h = host.Create("b.out");
  ASSERT_TRUE(host.Delete("b.out"));  // while open
  host.Close(h);
  EXPECT_FALSE(append("b.out", "lost"));
  EXPECT_EQ(Entries("."), std::set<std::string>{});

  // More files than are kept open at once.
  for (int i = 0; i < 40; ++i) {
    h = host.Create("f" + std::to_string(i));
    EXPECT_EQ(host.Write(h, "<", 1), 1);
    host.Close(h);
  }
  // At most 16 of the 40 files can be parked, so each round mixes reused descriptors with fresh
  // opens. File f7 ends up as "<77".
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(append("f" + std::to_string(i), std::to_string(i)));
  }
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(ReadAll("f" + std::to_string(i)), "<" + std::to_string(i) + std::to_string(i));
  }
}

// The position of a file kept open is trusted only while nothing else can
// have moved it or the file's end.
TEST_F(PosixHostTest, ReopenedOutputsFollowSeeksAndOtherWriters) {
  {
    PosixHost host;
    FileHandle h = host.Create("r.out");
    EXPECT_EQ(host.Write(h, "abc", 3), 3);
    // The file is closed with its position at 0. If reopening took that for the end, "d" would
    // overwrite "a" and give "dbc".
    EXPECT_EQ(host.Seek(h, 0, SeekFrom::kStart), 0);
    host.Close(h);
    ASSERT_TRUE(Append(host, "r.out", "d"));
    EXPECT_EQ(ReadAll("r.out"), "abcd");
  }
  PosixHost host;
  const FileHandle old = host.OpenAppend("r.out");
  const FileHandle h = host.Create("R.OUT");  // truncates the file open at 4
  EXPECT_EQ(host.Write(h, "x", 1), 1);
  host.Close(h);
  // The old handle still stands at 4 while the file holds one byte, so "y" goes to offset 4 and
  // bytes 1 to 3 read as zeros. The append must then find the end at 5; the position 1 left by the
  // other handle would put "z" into the gap.
  EXPECT_EQ(host.Write(old, "y", 1), 1);
  host.Close(old);
  ASSERT_TRUE(Append(host, "R.OUT", "z"));
  EXPECT_EQ(ReadAll("r.out"), std::string("x\0\0\0yz", 6));
}

TEST_F(PosixHostTest, DeleteAndFindFile) {
  WriteAll("Data.Bin", "12345");
  auto set_mtime = [](int year, int month, int day, int hour, int minute, int second) {
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out whether daylight saving applies, so that the local hour comes out as
    // given.
    tm.tm_isdst = -1;
    timespec times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "Data.Bin", times, 0), 0);
  };
  PosixHost host;
  set_mtime(2023, 6, 15, 13, 45, 31);
  std::optional<FileInfo> info = host.FindFile("data.BIN");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->size, 5u);
  // DOS dates count years from 1980, so 2023 is stored as 43. DOS times count seconds in twos, so
  // 31 becomes 15.
  EXPECT_EQ(info->dos_date, (43 << 9) | (6 << 5) | 15);
  EXPECT_EQ(info->dos_time, (13 << 11) | (45 << 5) | 15);
  set_mtime(1975, 3, 1, 10, 0, 0);  // before DOS dates begin
  ASSERT_TRUE(host.FindFile("DATA.BIN").has_value());
  // Earlier dates are raised to 1 January 1980: year 0, month 1, day 1.
  EXPECT_EQ(host.FindFile("DATA.BIN")->dos_date, (1 << 5) | 1);

  fs::create_directory("Sub");
  EXPECT_FALSE(host.FindFile("sub").has_value());
  EXPECT_FALSE(host.Delete("sub"));
  EXPECT_TRUE(host.Delete("DATA.bin"));
  EXPECT_FALSE(fs::exists("Data.Bin"));
  EXPECT_FALSE(host.Delete("DATA.bin"));
  EXPECT_FALSE(host.FindFile("data.bin").has_value());
}

TEST_F(PosixHostTest, ConsoleConvertsLineEndsAndCodePage) {
  struct Case {
    std::vector<std::string> writes;
    std::string expected;
  };
  const Case cases[] = {
      {{"a\r\nb\r\n"}, "a\nb\n"},
      {{"a\r", "\nb"}, "a\nb"},
      {{"a\r", "", "\n"}, "a\n"},
      {{"a\rb"}, "a\rb"},
      {{"a\r", "b"}, "a\rb"},
      {{"\r\r\n\n"}, "\r\n\n"},
      {{"end\r"}, "end\r"},
      {{"\x01\t\x7F"}, "\x01\t\x7F"},
      {{"\xC4\x82\x80\x9E\xE1\xF9\xFA\xFF"}, "\u2500\u00E9\u00C7\u20A7\u00DF\u2219\u00B7\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    StdoutCapture capture(dir_ / "out.txt");
    {
      // The host lives only in this inner block, since its destructor has to write out the buffer,
      // and a CR still pending as in "end\r", before stdout is restored.
      PosixHost host;
      for (const std::string& w : c.writes) host.ConsoleWrite(w);
    }
    capture.Restore();
    EXPECT_EQ(capture.Text(), c.expected);
  }
}

TEST_F(PosixHostTest, ConsoleOutputBeyondOneBufferAndExplicitFlush) {
  std::string text, expected;
  for (int i = 0; i < 70000; ++i) {
    text += "\xC4\r\n";
    expected += "\u2500\n";
    // Runs of plain characters, some longer than the buffer.
    const std::string plain(i % 10000 == 0 ? 70000 : i % 7, static_cast<char>('a' + i % 26));
    // A CR here is followed by the next turn's line character, not by LF, so it must come through
    // unchanged.
    text += plain + (i % 3 == 0 ? "\r" : "");
    expected += plain + (i % 3 == 0 ? "\r" : "");
  }
  StdoutCapture capture(dir_ / "out.txt");
  PosixHost host;
  // Pieces of 1000 bytes pay no heed to line ends, so a cut may fall between CR and LF.
  for (size_t pos = 0; pos < text.size(); pos += 1000) host.ConsoleWrite(text.substr(pos, 1000));
  // The last turn, 69999, divides by 3, so the text ends in a CR that Flush would hold back. This
  // byte settles it as a plain CR.
  host.ConsoleWrite("x");
  host.Flush();
  EXPECT_EQ(capture.Text(), expected + "x");
}

TEST_F(PosixHostTest, WaitKeyFromPipeAndClosedInput) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // The literal is split because "\x1ba" would be read as one hex escape.
  ASSERT_EQ(write(p[1],
                  "\x1b"
                  "a\xE9",
                  3),
            3);
  // With no writer left, the pipe reports end of input after its three bytes instead of blocking.
  close(p[1]);
  int saved_stdin = dup(STDIN_FILENO);
  dup2(p[0], STDIN_FILENO);
  close(p[0]);
  StdoutCapture capture(dir_ / "out.txt");
  PosixHost host;
  host.ConsoleWrite("Press a key");
  std::vector<int> keys;
  // Three calls take the bytes and two find the end, which must be reported again each time. 0xE9
  // has to arrive as 233, not as a negative char.
  for (int i = 0; i < 5; ++i) keys.push_back(host.WaitKey());
  EXPECT_EQ(capture.Text(), "Press a key");  // flushed before waiting
  // A closed stdin makes reading fail rather than end, and has to give the same key.
  close(STDIN_FILENO);
  keys.push_back(host.WaitKey());
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  EXPECT_EQ(keys, (std::vector<int>{kKeyEscape, 'a', 0xE9, kKeyEndOfInput, kKeyEndOfInput,
                                    kKeyEndOfInput}));
}

TEST_F(PosixHostTest, EnvironmentQueries) {
  PosixHost host;
  std::string program = host.ProgramPath();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.front(), '/');
  EXPECT_EQ(access(program.c_str(), X_OK), 0);
  // The directory is compared in canonical form because /tmp may itself be a symbolic link.
  EXPECT_EQ(host.CurrentDirectory(), fs::canonical(dir_).string());
  EXPECT_GT(host.FreeMemoryKb(), 0u);

  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  // Hundredths of a second since local midnight: 13:45:31 gives 4953100.
  long expected = ((tm.tm_hour * 60L + tm.tm_min) * 60 + tm.tm_sec) * 100;
  long got = host.TimeOfDay();
  const long day = 24L * 60 * 60 * 100;
  EXPECT_LT(got, day);
  // If expected is 8639900 (23:59:59) and got is 50, the sum is 150 after the modulo, within the
  // three seconds allowed.
  EXPECT_LT((got - expected + day) % day, 300);  // also right when midnight has just passed
}

}  // namespace
}  // namespace qndx
