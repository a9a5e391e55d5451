// Delivers the lines of the file being read.
#pragma once

#include <cstdint>

#include "common/host.h"
#include "diag/reporter.h"
#include "source/file_state.h"

namespace qndx::source {

struct LineCounters {
  uint32_t* line_number;
  uint32_t* input_line_count;
};

inline void ResetReader(ReaderState& reader) {
  reader.read_end = 0;
  reader.read_pos = 0;
  reader.end_of_file = false;
  reader.counted_at_cut = false;
}

// Reads the next line into line (kLineCapacity bytes). Returns false at the
// end of the file. Over-long lines are cut at 512 characters with an error.
bool ReadLine(Host& host, diag::Reporter& reporter, ReaderState& reader, char* line,
              const LineCounters& counters);

}  // namespace qndx::source
