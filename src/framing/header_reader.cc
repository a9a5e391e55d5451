/*
 * Splits the library into lines over a buffer that Peek refills when it is used up, so a line may
 * span several reads.
 */
#include "framing/header_reader.h"

namespace qndx::framing {

int HeaderReader::Peek(Host& host) {
  if (pos_ == end_) {
    if (ended_) return -1;
    const long got = host.Read(handle_, buffer_.data(), buffer_.size());
    if (got <= 0) {
      ended_ = true;
      return -1;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(got);
  }
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool HeaderReader::ReadLine(Host& host, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  if (Peek(host) < 0) return false;
  for (int c = Peek(host); c >= 0; c = Peek(host)) {
    if (c == '\r' || c == '\n') {
      ++pos_;
      // Peek can refill here, so a CR LF pair split between two reads still ends one line.
      if (c == '\r' && Peek(host) == '\n') ++pos_;
      if (Peek(host) != '\\') break;
      ++pos_;  // the next line continues this one
      continue;
    }
    // The character is not taken yet: of 513 characters, 512 are returned now and the last starts
    // the next line.
    if (line.size() == kHeaderLineMax) {
      too_long = true;
      break;
    }
    line += static_cast<char>(c);
    ++pos_;
  }
  return true;
}

}  // namespace qndx::framing
