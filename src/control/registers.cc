#include "control/registers.h"

#include <array>
#include <cstdint>

#include "common/text.h"

namespace qndx::control {

namespace {

struct Register {
  std::string_view name;
  RegisterClass cls;
};

constexpr RegisterClass k8{RegisterKind::kGeneral, 8};
constexpr RegisterClass k16{RegisterKind::kGeneral, 16};
constexpr RegisterClass k32{RegisterKind::kGeneral, 32};
constexpr RegisterClass kSeg{RegisterKind::kSegment, 16};

constexpr Register kRegisters[] = {
    {"AL", k8},   {"BL", k8},   {"CL", k8},   {"DL", k8},   {"AH", k8},   {"BH", k8},
    {"CH", k8},   {"DH", k8},   {"AX", k16},  {"BX", k16},  {"CX", k16},  {"DX", k16},
    {"SI", k16},  {"DI", k16},  {"SP", k16},  {"BP", k16},  {"EAX", k32}, {"EBX", k32},
    {"ECX", k32}, {"EDX", k32}, {"ESI", k32}, {"EDI", k32}, {"ESP", k32}, {"EBP", k32},
    {"CS", kSeg}, {"DS", kSeg}, {"ES", kSeg}, {"FS", kSeg}, {"GS", kSeg}, {"SS", kSeg},
};

// The index of two letters (either case) in a table of 26 x 26, or -1.
constexpr int PairIndex(char a, char b) {
  const unsigned x = static_cast<unsigned char>(ToUpper(a)) - 'A';
  const unsigned y = static_cast<unsigned char>(ToUpper(b)) - 'A';
  return x < 26 && y < 26 ? static_cast<int>(x * 26 + y) : -1;
}

using PairTable = std::array<RegisterClass, 26 * 26>;

// The registers of two letters by their letters, and those of three, which
// all begin with E, by their last two.
constexpr std::array<PairTable, 2> kByLetters = [] {
  std::array<PairTable, 2> tables{};
  for (const Register& r : kRegisters) {
    const size_t from = r.name.size() - 2;
    tables[from][static_cast<size_t>(PairIndex(r.name[from], r.name[from + 1]))] = r.cls;
  }
  return tables;
}();

constexpr bool ThreeLetterNamesBeginWithE() {
  for (const Register& r : kRegisters) {
    if (r.name.size() != 2 && (r.name.size() != 3 || r.name[0] != 'E')) return false;
  }
  return true;
}
static_assert(ThreeLetterNamesBeginWithE());

}  // namespace

RegisterClass ClassifyRegister(std::string_view text) {
  if (text.size() < 2 || text.size() > 3) return {};
  const size_t from = text.size() - 2;
  if (from == 1 && ToUpper(text[0]) != 'E') return {};
  const int index = PairIndex(text[from], text[from + 1]);
  if (index < 0) return {};
  return kByLetters[from][static_cast<size_t>(index)];
}

bool IsSegmentRegisterName(std::string_view text) {
  if (text.size() != 2 || (text[1] != 'S' && text[1] != 's')) return false;
  const char first = ToUpper(text[0]);
  return first == 'C' || first == 'D' || first == 'E' || first == 'F' || first == 'G' ||
         first == 'S';
}

}  // namespace qndx::control
