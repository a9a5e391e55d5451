/*
 * Feeds indirect output files back through the session's writer, either one by name, all in turn,
 * or wrapped in package blocks. The entry points walk the output stack from entry 1, clear
 * has_content on an entry they take and leave the reading, writing and deleting to IncludeText.
 * The flag goes first and IncludeText's result is ignored, so a file that cannot be opened is not
 * tried again unless the flag is set anew.
 */
#include "source/indirect_merge.h"

#include <string>

#include "common/console.h"
#include "common/text.h"
#include "diag/messages.h"
#include "framing/headers.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "source/file_processor.h"
#include "source/line_reader.h"

namespace qndx::source {

// Overwrites the session's file state, so a caller in the middle of another file must have saved
// it first.
bool IncludeText(Session& s, std::string_view name, bool delete_after) {
  FileState& f = s.file;
  f.name.line_number = 0;
  CopyText(name, f.name.file_name, kFileNameCapacity);
  f.reader.handle = s.host.OpenRead(name);
  if (f.reader.handle == kNoFile) {
    s.reporter.ReportMessage(diag::msg::kCannotOpenSource, name);
    return false;
  }
  // Each level of saved file states reads into its own buffer, which keeps an outer file's unread
  // bytes intact.
  f.reader.buffer = s.source.read_buffers.At(s.source.saved_file_states);
  ResetReader(f.reader);
  BuildLineTag(s);
  SayLine(s.host, "Including \"", std::string(name) + "\"");
  const LineCounters counters{&f.name.line_number, &s.source.input_line_count};
  // An empty file still gives one empty line, as ReadLine returns false only on the call after it
  // met the end.
  while (ReadLine(s.host, s.reporter, f.reader, f.line_text, counters)) {
    const char* line = f.line_text;
    while (*line == ' ' || *line == '\t') ++line;
    if (s.settings.line_tagging) {
      CompleteLineTag(s);
      s.writer.WriteText(line);
      s.writer.EndLine(f.name.line_tag);
    } else {
      s.writer.EndLine(line);
    }
    // PackIndirect's own block lines get no such correction.
    s.writer.AddOutputLines(-1);
  }
  s.host.Close(f.reader.handle);
  f.reader.handle = kNoFile;
  if (delete_after) s.host.Delete(name);
  return true;
}

void CopyIndirect(Session& s, std::string_view name) {
  output::OutputStack& o = s.outputs;
  for (size_t i = 1; i < o.entry_count; ++i) {
    output::OutputEntry& e = o.entries[i];
    if (!e.has_content) continue;
    const std::string_view entry_name = e.name;
    // "DATA.IND" matches "DATA"; a name without "." is compared whole.
    if (entry_name.substr(0, entry_name.find('.')) != name) continue;
    if (static_cast<int>(i) == o.current_entry()) return;  // never into itself
    e.has_content = false;
    IncludeText(s, output::IndirectPath(s, e.name), true);
    return;
  }
}

void MergeIndirect(Session& s) {
  output::OutputStack& o = s.outputs;
  // Round 0 takes the names that do not start with "VAR", round 1 those that do, whatever their
  // order on the stack.
  for (int var_files = 0; var_files < 2; ++var_files) {
    // The driver's merge at the end of the run puts the header's piece
    // in front of the uninitialised data.
    if (var_files == 1 && s.source.include_depth == 0) framing::CopyHeaderSection(s, "VAR");
    for (size_t i = 1; i < o.entry_count; ++i) {
      output::OutputEntry& e = o.entries[i];
      const bool is_var = e.name.substr(0, 3) == "VAR";
      if (!e.has_content || is_var != (var_files == 1)) continue;
      if (static_cast<int>(i) == o.current_entry()) continue;  // never into itself
      e.has_content = false;
      IncludeText(s, output::IndirectPath(s, e.name), true);
    }
  }
}

void PackIndirect(Session& s) {
  output::OutputStack& o = s.outputs;
  bool var_file = false;
  for (size_t i = 1; i < o.entry_count; ++i) {
    output::OutputEntry& e = o.entries[i];
    if (!e.has_content) continue;
    e.has_content = false;
    // Put off until the loop ends, so that the variables form the last block.
    if (e.name.substr(0, 4) == "VAR.") {
      var_file = true;
      continue;
    }
    std::string block = "{";
    // "DATA.IND" opens its block as "{DATA".
    block.append(e.name, 0, e.name.find('.'));
    s.writer.EndLine(block);
    IncludeText(s, output::IndirectPath(s, e.name), true);
    s.writer.EndLine("}");
  }
  if (var_file) {
    // The section line goes inside the block: read back from the package it
    // then lands among the variables, not in the code where the package is
    // included.
    s.writer.EndLine("{VAR");
    if (s.options.nasm_directives) s.writer.EndLine("SECTION .bss");
    IncludeText(s, s.config.tempdir + "VAR.IND", true);
    s.writer.EndLine("}");
  }
}

}  // namespace qndx::source
