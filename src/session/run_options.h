// Settings of the run, made by the command line (and some directives).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qndx {

struct RunOptions {
  uint16_t pass_count = 1;
  bool package_compile = false;
  bool nasm_syntax = false;
  bool nasm_directives = false;
  bool masm_mode = false;
  bool trace_lines = false;
  bool list_labels_at_end = false;
  bool save_label_dump = false;
  uint32_t label_store_size = 32768;
  bool echo_source_line = false;
  std::string base_name = "QXC";
  std::string stack_size_text = "512";
};

// Values of the configuration file, each cut to its limit.
struct ConfigValues {
  std::string libdir;
  std::string tempdir;
  std::string headers;
  std::string uses;
  std::string include;
  std::string makefile;
  std::string asmoptions;
  std::string linkoptions;
  // Where the file was found, ending with a separator; empty for the current
  // directory (or no file). Relative names of the installed file lie there.
  std::string directory;
};

}  // namespace qndx
