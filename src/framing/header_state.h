// The header library while a run reads it.
#pragma once

#include <string>

#include "common/host.h"
#include "framing/header_reader.h"

namespace qndx::framing {

struct HeaderState {
  // Open and positioned inside the chosen section.
  bool open = false;
  // Reading has reached the section's makefile template: the pieces are done.
  bool at_makefile = false;
  FileHandle handle = kNoFile;
  HeaderReader reader;
  // The section's type name and the first processor directive's text, as
  // they were when the section was opened.
  std::string type_name;
  std::string cpu_text;
};

}  // namespace qndx::framing
