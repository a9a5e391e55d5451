// The command line: options, file names and the compiler information report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qndx {

struct Session;

struct CommandLine {
  std::string source_argument;
  std::string output_argument;
  std::string error_file_argument;
  bool info_requested = false;
};

struct PassTimes {
  uint32_t start = 0;
  uint32_t pass2 = 0;
  uint32_t end = 0;
};

// Reads the options up to the first argument that is not one; the rest are
// file names.
CommandLine ReadOptions(Session& s, const std::vector<std::string>& args);
// Sets the base name (package compile) and the source name.
void SetUpSourceName(Session& s, std::string_view source_argument);
// The output name from the second argument or from the source name.
std::string OutputNameFor(const Session& s, std::string_view output_argument);
void CompilerInfoReport(Session& s);

}  // namespace qndx
