/*
 * Keeps files, handles, keys and error switches in memory so that a run needs no real file system.
 * Names pass through Key before they reach the file map, and each open handle shares the bytes of
 * its file, so a write through one handle is seen by the others. Handles carry their own position
 * and access rights.
 */
#include "common/memory_host.h"

#include <algorithm>
#include <limits>

namespace qndx {

// Folds ASCII letters and separators, so "src\main.asm" and "SRC/Main.ASM" share one key; bytes
// above 7Fh stay as they are. Empty names and names holding a NUL have no key.
std::optional<std::string> MemoryHost::Key(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string key(name);
  for (char& c : key) {
    if (c == '\\') c = '/';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return key;
}

// An entry that exists keeps its spelling and its data object; only the bytes and the stamp
// change.
MemoryHost::File& MemoryHost::PutFile(const std::string& key, std::string_view name) {
  auto [it, added] = files_.try_emplace(key);
  File& file = it->second;
  if (added) {
    file.name = std::string(name);
    file.data = std::make_shared<std::string>();
  }
  // Open handles share the data, so a truncated file is truncated for them too.
  file.data->clear();
  file.stamp = file_stamp_;
  return file;
}

FileHandle MemoryHost::Open(std::string_view name, OpenMode mode) {
  std::optional<std::string> key = Key(name);
  // Tested before PutFile runs, so a Create that is set to fail neither adds nor truncates a file.
  if (!key || failing_opens_.count(*key) != 0) return kNoFile;
  OpenFile file;
  if (mode == OpenMode::kCreate) {
    file.data = PutFile(*key, name).data;
  } else {
    auto it = files_.find(*key);
    if (it == files_.end()) return kNoFile;
    // Opening for append restamps the file at once, even if nothing is written later.
    if (mode == OpenMode::kAppend) it->second.stamp = file_stamp_;
    file.data = it->second.data;
  }
  file.readable = mode != OpenMode::kAppend;
  file.writable = mode != OpenMode::kRead;
  file.position = mode == OpenMode::kAppend ? file.data->size() : 0;
  // The lowest free slot is taken first, so a closed handle number comes back. Handles are the
  // slot index plus 1, which keeps 0 invalid.
  auto slot = std::find_if(open_.begin(), open_.end(), [](const auto& o) { return !o; });
  if (slot == open_.end()) slot = open_.insert(open_.end(), std::nullopt);
  *slot = std::move(file);
  return static_cast<FileHandle>(slot - open_.begin()) + 1;
}

FileHandle MemoryHost::OpenRead(std::string_view name) { return Open(name, OpenMode::kRead); }

FileHandle MemoryHost::Create(std::string_view name) { return Open(name, OpenMode::kCreate); }

FileHandle MemoryHost::OpenAppend(std::string_view name) { return Open(name, OpenMode::kAppend); }

// The pointer holds only until the next open, which may grow the vector and move its elements.
MemoryHost::OpenFile* MemoryHost::Find(FileHandle h) {
  if (h < 1 || static_cast<size_t>(h) > open_.size() || !open_[h - 1]) return nullptr;
  return &*open_[h - 1];
}

long MemoryHost::Read(FileHandle h, char* buffer, size_t size) {
  OpenFile* file = Find(h);
  if (file == nullptr || !file->readable) return -1;
  if (read_budget_) {
    // A spent budget fails only reads that ask for bytes. With 5 left, reads of 3 and 10 return 3
    // and 2, and the next one returns -1.
    if (*read_budget_ == 0 && size > 0) return -1;
    size = std::min(size, *read_budget_);
  }
  const std::string& data = *file->data;
  // A position past the end reads 0 bytes, like one at the end.
  size_t n = file->position < data.size() ? std::min(size, data.size() - file->position) : 0;
  if (n > 0) std::copy_n(data.data() + file->position, n, buffer);
  file->position += n;
  if (read_budget_) *read_budget_ -= n;
  return static_cast<long>(n);
}

long MemoryHost::Write(FileHandle h, const char* data, size_t size) {
  OpenFile* file = Find(h);
  // Files end where DOS files do, at 4 GB.
  if (file == nullptr || !file->writable || size > kMaxFileSize ||
      file->position > kMaxFileSize - size) {
    return -1;
  }
  // A write over the budget still stores the part that fits, then reports -1, like a disk that
  // fills up midway.
  bool fails = write_budget_ && size > *write_budget_;
  size_t n = fails ? *write_budget_ : size;
  std::string& bytes = *file->data;
  if (n > 0) {
    // After a seek past the end, resize fills the gap with zero bytes.
    if (bytes.size() < file->position + n) bytes.resize(file->position + n);
    std::copy_n(data, n, bytes.data() + file->position);
    file->position += n;
  }
  if (write_budget_) *write_budget_ -= n;
  return fails ? -1 : static_cast<long>(n);
}

long MemoryHost::Seek(FileHandle h, long offset, SeekFrom from) {
  OpenFile* file = Find(h);
  if (file == nullptr) return -1;
  long long base = from == SeekFrom::kStart     ? 0
                   : from == SeekFrom::kCurrent ? static_cast<long long>(file->position)
                                                : static_cast<long long>(file->data->size());
  // Rejects a result below 0 or above what long can hold before adding; the position then stays
  // unchanged.
  if ((offset < 0 && base + offset < 0) ||
      (offset > 0 && base > std::numeric_limits<long>::max() - offset)) {
    return -1;
  }
  file->position = static_cast<size_t>(base + offset);
  return static_cast<long>(file->position);
}

void MemoryHost::Close(FileHandle h) {
  if (Find(h) != nullptr) open_[h - 1].reset();
}

bool MemoryHost::Delete(std::string_view name) {
  std::optional<std::string> key = Key(name);
  // Only the map entry goes; handles still open keep the data alive and go on working with it.
  return key && files_.erase(*key) == 1;
}

std::optional<FileInfo> MemoryHost::FindFile(std::string_view name) {
  std::optional<std::string> key = Key(name);
  if (!key) return std::nullopt;
  auto it = files_.find(*key);
  if (it == files_.end()) return std::nullopt;
  FileInfo info = it->second.stamp;
  info.size = static_cast<uint32_t>(
      std::min<size_t>(it->second.data->size(), std::numeric_limits<uint32_t>::max()));
  return info;
}

int MemoryHost::WaitKey() {
  // Counted even when the queue is empty, so a test sees each request for a key.
  ++wait_key_count_;
  if (keys_.empty()) return kKeyEndOfInput;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void MemoryHost::AddFile(std::string_view name, std::string_view bytes) {
  std::optional<std::string> key = Key(name);
  if (!key) return;
  // Does not look at the FailOpen list, so a test can place a file that then refuses to open.
  PutFile(*key, name).data->assign(bytes);
}

std::optional<std::string> MemoryHost::FileContent(std::string_view name) const {
  std::optional<std::string> key = Key(name);
  if (!key) return std::nullopt;
  auto it = files_.find(*key);
  if (it == files_.end()) return std::nullopt;
  return *it->second.data;
}

std::vector<std::string> MemoryHost::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [key, file] : files_) names.push_back(file.name);
  return names;
}

void MemoryHost::SetFileStamp(uint16_t dos_date, uint16_t dos_time) {
  file_stamp_.dos_date = dos_date;
  file_stamp_.dos_time = dos_time;
}

size_t MemoryHost::OpenFileCount() const {
  return static_cast<size_t>(
      std::count_if(open_.begin(), open_.end(), [](const auto& o) { return o.has_value(); }));
}

void MemoryHost::FailOpen(std::string_view name) {
  if (std::optional<std::string> key = Key(name)) failing_opens_.insert(*key);
}

}  // namespace qndx
