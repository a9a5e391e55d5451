// The header library that ships with the compiler.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/memory_host.h"
#include "framing/header_name.h"
#include "framing/headers.h"
#include "output/output_stack.h"
#include "session/session.h"

namespace qndx::framing {
namespace {

std::string ShippedLibrary() {
  std::ifstream file(QNDX_SHARE_DIR "/HEADERS.H", std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(ShippedLibrary, EveryHeaderTypeHasAWholeSection) {
  const std::string library = ShippedLibrary();
  ASSERT_FALSE(library.empty());
  for (const std::string_view name : kHeaderTypeNames) {
    // Each header type gets a fresh host and session, so console text, error counts and open
    // headers of one round cannot reach the checks of the next.
    MemoryHost host;
    Session s{host};
    host.AddFile("HEADERS.H", library);
    s.config.headers = "HEADERS.H";
    s.config.makefile = "PROG.MAK";
    s.source_name = "PROG.QX3";
    s.output_name = "PROG.ASM";
    output::OpenIndirect(s, "PROG.ASM");
    IncludeHeader(s, name, "386");
    CopyHeaderSection(s, "CONST");
    CopyHeaderSection(s, "VAR");
    CopyHeaderSection(s, "END");
    // GenerateMakefile returns at once unless headers.open and headers.at_makefile hold, which is
    // why the sections are copied first. Called too early it would print nothing, and the second
    // line of the expected console text would be absent.
    GenerateMakefile(s);
    s.writer.Flush();
    EXPECT_EQ(host.console(), "Using header type: " + std::string(name) +
                                  "\r\nGenerating MAKEFILE to: PROG.MAK\r\n");
    EXPECT_EQ(s.reporter.error_count(), 0u) << name;
    const std::string prologue = host.FileContent("PROG.ASM").value_or("");
    // The processor directive's text and the stack size reach the text.
    EXPECT_NE(prologue.find("386"), std::string::npos) << name;
    const std::string makefile = host.FileContent("PROG.MAK").value_or("");
    EXPECT_NE(makefile.find("PROG.ASM"), std::string::npos) << name;
    // An EXPECT failure does not leave the loop, so this call is reached for every name and one
    // run reports all the header types that fail.
    CloseHeaders(s);
  }
}

}  // namespace
}  // namespace qndx::framing
