// Saves the file state around a nested file.
#pragma once

#include <cstring>

#include "session/session.h"
#include "session/virtual_stack.h"
#include "source/file_state.h"

namespace qndx::source {

// Saves and restores the file state as a SavedBlock does, charging the same
// on the virtual stack, but leaves the read buffer's contents where they
// are: the nested file reads into the buffer of the next level. A nested
// file opens a file of its own and reads from its start, but for the
// intermediate file of a second pass, which it reads on: then the unread
// bytes go with it.
class SavedFileState {
 public:
  explicit SavedFileState(Session& s) : s_(s), saved_(s.vstack, s.file, kFileStateBlockSize) {
    ReaderState& reader = s.file.reader;
    char* nested = s.source.read_buffers.At(s.source.saved_file_states + 1);
    if (s.source.reading_intermediate && reader.buffer != nullptr &&
        reader.read_pos < reader.read_end) {
      std::memcpy(nested + reader.read_pos, reader.buffer + reader.read_pos,
                  reader.read_end - reader.read_pos);
    }
    ++s.source.saved_file_states;
    reader.buffer = nested;
  }
  ~SavedFileState() { --s_.source.saved_file_states; }
  SavedFileState(const SavedFileState&) = delete;
  SavedFileState& operator=(const SavedFileState&) = delete;

 private:
  Session& s_;
  SavedBlock<FileState> saved_;
};

}  // namespace qndx::source
