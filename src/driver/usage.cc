/*
 * Finds requests for help or the version among the arguments and prints the usage text.
 * FindHostRequest only reports what was asked and prints nothing; PrintUsage writes the whole
 * summary to the host, taking the option lines from two constant tables. The tables are plain text
 * with no link to the option reader, so a changed option must be edited here too.
 */
#include "driver/usage.h"

#include <algorithm>
#include <array>

#include "common/console.h"

namespace qndx {

namespace {

// Both views point at string literals, which live as long as the program.
struct UsageLine {
  std::string_view option;
  std::string_view effect;
};

// Every option the command line accepts, in the order of the option reader.
constexpr std::array<UsageLine, 15> kOptionLines{{
    {"/1", "one pass (the default)"},
    {"/2", "two passes; pass 1 writes the intermediate file QNDX$OBJ.QX2"},
    {"/NASM", "NASM syntax and directives in generated code"},
    {"/T2N", "NASM-style directives only"},
    {"/MASM", "MASM form of segment overrides"},
    {"/PM", "target the PMODE DOS extender"},
    {"/PMW", "target the PMODE/W DOS extender"},
    {"/QXO", "compile a package (.INC in, .QXO out)"},
    {"/LMS=n", "label store of n KB (1..64)"},
    {"/LABE", "list the label database after the summary"},
    {"/LDMP", "write the label database to LABELDMP.DAT"},
    {"/LDMP=file", "check a label dump file"},
    {"/TRAC", "report every line given to the statement translator"},
    {"/Z", "show the source line with every diagnostic (also /z)"},
    {"/INFO", "print the compiler's limits and stop"},
}};

// Kept apart from the slash options because FindHostRequest matches these words, not the option
// reader.
constexpr std::array<UsageLine, 2> kHostLines{{
    {"-h, --help", "print this summary and stop"},
    {"--version", "print the version line and stop"},
}};

// Pads to width but always leaves at least one space after the text. At width 12, "/1" gains ten
// spaces, while a text of 12 characters would grow to 13 rather than touch its description.
std::string Padded(std::string_view text, size_t width) {
  std::string line(text);
  line.resize(std::max(width, text.size() + 1), ' ');
  return line;
}

}  // namespace

HostRequest FindHostRequest(const std::vector<std::string>& args) {
  // Every argument is looked at, even those after a file name, and the first match wins:
  // "--version --help" gives kVersion. Only the exact spelling counts.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return HostRequest::kHelp;
    if (arg == "--version") return HostRequest::kVersion;
  }
  return HostRequest::kNone;
}

void PrintUsage(Host& host) {
  SayLine(host, kVersionLine);
  SayLine(host, "");
  SayLine(host, "Usage: qndx [options] [source [output [errorfile]]]");
  SayLine(host, "");
  SayLine(host,
          "  source     default TESZT.QX3; extension .QX3 added when missing (.INC with /QXO)");
  SayLine(host, "  output     default: the source name with .ASM (.QXO with /QXO)");
  SayLine(host, "  errorfile  receives one line per warning and error");
  SayLine(host, "");
  SayLine(host, "Options come first and are case-exact; everything after the source is a");
  SayLine(host, "file name. /NASM, /MASM, /TRAC, /LABE, /LDMP, /INFO and /PM also accept");
  SayLine(host, "longer forms (/TRACE, /PMODE).");
  SayLine(host, "");
  const auto print = [&](const UsageLine& line) {
    SayLine(host, "  ", Padded(line.option, 12), line.effect);
  };
  // Lines appear in table order. An array size larger than its list would add empty entries,
  // printed here as blank lines; a smaller one does not compile.
  for (const UsageLine& line : kOptionLines) print(line);
  for (const UsageLine& line : kHostLines) print(line);
  SayLine(host, "");
  SayLine(host, "Exit codes: 0 no errors or warnings, 1 warnings only, 2 errors or a run");
  SayLine(host, "stopped by an error, 8 not enough memory.");
  SayLine(host, "");
  SayLine(host, "QUONDRAX.CFG is read from the current directory, else from the program's");
  SayLine(host, "directory, else from share/qndx/ beside the program's bin/ directory.");
}

}  // namespace qndx
