// State of the file being read. Saved around a nested file, but for the
// contents of its read buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/host.h"
#include "common/text.h"

namespace qndx::source {

// Larger than the 2,048 bytes the compiler reports: the size is not
// observable, and fewer reads are faster (positions stay 16-bit).
inline constexpr size_t kReadBufferSize = 32768;
inline constexpr size_t kFileNameCapacity = 128;
inline constexpr size_t kLineTagCapacity = 160;

// Sizes charged on the virtual stack for the saved blocks.
inline constexpr size_t kFileStateBlockSize = 3900;
inline constexpr size_t kFileNamePartBlockSize = 297;

// The part of the file state that an intermediate-file marker saves.
struct FileNamePart {
  char file_name[kFileNameCapacity] = {};
  char line_tag[kLineTagCapacity] = {};
  // The tag's length, kept with it so that no output line measures it.
  uint16_t line_tag_length = 0;
  uint32_t line_number = 0;
  uint16_t tag_number_pos = 0;
  // The digits of the line number in the tag (0: none yet), and that number.
  uint8_t tag_digits = 0;
  uint32_t tag_number = 0;
  bool translate_mode = true;
  bool library_mode = false;
  bool package_file = false;
  bool comment_block = false;
};

struct ReaderState {
  // kReadBufferSize bytes, not part of the state: a state saved around a
  // nested file keeps its buffer, and the nested file reads into another.
  char* buffer = nullptr;
  uint16_t read_end = 0;
  uint16_t read_pos = 0;
  FileHandle handle = kNoFile;
  bool end_of_file = false;
  // A line that begins with "\" continues the line before it. Off for the
  // intermediate file, whose lines were joined when it was written.
  bool join_lines = true;
  // The line was cut and counted at the cut: its end counts no second time.
  bool counted_at_cut = false;
};

// The read buffers of the files open at once, by nesting level.
class ReadBuffers {
 public:
  char* At(size_t level) {
    while (buffers_.size() <= level) buffers_.push_back(std::make_unique<char[]>(kReadBufferSize));
    return buffers_[level].get();
  }

 private:
  std::vector<std::unique_ptr<char[]>> buffers_;
};

struct FileState {
  char line_text[kLineCapacity] = {};
  char upper_text[kLineCapacity] = {};
  char comment_text[kLineCapacity] = {};
  ReaderState reader;
  FileNamePart name;
};

}  // namespace qndx::source
