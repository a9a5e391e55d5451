// Host layer on POSIX: real files, stdout and stdin, the local clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"

namespace qndx {

class PosixHost : public Host {
 public:
  PosixHost();
  ~PosixHost() override;
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  FileHandle OpenRead(std::string_view name) override;
  FileHandle Create(std::string_view name) override;
  FileHandle OpenAppend(std::string_view name) override;
  long Read(FileHandle h, char* buffer, size_t size) override;
  long Write(FileHandle h, const char* data, size_t size) override;
  long Seek(FileHandle h, long offset, SeekFrom from) override;
  void Close(FileHandle h) override;
  bool Delete(std::string_view name) override;
  std::optional<FileInfo> FindFile(std::string_view name) override;
  std::string ProgramPath() override;
  std::string CurrentDirectory() override;
  uint32_t FreeMemoryKb() override;

  void ConsoleWrite(std::string_view text) override;
  int WaitKey() override;

  uint32_t TimeOfDay() override;

  // Writes the buffered console output to stdout. A CR at the very end stays
  // pending until the next byte shows whether it ends a line.
  void Flush();

 private:
  static constexpr size_t kConsoleBufferSize = 64 * 1024;

  FileHandle OpenExisting(std::string_view name, int flags);
  FileHandle AddHandle(int fd);
  int FdOf(FileHandle h) const;
  void PutConsoleByte(unsigned char c);

  std::vector<int> fds_;  // fds_[h - 1] is the fd of handle h, -1 when free.
  std::string console_buffer_;
  bool pending_cr_ = false;
};

}  // namespace qndx
