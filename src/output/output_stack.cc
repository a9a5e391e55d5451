/*
 * Redirects output into named files and back, with a stack of levels over a table of file entries.
 * OpenIndirect closes the file of the level below, creates or continues the named one and pushes
 * its entry; CloseIndirect pops and reopens the file then on top. A failed open pushes a level
 * too, so opens and closes stay paired. While output is suppressed, the same steps run on the
 * table and stack alone.
 */
#include "output/output_stack.h"

#include <string>

#include "common/console.h"
#include "common/generated_name.h"
#include "common/text.h"
#include "diag/messages.h"
#include "session/session.h"

namespace qndx::output {

namespace {

std::string_view FillerFor(std::string_view name) {
  // Expects upper case, which OpenIndirect provides: VAR1.IND gives "DB ?", VAR1.ASM gives "NOP".
  return name.substr(0, 3) == "VAR" && name.ends_with(".IND") ? "DB ?" : "NOP";
}

void PushLevel(Session& s, int entry) {
  OutputStack& o = s.outputs;
  if (o.level_count < kMaxOutputDepth) {
    o.levels[o.level_count++] = entry;
  } else {
    // Levels beyond the array are only counted, enough to match their closes.
    ++o.excess_levels;
  }
}

void WriteForwardLabel(Session& s) {
  if (s.outputs.pending_forward_label < 0) return;
  const GeneratedName label(s.options.base_name, kStructLabelSuffix,
                            s.outputs.pending_forward_label);
  s.emitter.ExpandTemplate(s.options.nasm_directives ? "%1:" : "%1 LABEL", label.text());
  // A negative number means no label is pending, so each is written once.
  s.outputs.pending_forward_label = -1;
}

}  // namespace

std::string IndirectPath(const Session& s, std::string_view name) {
  if (name.ends_with(".IND")) return s.config.tempdir + std::string(name);
  return std::string(name);
}

bool OpenIndirect(Session& s, std::string_view raw_name) {
  // Pass 1 opens no file and reports nothing, but keeps the table and the
  // stack as pass 2 does: the opens that fail and the pending label they
  // leave are the same in both passes.
  const bool files = !s.writer.suppressed();
  OutputStack& o = s.outputs;
  std::string name(raw_name);
  for (char& c : name) c = ToUpper(c);

  // An empty name stands for a block whose name was refused (reported).
  if (o.depth() >= kMaxOutputDepth || name.empty()) {
    if (files && !name.empty()) s.reporter.ReportMessage(diag::msg::kIndirectTooDeep);
    // The level below is closed for a failed open as well; CloseIndirect reopens it.
    if (files && o.depth() > 0) s.writer.CloseOutput();
    PushLevel(s, OutputStack::kFailedLevel);
    return false;
  }
  o.align_filler = FillerFor(name);
  if (files && o.depth() > 0) s.writer.CloseOutput();

  size_t entry = 0;
  while (entry < o.entry_count && o.entries[entry].name != name) ++entry;
  // The first entry is the main output, which the length limit does not cover.
  const bool is_main = o.entry_count == 0;
  // A name already in the table passes even when the table is full.
  if (entry == o.entry_count && !is_main &&
      (name.size() > kMaxIndirectNameLength || o.entry_count == kMaxOutputEntries)) {
    if (!files) {
      // Reported in pass 2.
    } else if (name.size() > kMaxIndirectNameLength) {
      s.reporter.ReportMessage(diag::msg::kTooLongFilename);
    } else {
      s.reporter.ReportMessage(diag::msg::kTooManyIndirect);
    }
    PushLevel(s, OutputStack::kFailedLevel);
    return false;
  }
  if (!files) {
    // The entry has no content: pass 1 has nothing to copy.
    if (entry == o.entry_count) o.entries[o.entry_count++].name = name;
    PushLevel(s, static_cast<int>(entry));
    // Pass 1 drops the label at the point where pass 2 writes it.
    o.pending_forward_label = -1;
    return true;
  }

  const std::string path = IndirectPath(s, name);
  if (entry < o.entry_count) {
    OutputEntry& e = o.entries[entry];
    // An entry made in pass 1 has no content, so its first open in pass 2 creates the file. Later
    // opens append, or they would wipe what the earlier ones wrote.
    const bool ok =
        e.has_content ? s.writer.AppendOutput(path) : s.writer.CreateOutput(path, false);
    if (!ok) {
      s.reporter.ReportMessage(diag::msg::kCannotOpenToAppend, name);
      PushLevel(s, OutputStack::kFailedLevel);
      return false;
    }
    e.has_content = true;
  } else {
    OutputEntry& e = o.entries[o.entry_count++];
    e.name = name;
    e.has_content = true;
    if (!s.writer.CreateOutput(path)) {
      PushLevel(s, OutputStack::kFailedLevel);
      return false;
    }
  }
  PushLevel(s, static_cast<int>(entry));
  // Needs the new file open, since the label belongs at the start of this block.
  WriteForwardLabel(s);
  return true;
}

bool CloseIndirect(Session& s) {
  // Pass 1 pops the stack as pass 2 does, without files or reports.
  const bool files = !s.writer.suppressed();
  OutputStack& o = s.outputs;
  if (o.depth() == 0) {
    if (files) s.reporter.ReportMessage(diag::msg::kCannotCloseIndirect);
    return false;
  }
  if (files) s.writer.CloseOutput();
  // Excess levels lie on top of the stored ones and so go first.
  if (o.excess_levels > 0) {
    --o.excess_levels;
  } else {
    --o.level_count;
    if (o.level_count == 0) o.main_output_closed = true;
  }
  if (o.excess_levels > 0 || o.level_count == 0) return true;
  const int entry = o.levels[o.level_count - 1];
  // The level now on top never got a file, so there is nothing to reopen.
  if (entry == OutputStack::kFailedLevel) return true;
  const std::string& name = o.entries[static_cast<size_t>(entry)].name;
  // Set ahead of the pass test, so the filler follows the current file in both passes.
  o.align_filler = FillerFor(name);
  if (!files) return true;
  if (!s.writer.AppendOutput(IndirectPath(s, name))) {
    // The level stays popped although the result is false.
    s.reporter.ReportMessage(diag::msg::kCannotReopenFile, name);
    return false;
  }
  return true;
}

}  // namespace qndx::output
