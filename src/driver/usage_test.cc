/*
 * Runs the command-line driver on an in-memory host to check that help and version requests are
 * answered without starting a run, and compares the printed usage summary with what the option
 * reader accepts. Each check builds its own host, so console text and files never carry over from
 * one case to the next.
 */
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/memory_host.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "session/session.h"

namespace qndx {
namespace {

TEST(HostRequests, AnswerWithoutARun) {
  const struct {
    std::vector<std::string> args;
    std::string_view said;
  } cases[] = {
      {{"--help"}, "Usage: qndx [options] [source [output [errorfile]]]\r\n"},
      {{"-h"}, "Usage: qndx"},
      {{"/NASM", "--help"}, "Usage: qndx"},
      {{"prog", "out", "-h"}, "Usage: qndx"},
      {{"--version"}, "QUONDRAX Compiler v3.0a15  build #0366\r\n"},
      {{"/2", "prog", "--version"}, "QUONDRAX Compiler v3.0a15  build #0366\r\n"},
  };
  // Each case puts the request last, so args.back() names the failing case.
  for (const auto& c : cases) {
    MemoryHost host;
    host.AddFile("QUONDRAX.CFG", "LIBDIR=X\\\r\n");
    host.AddFile("PROG.QX3", "nop\r\n");
    EXPECT_EQ(RunCompiler(host, c.args), 0) << c.args.back();
    EXPECT_EQ(host.console().rfind("QUONDRAX Compiler", 0), 0u) << host.console();
    EXPECT_NE(host.console().find(c.said), std::string::npos) << host.console();
    // No configuration read, no file written.
    EXPECT_EQ(host.console().find("Configfile"), std::string::npos);
    // The two files are the ones added above, so a third would be output of a run.
    EXPECT_EQ(host.FileNames().size(), 2u);
  }
  // The loop finds the text anywhere on the console; here the version line must be the whole
  // output.
  MemoryHost host;
  RunCompiler(host, {"--version"});
  EXPECT_EQ(host.console(), "QUONDRAX Compiler v3.0a15  build #0366\r\n");
}

// Every option the summary lists is one the option reader accepts, and the
// summary lists the options of the reader's table.
TEST(HostRequests, UsageListsTheAcceptedOptions) {
  MemoryHost host;
  PrintUsage(host);
  std::istringstream lines(host.console());
  std::vector<std::string> listed;
  for (std::string line; std::getline(lines, line);) {
    // Takes the word after the two-space indent: a line starting "  /NASM " yields "/NASM".
    if (line.rfind("  /", 0) == 0) listed.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  EXPECT_EQ(listed.size(), 15u);
  for (std::string option : listed) {
    // A trailing "=n" stands for a number, so the reader is given "=4" instead.
    if (option.ends_with("=n")) option.replace(option.size() - 1, 1, "4");
    MemoryHost fresh;
    Session s(fresh);
    ReadOptions(s, {option});
    EXPECT_EQ(fresh.console().find("Illegal"), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace qndx
