// The stack of output files: the main output at the bottom, indirect files above.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::output {

inline constexpr size_t kMaxOutputEntries = 20;
inline constexpr size_t kMaxOutputDepth = 66;
inline constexpr size_t kMaxIndirectNameLength = 13;

struct OutputEntry {
  std::string name;  // upper case; entry 0 is the main output
  bool has_content = false;
};

struct OutputStack {
  std::array<OutputEntry, kMaxOutputEntries> entries;
  size_t entry_count = 0;
  // Entry numbers; kFailedLevel marks a level whose file could not be opened.
  std::array<int, kMaxOutputDepth> levels{};
  size_t level_count = 0;
  // Levels opened beyond kMaxOutputDepth; their output goes nowhere.
  uint32_t excess_levels = 0;
  // Set when a "}" closed the main output: more "}" than "{" so far.
  bool main_output_closed = false;
  std::string_view align_filler = "NOP";
  int pending_forward_label = -1;

  static constexpr int kFailedLevel = -1;

  uint32_t depth() const { return static_cast<uint32_t>(level_count) + excess_levels; }
  // The entry that receives output now, or kFailedLevel.
  int current_entry() const {
    return level_count == 0 || excess_levels > 0 ? kFailedLevel : levels[level_count - 1];
  }
  void ResetPass() {
    for (size_t i = 0; i < entry_count; ++i) entries[i] = {};
    entry_count = 0;
    level_count = 0;
    excess_levels = 0;
    main_output_closed = false;
    align_filler = "NOP";
    pending_forward_label = -1;
  }
};

// Makes the named file the current output and pushes it. While output is
// suppressed (pass 1) no file is opened and nothing is reported, but the
// table and the stack change as they would with files.
bool OpenIndirect(Session& s, std::string_view name);
// Pops the current output and makes the one below current again; while
// output is suppressed only the stack changes.
bool CloseIndirect(Session& s);
// The path of an output file: indirect files (".IND") live in the
// temporary directory.
std::string IndirectPath(const Session& s, std::string_view name);

}  // namespace qndx::output
