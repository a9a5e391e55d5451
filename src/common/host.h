// Host layer: everything the compiler needs from the operating system.
// One POSIX implementation for real runs, one in-memory implementation for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qndx {

// A file handle as the host gives it out; kNoFile marks a failed open.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

enum class SeekFrom { kStart, kCurrent, kEnd };

struct FileInfo {
  uint32_t size = 0;
  uint16_t dos_date = 0;  // DOS packed date: (year-1980)<<9 | month<<5 | day
  uint16_t dos_time = 0;  // DOS packed time: hour<<11 | minute<<5 | second/2
};

// Key codes returned by WaitKey.
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyEndOfInput = -1;

class Host {
 public:
  virtual ~Host() = default;

  // Files. Names are byte strings in code page 437 as the compiler spells them;
  // "\" and "/" both separate directories, and an existing file is found
  // without regard to case.
  virtual FileHandle OpenRead(std::string_view name) = 0;
  // Creates or truncates; a name that exists in another case truncates that file.
  virtual FileHandle Create(std::string_view name) = 0;
  // Opens an existing file for writing, positioned at its end.
  virtual FileHandle OpenAppend(std::string_view name) = 0;
  // Returns the bytes read (0 at the end), or -1 on error.
  virtual long Read(FileHandle h, char* buffer, size_t size) = 0;
  // Returns the bytes written, or -1 on error.
  virtual long Write(FileHandle h, const char* data, size_t size) = 0;
  // Returns the new position, or -1 on error.
  virtual long Seek(FileHandle h, long offset, SeekFrom from) = 0;
  virtual void Close(FileHandle h) = 0;
  virtual bool Delete(std::string_view name) = 0;
  virtual std::optional<FileInfo> FindFile(std::string_view name) = 0;
  // Full path of the running program, with "\" or "/" separators.
  virtual std::string ProgramPath() = 0;
  virtual std::string CurrentDirectory() = 0;
  // Largest block of memory the compiler could still obtain, in KB.
  virtual uint32_t FreeMemoryKb() = 0;

  // Console. Text is code page 437 with CR LF line ends; the host shows it in
  // its own conventions.
  virtual void ConsoleWrite(std::string_view text) = 0;
  // Waits for one key: kKeyEscape, another key code, or kKeyEndOfInput.
  virtual int WaitKey() = 0;

  // Time of day in hundredths of a second since midnight.
  virtual uint32_t TimeOfDay() = 0;
};

}  // namespace qndx
