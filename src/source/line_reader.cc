#include "source/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Copies the bytes at text up to the first CR or LF, at most n of them, to
// out (which holds n bytes); returns how many. Blocks of bytes are stored
// whole and searched at once, the rest byte by byte: sixteen with SSE2, else
// eight, where a byte equal to CR or LF gives a zero byte after the
// exclusive or and the lowest flagged byte is the first one.
inline size_t CopyToLineEnd(const char* text, size_t n, char* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + sizeof(__m128i) <= n; i += sizeof(__m128i)) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    if (hits != 0) return i + static_cast<size_t>(std::countr_zero(hits));
  }
#else
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, text + i, sizeof(word));
      std::memcpy(out + i, &word, sizeof(word));
      const uint64_t cr = word ^ (kOnes * '\r');
      const uint64_t lf = word ^ (kOnes * '\n');
      const uint64_t hits = (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & (kOnes << 7);
      if (hits != 0) return i + static_cast<size_t>(std::countr_zero(hits)) / 8;
    }
  }
#endif
  for (; i < n && text[i] != '\r' && text[i] != '\n'; ++i) out[i] = text[i];
  return i;
}

// Reads a line in the general case: refills, lines cut at their longest
// length, and lines that a "\" joins. Out of line, so that the usual line
// takes no more than its own few steps.
[[gnu::noinline]] bool ReadLineAnyCase(Host& host, diag::Reporter& reporter, ReaderState& reader,
                                       char* line, const LineCounters& counters) {
  size_t length = 0;
  for (;;) {
    if (!Fill(host, reporter, reader)) {
      reader.end_of_file = true;
      CountLineEnd(reader, counters);
      break;
    }
    // Copy the run of ordinary characters at once.
    const char* run = reader.buffer + reader.read_pos;
    const size_t limit =
        std::min<size_t>(reader.read_end - reader.read_pos, kMaxLineLength - length);
    const size_t n = CopyToLineEnd(run, limit, line + length);
    length += n;
    reader.read_pos = static_cast<uint16_t>(reader.read_pos + n);
    if (n == limit) {
      if (length >= kMaxLineLength) {
        line[length] = '\0';
        ReportCutLine(reporter, reader, counters);
        break;
      }
      continue;  // the buffer ran out
    }
    // A CR, a CR LF or a bare LF ends the line; a "\" after it joins the
    // next physical line.
    bool after_cr = reader.buffer[reader.read_pos++] == '\r';
    CountLineEnd(reader, counters);
    bool joined = false;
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
  }
  line[length] = '\0';
  return true;
}

}  // namespace

bool ReadLine(Host& host, diag::Reporter& reporter, ReaderState& reader, char* line,
              const LineCounters& counters) {
  if (reader.end_of_file) return false;
  // The usual line lies in the buffer whole, with its end and the byte after
  // it, which joins no next line: it is taken at once. Otherwise the general
  // case reads it from the same state.
  const size_t pos = reader.read_pos;
  const size_t end = reader.read_end;
  const size_t limit = std::min(end - pos, kMaxLineLength);
  const char* run = reader.buffer + pos;
  const size_t n = CopyToLineEnd(run, limit, line);
  if (n < limit) {
    size_t next = pos + n + 1;
    if (run[n] == '\r' && next < end && reader.buffer[next] == '\n') ++next;
    if (next < end && (reader.buffer[next] != '\\' || !reader.join_lines)) {
      line[n] = '\0';
      reader.read_pos = static_cast<uint16_t>(next);
      CountLineEnd(reader, counters);
      return true;
    }
  }
  return ReadLineAnyCase(host, reporter, reader, line, counters);
}

}  // namespace qndx::source
