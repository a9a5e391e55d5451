#include "control/registers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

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

// A register name as a number: its upper-case letters and its length.
constexpr uint32_t KeyOf(std::string_view name) {
  uint32_t key = static_cast<uint32_t>(name.size()) << 24;
  for (size_t i = 0; i < name.size(); ++i) {
    key |= static_cast<uint32_t>(static_cast<unsigned char>(ToUpper(name[i]))) << (8 * (2 - i));
  }
  return key;
}

struct KeyedRegister {
  uint32_t key;
  RegisterClass cls;
};

// kRegisters by key, for a binary search.
constexpr std::array<KeyedRegister, std::size(kRegisters)> kByKey = [] {
  std::array<KeyedRegister, std::size(kRegisters)> keyed{};
  for (size_t i = 0; i < keyed.size(); ++i)
    keyed[i] = {KeyOf(kRegisters[i].name), kRegisters[i].cls};
  std::sort(keyed.begin(), keyed.end(),
            [](const KeyedRegister& a, const KeyedRegister& b) { return a.key < b.key; });
  return keyed;
}();

}  // namespace

RegisterClass ClassifyRegister(std::string_view text) {
  if (text.size() < 2 || text.size() > 3) return {};
  const uint32_t key = KeyOf(text);
  const auto it =
      std::lower_bound(kByKey.begin(), kByKey.end(), key,
                       [](const KeyedRegister& r, uint32_t wanted) { return r.key < wanted; });
  if (it == kByKey.end() || it->key != key) return {};
  return it->cls;
}

bool IsSegmentRegisterName(std::string_view text) {
  if (text.size() != 2 || (text[1] != 'S' && text[1] != 's')) return false;
  const char first = ToUpper(text[0]);
  return first == 'C' || first == 'D' || first == 'E' || first == 'F' || first == 'G' ||
         first == 'S';
}

}  // namespace qndx::control
