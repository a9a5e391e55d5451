// Everything one run of the compiler owns.
#pragma once

#include <array>
#include <string>

#include "common/host.h"
#include "control/file_statements.h"
#include "control/operand_state.h"
#include "control/structure_state.h"
#include "diag/reporter.h"
#include "framing/header_state.h"
#include "labels/label_store.h"
#include "labels/macro_state.h"
#include "labels/packages.h"
#include "output/emitter.h"
#include "output/output_stack.h"
#include "output/output_writer.h"
#include "session/run_options.h"
#include "session/virtual_stack.h"
#include "source/directive_settings.h"
#include "source/file_state.h"
#include "source/source_state.h"
#include "statement/statement_state.h"
#include "translate/builtin_state.h"
#include "translate/proc_state.h"

namespace qndx {

// The counters that number generated labels; both passes must end with the
// same values.
struct LabelCounters {
  uint32_t usage_marks = 0;
  int32_t struct_labels = -1;
  uint32_t case_labels = 0;
  uint32_t text_labels = 0;
  uint32_t anonymous_locals = 0;
  std::array<uint32_t, 3> return_labels{};
  std::array<uint32_t, 26> lettered_locals{};
  int32_t fpu_constants = -1;
  // Compares member by member, so a new counter joins in by itself; GeneratedLabelCounters still
  // has to copy it, or it stays at its default in both passes.
  bool operator==(const LabelCounters&) const = default;
};

// Owns the state of a run and ties its parts together by reference. Members are built in the order
// they are declared, not in that of the initializer list: the emitter takes writer, target and
// file, so it must stay below them.
struct Session {
  explicit Session(Host& h)
      : host(h),
        reporter(h),
        writer(h, reporter),
        emitter(writer, target, file.name.line_tag, &file.name.line_tag_length),
        vstack(h, reporter),
        labels(h, reporter) {
    // The line number is handed over by address, so messages can follow it as it changes.
    reporter.SetLocation({file.name.file_name, &file.name.line_number, file.line_text});
    statement.source = statement::SourceLine(file.line_text, sizeof(file.line_text),
                                             file.comment_text, file.name.line_tag,
                                             &file.name.line_tag_length, &file.name.library_mode);
  }
  // A copied session would hold parts still pointing into the first one, such as the reporter at
  // its line number.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Not owned: must outlive the session.
  Host& host;
  diag::Reporter reporter;
  RunOptions options;
  ConfigValues config;
  source::SourceSettings settings;
  source::DirectiveSettings directives;
  source::FileState file;
  source::SourceRunState source;
  output::OutputWriter writer;
  // Tracks which output file is current; the writer holds the open handle.
  output::OutputStack outputs;
  output::TargetSettings target;
  output::Emitter emitter;
  VirtualStack vstack;
  statement::StatementState statement;
  translate::BuiltinState builtins;
  translate::ProcState procedures;
  labels::LabelStore labels;
  labels::PackageTable packages;
  labels::MacroState macros;
  control::OperandState operands;
  control::StructureState structure;
  control::FileStatementState files;
  framing::HeaderState headers;

  std::string source_name;
  std::string output_name;
  std::string intermediate_path;
  // Comma-separated; IncludeLibraries takes off the names it has included and leaves those added
  // meanwhile.
  std::string uses_list;
  uint32_t free_memory_at_start_kb = 0;
  // Generated-label counters at the end of pass 1 and of pass 2.
  LabelCounters pass_counters[2];
};

// The counters that number generated labels, as they stand now.
LabelCounters GeneratedLabelCounters(const Session& s);

// Sets every per-pass counter and stack back to its start value.
void ResetPass(Session& s);

}  // namespace qndx
