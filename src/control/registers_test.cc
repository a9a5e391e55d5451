#include "control/registers.h"

#include <gtest/gtest.h>

namespace qndx::control {
namespace {

TEST(ClassifyRegister, NamesInAnyCaseAndNearMisses) {
  struct Case {
    const char* text;
    RegisterKind kind;
    uint8_t bits;
  };
  constexpr RegisterKind G = RegisterKind::kGeneral;
  constexpr RegisterKind S = RegisterKind::kSegment;
  constexpr RegisterKind N = RegisterKind::kNone;
  const Case cases[] = {
      {"AL", G, 8},   {"dh", G, 8},    {"Bx", G, 16}, {"sp", G, 16}, {"EAX", G, 32}, {"ebp", G, 32},
      {"eSi", G, 32}, {"CS", S, 16},   {"gs", S, 16}, {"ES", S, 16}, {"EES", N, 0},  {"EAL", N, 0},
      {"ECS", N, 0},  {"FAX", N, 0},   {"AX ", N, 0}, {"A", N, 0},   {"", N, 0},     {"EAXX", N, 0},
      {"A[", N, 0},   {"\xC1X", N, 0}, {"ZZ", N, 0},  {"E", N, 0},   {"AZ", N, 0},   {"EZX", N, 0},
  };
  for (const Case& c : cases) {
    const RegisterClass got = ClassifyRegister(c.text);
    EXPECT_EQ(got.kind, c.kind) << c.text;
    EXPECT_EQ(got.bits, c.bits) << c.text;
  }
}

}  // namespace
}  // namespace qndx::control
