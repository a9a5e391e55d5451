/*
 * Checks the generated names at the edges of the number range and at the length limits of their
 * parts.
 */
#include "common/generated_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "common/text.h"

namespace qndx {
namespace {

TEST(GeneratedName, NumbersAtEveryDigitCountBoundary) {
  std::vector<int64_t> numbers = {0, std::numeric_limits<int64_t>::max(),
                                  std::numeric_limits<int64_t>::min(), 4294967295, 4294967296};
  for (int64_t power = 1;; power *= 10) {
    for (const int64_t n : {power - 1, power, power + 1}) {
      numbers.push_back(n);
      numbers.push_back(-n);
    }
    // Stops before the multiplication would overflow: 10^18 is the last power tried, since ten
    // times that exceeds the int64_t maximum.
    if (power > std::numeric_limits<int64_t>::max() / 10) break;
  }
  for (const int64_t n : numbers) {
    EXPECT_EQ(GeneratedName("QXC", "_IF", n, ":").text(), "QXC_IF" + std::to_string(n) + ":");
    // The digit count leaves out the sign, hence the 1 taken off for negative numbers.
    EXPECT_EQ(DecimalDigits(n < 0 ? 0u - static_cast<uint64_t>(n) : static_cast<uint64_t>(n)),
              std::to_string(n).size() - (n < 0 ? 1 : 0));
  }
  EXPECT_EQ(DecimalDigits(std::numeric_limits<uint64_t>::max()), 20u);
}

TEST(GeneratedName, LongPartsAreCutToFit) {
  const std::string base(40, 'B');
  const std::string suffix(30, 'S');
  const GeneratedName name(base, suffix, std::numeric_limits<int64_t>::min(), "123456789");
  // Base 40 is cut to 32, suffix 30 to 16 and tail 9 to 8, while the number stays whole.
  EXPECT_EQ(name.text(), std::string(32, 'B') + std::string(16, 'S') +
                             std::to_string(std::numeric_limits<int64_t>::min()) + "12345678");
}

}  // namespace
}  // namespace qndx
