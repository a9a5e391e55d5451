#include "source/line_reader.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "diag/messages.h"

namespace qndx::source {

namespace {

// Makes a byte available; false at the end of the file or on a read error,
// which is reported and ends the file.
bool Fill(Host& host, diag::Reporter& reporter, ReaderState& reader) {
  if (reader.read_pos < reader.read_end) return true;
  reader.read_pos = 0;
  reader.read_end = 0;
  if (reader.handle == kNoFile) return false;
  const long n = host.Read(reader.handle, reader.buffer, kReadBufferSize);
  if (n < 0) reporter.ReportMessage(diag::msg::kReadError);
  if (n <= 0) return false;
  reader.read_end = static_cast<uint16_t>(n);
  return true;
}

// A line cut at its longest length is counted at the cut, so its pieces
// and its report carry its own number; its end then counts no second time.
void ReportCutLine(diag::Reporter& reporter, ReaderState& reader, const LineCounters& counters) {
  if (!reader.counted_at_cut) ++*counters.line_number;
  reader.counted_at_cut = true;
  reporter.ReportMessage(diag::msg::kLineTooLong);
}

// The end of a physical line.
void CountLineEnd(ReaderState& reader, const LineCounters& counters) {
  if (!reader.counted_at_cut) ++*counters.line_number;
  reader.counted_at_cut = false;
  ++*counters.input_line_count;
}

}  // namespace

bool ReadLine(Host& host, diag::Reporter& reporter, ReaderState& reader, char* line,
              const LineCounters& counters) {
  if (reader.end_of_file) return false;
  size_t length = 0;
  for (;;) {
    if (!Fill(host, reporter, reader)) {
      reader.end_of_file = true;
      CountLineEnd(reader, counters);
      break;
    }
    // Copy the run of ordinary characters at once.
    const char* run = reader.buffer + reader.read_pos;
    size_t n = std::min<size_t>(reader.read_end - reader.read_pos, kMaxLineLength - length);
    if (const void* cr = std::memchr(run, '\r', n)) n = static_cast<const char*>(cr) - run;
    if (const void* lf = std::memchr(run, '\n', n)) n = static_cast<const char*>(lf) - run;
    if (n > 0) {
      CopyBytes(line + length, run, n);
      length += n;
      reader.read_pos = static_cast<uint16_t>(reader.read_pos + n);
      if (length >= kMaxLineLength) {
        line[length] = '\0';
        ReportCutLine(reporter, reader, counters);
        break;
      }
      // Unless the buffer ran out, the run stopped at a CR or LF.
      if (reader.read_pos == reader.read_end) continue;
    }
    const char c = reader.buffer[reader.read_pos++];
    if (c == '\r' || c == '\n') {
      // A CR, a CR LF or a bare LF ends the line; a "\" after it joins the
      // next physical line.
      CountLineEnd(reader, counters);
      bool joined = false;
      bool after_cr = c == '\r';
      for (;;) {
        if (!Fill(host, reporter, reader)) {
          reader.end_of_file = true;
          break;
        }
        const char next = reader.buffer[reader.read_pos];
        if (next == '\n' && after_cr) {
          ++reader.read_pos;
          after_cr = false;
          continue;
        }
        if (next == '\\' && reader.join_lines) {
          ++reader.read_pos;
          joined = true;
        }
        break;
      }
      if (!joined) break;
      continue;
    }
    line[length++] = c;
    if (length >= kMaxLineLength) {
      line[length] = '\0';
      ReportCutLine(reporter, reader, counters);
      break;
    }
  }
  line[length] = '\0';
  return true;
}

}  // namespace qndx::source
