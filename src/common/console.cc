/*
 * Turns a number into decimal text the caller owns, ready for console lines.
 */
#include "common/console.h"

#include "common/text.h"

namespace qndx {

std::string DecimalText(uint32_t value) {
  char digits[12];
  return std::string(FormatDecimal(value, digits));
}

}  // namespace qndx
