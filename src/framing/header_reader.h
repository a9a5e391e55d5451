// Lines of the header library: a line ends at CR, LF or CR LF, a line that
// begins with "\" continues the one before it, and a line holds at most
// kHeaderLineMax characters (the rest is read as the next line).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "common/host.h"

namespace qndx::framing {

inline constexpr size_t kHeaderLineMax = 512;

class HeaderReader {
 public:
  void Reset(FileHandle handle) {
    handle_ = handle;
    pos_ = end_ = 0;
    ended_ = false;
  }
  // Reads the next line into line; false at the end of the file. too_long
  // tells that the line was cut at kHeaderLineMax characters.
  bool ReadLine(Host& host, std::string& line, bool& too_long);

 private:
  // The next byte without taking it, or -1 at the end (a read error ends too).
  int Peek(Host& host);

  FileHandle handle_ = kNoFile;
  std::array<char, 1024> buffer_{};
  size_t pos_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace qndx::framing
