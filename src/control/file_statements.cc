#include "control/file_statements.h"

#include <cstring>
#include <iterator>
#include <optional>

#include "common/text.h"
#include "control/file_operations.h"
#include "control/moves.h"
#include "control/registers.h"
#include "diag/messages.h"
#include "output/output_stack.h"
#include "session/session.h"

namespace qndx::control {

static_assert(std::size(kFileOperationTable) == 23);

namespace {

// Operation names are read up to this length.
constexpr size_t kOperationNameLimit = 16;
constexpr size_t kMaxHandleNameLength = 255;

bool IsOperationNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '2'); }

bool PmodeTarget(const Session& s) { return s.target.target_mode != output::TargetMode::kRealMode; }

// A handle in AX, or in a part of it, that the function load would overwrite.
bool HoldsPartOfAx(std::string_view handle) {
  return EqualsIgnoreCase(handle, "AX") || EqualsIgnoreCase(handle, "AL") ||
         EqualsIgnoreCase(handle, "AH") || EqualsIgnoreCase(handle, "EAX");
}

void EmitDosCall(Session& s) { s.emitter.EmitLine(s.target.dos_call_text); }

// BX := the current handle, and its field of the register structure.
void LoadHandle(Session& s) {
  CompileMove(s, "BX", s.files.current_handle);
  if (PmodeTarget(s)) s.emitter.ExpandTemplate("Mov ~BX,BX");
}

// Stores the handle that an open or create returned in AX.
void StoreHandle(Session& s) {
  const std::string& handle = s.files.current_handle;
  if (handle.empty()) return;  // no handle named yet: it stays in AX
  const RegisterClass reg = ClassifyRegister(handle);
  if (reg.kind == RegisterKind::kNone) {
    s.emitter.ExpandTemplate("Mov %1,AX", handle);
  } else if (reg.kind == RegisterKind::kGeneral && reg.bits == 16) {
    s.emitter.ExpandTemplate("XChg AX,%1", handle);
  } else {
    // XChg with AX takes a 16-bit general register only.
    CompileMove(s, handle, "AX");
  }
}

void EmitOperation(Session& s, const FileOperation& op) {
  switch (op.kind) {
    case FileOperationKind::kName:
      s.emitter.ExpandTemplate(op.function_load);
      EmitDosCall(s);
      return;
    case FileOperationKind::kOpen:
      s.emitter.ExpandTemplate(op.function_load);
      EmitDosCall(s);
      if (PmodeTarget(s)) s.emitter.ExpandTemplate("Mov AX,~AX");
      StoreHandle(s);
      return;
    case FileOperationKind::kHandle:
    case FileOperationKind::kSeekZero:
      break;
  }
  // A handle held in AX is moved before the function load overwrites it.
  const bool handle_first = HoldsPartOfAx(s.files.current_handle);
  if (handle_first) LoadHandle(s);
  s.emitter.ExpandTemplate(op.function_load);
  if (!handle_first) LoadHandle(s);
  if (op.kind == FileOperationKind::kHandle) {
    EmitDosCall(s);
  } else if (PmodeTarget(s)) {
    s.emitter.ExpandTemplate("Mov ~CX,0//Mov ~DX,0//%D");
  } else {
    // AX holds 42xxh, so CWD clears DX.
    s.emitter.ExpandTemplate("Xor CX,CX//CWD//%D");
  }
}

// Declares a handle variable in the variable file, once per pass. False
// (reported) when the name cannot be recorded.
bool DeclareHandle(Session& s, std::string_view name) {
  DeclaredHandles& declared = s.files.declared;
  if (declared.Contains(name)) return true;
  if (!declared.Add(name)) {
    s.reporter.ReportMessage(name.size() > kMaxHandleNameLength ? diag::msg::kFileHandleTooLong
                                                                : diag::msg::kTooManyFileHandles);
    return false;
  }
  output::OpenIndirect(s, kHandleVariableFile);
  s.emitter.ExpandTemplate("%1 DW ?", name);
  output::CloseIndirect(s);
  return true;
}

// The handle argument behind the operation name: a register, "VAR " and a
// handle variable's name, or any operand. It becomes the current handle.
bool TakeHandle(Session& s, std::string_view upper, std::string_view source) {
  if (upper.starts_with("VAR ")) {
    const std::string_view name = source.substr(4);
    if (!DeclareHandle(s, name)) return false;
    // NASM reads a bare name as its address.
    if (s.options.nasm_syntax) {
      s.files.current_handle = "[" + std::string(name) + "]";
      return true;
    }
    s.files.current_handle = name;
    return true;
  }
  s.files.current_handle = source;
  return true;
}

