// The operations of the FILE statements: one word each, with the template
// that loads the DOS function and the kind of call that follows.
#pragma once

#include <cstdint>
#include <string_view>

namespace qndx::control {

enum class FileOperationKind : uint8_t {
  kName = 0,      // the caller sets DS:DX to the file name
  kOpen = 1,      // opens or creates: the handle is the result
  kHandle = 2,    // works on the current handle
  kSeekZero = 3,  // seeks with offset 0 on the current handle
};

struct FileOperation {
  std::string_view name;
  FileOperationKind kind;
  std::string_view function_load;  // a template
};

inline constexpr FileOperation kFileOperationTable[] = {
    {"OPEN", FileOperationKind::kOpen, "Mov ~AX,3D00h"},
    {"OPENR", FileOperationKind::kOpen, "Mov ~AX,3D00h"},
    {"OPENW", FileOperationKind::kOpen, "Mov ~AX,3D01h"},
    {"OPENP", FileOperationKind::kOpen, "Mov ~AX,3D10h"},
    {"OPENRW", FileOperationKind::kOpen, "Mov ~AX,3D02h"},
    {"CREATE", FileOperationKind::kOpen, "Mov ~AH,3Ch%.Mov ~CX,20h"},
    {"DELETE", FileOperationKind::kName, "Mov ~AH,41h"},
    {"RENAME", FileOperationKind::kName, "Mov ~AH,56h"},
    {"CALL", FileOperationKind::kHandle, ""},
    {"READ", FileOperationKind::kHandle, "Mov ~AH,3Fh"},
    {"WRITE", FileOperationKind::kHandle, "Mov ~AH,40h"},
    {"CLOSE", FileOperationKind::kHandle, "Mov ~AH,3Eh"},
    {"APPEND", FileOperationKind::kSeekZero, "Mov ~AX,4202h"},
    {"HOME", FileOperationKind::kSeekZero, "Mov ~AX,4200h"},
    {"GETPOS", FileOperationKind::kSeekZero, "Mov ~AX,4201h"},
    {"WHATSIZE", FileOperationKind::kSeekZero, "Mov ~AX,4202h"},
    {"POS", FileOperationKind::kHandle, "Mov ~AX,4200h"},
    {"SEEK", FileOperationKind::kHandle, "Mov ~AX,4200h"},
    {"POSREL", FileOperationKind::kHandle, "Mov ~AX,4201h"},
    {"POSBACK", FileOperationKind::kHandle, "Mov ~AX,4202h"},
    {"POS0", FileOperationKind::kHandle, "Mov ~AX,4200h"},
    {"POS1", FileOperationKind::kHandle, "Mov ~AX,4201h"},
    {"POS2", FileOperationKind::kHandle, "Mov ~AX,4202h"},
};

// The operation of that name (upper case, the whole name), or nullptr.
constexpr const FileOperation* FindFileOperation(std::string_view name) {
  for (const FileOperation& op : kFileOperationTable) {
    if (op.name == name) return &op;
  }
  return nullptr;
}

}  // namespace qndx::control
