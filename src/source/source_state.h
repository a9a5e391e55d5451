// Run-wide state and settings of the source file processor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diag/reporter.h"
#include "source/file_state.h"

namespace qndx::source {

// Settings made by directives; they survive passes but for the source echo.
struct SourceSettings {
  bool drop_comments = true;
  bool line_tagging = true;
  bool pretty_indent = false;
  bool keep_empty_lines = false;
  bool source_echo = false;

  void ResetPass() { source_echo = false; }
};

enum class MacroRecording : uint8_t { kOff, kStarted, kHasLines };

struct SourceRunState {
  uint32_t include_depth = 0;
  uint32_t include_indent = 0;
  bool reading_intermediate = false;
  uint32_t comment_depth = 0;
  uint32_t usage_mark_counter = 0;
  bool usage_mark = false;
  // The body being recorded is kept with the macros until its ENDM.
  MacroRecording macro_recording = MacroRecording::kOff;
  // Where the macro definition being recorded began.
  diag::Place macro_opened;
  uint32_t input_line_count = 0;
  int pass_number = 2;
  // The file states saved around nested files, and the buffers they read with.
  uint32_t saved_file_states = 0;
  ReadBuffers read_buffers;

  // File names and directories settled by the driver.
  std::vector<std::string> lib_dir_list;

  void ResetPass() {
    include_indent = 0;
    input_line_count = 0;
    // A comment left open by pass 1 must not swallow pass 2.
    comment_depth = 0;
    usage_mark_counter = 0;
    usage_mark = false;
    macro_recording = MacroRecording::kOff;
  }
};

}  // namespace qndx::source
