// Console lines printed directly, outside the diagnostics.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host.h"

namespace qndx {

// Prints the texts one after the other and ends the line with CR LF.
inline void SayLine(Host& host, std::string_view a, std::string_view b = {},
                    std::string_view c = {}) {
  std::string line;
  line.reserve(a.size() + b.size() + c.size() + 2);
  line += a;
  line += b;
  line += c;
  line += "\r\n";
  host.ConsoleWrite(line);
}

// The value in decimal, as a string.
std::string DecimalText(uint32_t value);

}  // namespace qndx
