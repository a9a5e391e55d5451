#include "control/registers.h"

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

}  // namespace

RegisterClass ClassifyRegister(std::string_view text) {
  if (text.size() < 2 || text.size() > 3) return {};
  for (const Register& r : kRegisters) {
    if (EqualsIgnoreCase(text, r.name)) return r.cls;
  }
  return {};
}

bool IsSegmentRegisterName(std::string_view text) {
  if (text.size() != 2 || (text[1] != 'S' && text[1] != 's')) return false;
  const char first = ToUpper(text[0]);
  return first == 'C' || first == 'D' || first == 'E' || first == 'F' || first == 'G' ||
         first == 'S';
}

}  // namespace qndx::control
