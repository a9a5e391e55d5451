// Host layer in memory, for tests: files in a map, console collected in a
// string, keys from a queue, a clock the test sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"

namespace qndx {

class MemoryHost : public Host {
 public:
  MemoryHost() = default;
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  FileHandle OpenRead(std::string_view name) override;
  FileHandle Create(std::string_view name) override;
  FileHandle OpenAppend(std::string_view name) override;
  long Read(FileHandle h, char* buffer, size_t size) override;
  long Write(FileHandle h, const char* data, size_t size) override;
  long Seek(FileHandle h, long offset, SeekFrom from) override;
  void Close(FileHandle h) override;
  bool Delete(std::string_view name) override;
  std::optional<FileInfo> FindFile(std::string_view name) override;
  std::string ProgramPath() override { return program_path_; }
  std::string CurrentDirectory() override { return current_directory_; }
  uint32_t FreeMemoryKb() override { return free_memory_kb_; }

  void ConsoleWrite(std::string_view text) override { console_ += text; }
  int WaitKey() override;

  uint32_t TimeOfDay() override { return time_; }

  // Files. A name that exists in another case (or with the other separator)
  // is replaced in place and keeps its stored spelling.
  void AddFile(std::string_view name, std::string_view bytes);
  std::optional<std::string> FileContent(std::string_view name) const;
  // Stored spellings, in the order of their case-folded names.
  std::vector<std::string> FileNames() const;
  // Date and time given to files created or appended to from now on.
  void SetFileStamp(uint16_t dos_date, uint16_t dos_time);
  size_t OpenFileCount() const;

  // Error paths: OpenRead, Create and OpenAppend of this name fail; Read or
  // Write fail once that many more bytes have passed (summed over handles).
  void FailOpen(std::string_view name);
  void FailReadAfter(size_t bytes) { read_budget_ = bytes; }
  void FailWriteAfter(size_t bytes) { write_budget_ = bytes; }

  const std::string& console() const { return console_; }
  void ClearConsole() { console_.clear(); }

  void QueueKey(int key) { keys_.push_back(key); }
  int WaitKeyCount() const { return wait_key_count_; }

  // Time of day in hundredths; advancing wraps at midnight.
  void SetTime(uint32_t hundredths) { time_ = hundredths % kDay; }
  void AdvanceTime(uint32_t hundredths) {
    time_ = static_cast<uint32_t>((uint64_t{time_} + hundredths) % kDay);
  }

  void SetProgramPath(std::string path) { program_path_ = std::move(path); }
  void SetCurrentDirectory(std::string path) { current_directory_ = std::move(path); }
  void SetFreeMemoryKb(uint32_t kb) { free_memory_kb_ = kb; }

 private:
  static constexpr uint32_t kDay = 24u * 60 * 60 * 100;
  static constexpr size_t kMaxFileSize = 0xFFFFFFFFu;

  enum class OpenMode { kRead, kCreate, kAppend };

  struct File {
    std::string name;  // as first spelled
    std::shared_ptr<std::string> data;
    FileInfo stamp;
  };
  struct OpenFile {
    std::shared_ptr<std::string> data;
    size_t position = 0;
    bool readable = false;
    bool writable = false;
  };

  // Files are keyed by the name with "/" separators and ASCII letters upper-cased.
  static std::optional<std::string> Key(std::string_view name);
  File& PutFile(const std::string& key, std::string_view name);
  FileHandle Open(std::string_view name, OpenMode mode);
  OpenFile* Find(FileHandle h);

  std::map<std::string, File> files_;
  std::vector<std::optional<OpenFile>> open_;  // open_[h - 1] is handle h
  std::set<std::string> failing_opens_;
  std::optional<size_t> read_budget_;
  std::optional<size_t> write_budget_;
  FileInfo file_stamp_{0, (1 << 5) | 1, 0};  // 1980-01-01 00:00:00
  std::string console_;
  std::deque<int> keys_;
  int wait_key_count_ = 0;
  uint32_t time_ = 0;
  std::string program_path_ = "C:\\QNDX\\QNDX.EXE";
  std::string current_directory_ = "C:\\WORK";
  uint32_t free_memory_kb_ = 512;
};

}  // namespace qndx