// CX:DX := a seek offset.
void LoadSeekOffset(Session& s, std::string_view value) {
  const std::optional<int32_t> number = ReadNumber(value);
  if (number && *number == 0) {
    s.emitter.ExpandTemplate("Xor CX,CX//Xor DX,DX");
  } else if (number && static_cast<uint32_t>(*number) < 0x10000) {
    // A negative number is not below 10000h: its high half is not 0.
    s.emitter.ExpandTemplate("Xor CX,CX%.Mov DX,%1", value);
  } else if (s.options.nasm_syntax) {
    s.emitter.ExpandTemplate("Mov CX,((%1) >> 16) & 0FFFFh//Mov DX,(%1) & 0FFFFh", value);
  } else {
    s.emitter.ExpandTemplate("Mov CX,(%1) SHR 16//Mov DX,(%1) AND 0FFFFh", value);
  }
  // The real-mode call takes the offset from the register structure.
  if (PmodeTarget(s)) s.emitter.ExpandTemplate("Mov ~CX,CX//Mov ~DX,DX");
}

struct SeekAssignment {
  std::string_view operation;  // POS0, POS1 or POS2
  size_t value_at;
};

// FILEPOS followed by ":=", "+=" or "-=" (a blank allowed in front).
std::optional<SeekAssignment> ReadSeekAssignment(std::string_view upper) {
  if (!upper.starts_with("POS")) return std::nullopt;
  size_t at = 3;
  if (at < upper.size() && upper[at] == ' ') ++at;
  if (at + 1 >= upper.size() || upper[at + 1] != '=') return std::nullopt;
  switch (upper[at]) {
    case ':':
      return SeekAssignment{"POS0", at + 2};
    case '+':
      return SeekAssignment{"POS1", at + 2};
    case '-':
      return SeekAssignment{"POS2", at + 2};
    default:
      return std::nullopt;
  }
}

}  // namespace

bool DeclaredHandles::Contains(std::string_view name) const {
  for (size_t at = 0; at < used_;) {
    const size_t length = static_cast<unsigned char>(bytes_[at]);
    if (std::string_view(&bytes_[at + 1], length) == name) return true;
    at += 1 + length;
  }
  return false;
}

bool DeclaredHandles::Add(std::string_view name) {
  if (name.size() > kMaxHandleNameLength || used_ + 1 + name.size() > bytes_.size()) return false;
  bytes_[used_] = static_cast<char>(name.size());
  std::memcpy(&bytes_[used_ + 1], name.data(), name.size());
  used_ += 1 + name.size();
  ++count_;
  return true;
}

void CloseFiles(Session& s, std::string_view list) {
  for (const std::string_view item : SplitOutsideQuotes(list, ',')) {
    if (!item.empty()) s.files.current_handle = item;
    LoadHandle(s);
    s.emitter.ExpandTemplate("Mov ~AH,3Eh//%D");
  }
}

bool FileStatement(Session& s, std::string_view upper, std::string_view text) {
  // NASM tells the cases of names apart: operands keep the user's.
  const std::string_view source = s.options.nasm_syntax ? text : upper;
  if (upper.starts_with("CLOSE=")) {
    CloseFiles(s, source.substr(6));
    return true;
  }
  if (const std::optional<SeekAssignment> seek = ReadSeekAssignment(upper)) {
    LoadSeekOffset(s, SkipBlank(source.substr(seek->value_at)));
    EmitOperation(s, *FindFileOperation(seek->operation));
    return true;
  }
  size_t length = 0;
  while (length < upper.size() && length < kOperationNameLimit &&
         IsOperationNameChar(upper[length])) {
    ++length;
  }
  if (length < upper.size() && upper[length] != ' ') return false;
  const FileOperation* op = FindFileOperation(upper.substr(0, length));
  if (op == nullptr) return false;
  if (length < upper.size() &&
      !TakeHandle(s, upper.substr(length + 1), source.substr(length + 1))) {
    return true;  // reported; the statement writes nothing
  }
  EmitOperation(s, *op);
  return true;
}

}  // namespace qndx::control
