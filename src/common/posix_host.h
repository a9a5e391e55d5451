// Host layer on POSIX: real files, stdout and stdin, the local clock.
#pragma once

#include <sys/stat.h>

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

  // A file written and closed stays open under the name it was opened with,
  // so that appending to it again (the compiler switches output files at
  // every redirected statement) needs no path lookup. What was written is in
  // the file already: only the descriptor is kept.
  static constexpr size_t kMaxParkedFiles = 16;

  struct OpenFile {
    int fd = -1;             // -1 when the handle is free
    bool writable = false;   // opened by Create or OpenAppend
    bool keep_open = false;  // parked when closed
    // The position is the file's end: nothing but this descriptor's writes
    // has moved it since it was put there.
    bool at_end = false;
    bool regular = false;  // a regular file, which reads short only at its end
    dev_t device = 0;      // the file, of a writable one
    ino_t inode = 0;
    std::string name;  // of a writable one
  };

  // The descriptor of an existing file, or -1; st describes it when known.
  int OpenExisting(std::string_view name, int flags, std::optional<struct stat>& st);
  FileHandle AddHandle(OpenFile file);
  // A writable descriptor of the file st describes, at its end; notes
  // whether another descriptor writes to the same file.
  OpenFile NewWritable(int fd, const std::optional<struct stat>& st, std::string_view name);
  int FdOf(FileHandle h) const;
  // Creating or deleting a file may change what a name stands for: the
  // parked files are closed, and the open ones are closed for good later.
  void ForgetNames();
  void PutConsoleByte(unsigned char c);

  std::vector<OpenFile> files_;  // files_[h - 1] is handle h
  std::vector<OpenFile> parked_;
  // Two writable descriptors of one file were open at once: a reopened file
  // is always sought to its end.
  bool shared_files_ = false;
  std::string console_buffer_;
  bool pending_cr_ = false;
};

}  // namespace qndx
