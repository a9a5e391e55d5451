/*
 * Runs a whole compilation: configuration, options, one or two passes, summary and exit code. With
 * two passes, RunPass1 writes the source and its includes to an intermediate file, and RunPass2
 * reads that file instead of the source; with one pass, RunPass2 does the includes itself. Session
 * carries the state from step to step, so the order of the calls in RunCompiler matters. Code that
 * cannot go on throws RunStop, which RunCompiler turns into the exit code.
 */
#include "driver/driver.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/run_stop.h"
#include "common/text.h"
#include "control/open_structures.h"
#include "diag/messages.h"
#include "driver/config_file.h"
#include "driver/label_reports.h"
#include "driver/options.h"
#include "driver/usage.h"
#include "framing/headers.h"
#include "labels/packages.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "source/directives.h"
#include "source/file_processor.h"
#include "source/indirect_merge.h"

namespace qndx {

namespace {

// The number of hundredths of a second in a day: 8640000.
constexpr uint32_t kDayHundredths = 24u * 60 * 60 * 100;

// Times of day restart at midnight, so an end before the start means the next day: from 8639900 to
// 100 is 100 + 8640000 - 8639900 = 200, two seconds. A run of a day or more cannot be told from a
// shorter one.
std::string Duration(uint32_t from, uint32_t to) {
  const uint32_t elapsed = to >= from ? to - from : to + kDayHundredths - from;
  char buffer[24];
  return std::string(FormatDuration(elapsed, buffer));
}

void PassBanner(Session& s, std::string_view name) {
  SayLine(s.host, std::string(27, '*') + " " + std::string(name) + " " + std::string(35, '*'));
}

// Includes each item of a list separated by blanks and commas. The list is
// read afresh for every item: a file it includes may add names to it (USES),
// and those are included too. Each name is included once.
void IncludeList(Session& s, const std::string& list, bool library) {
  const std::string_view extension =
      s.target.target_mode == output::TargetMode::kPmode ? ".PML" : ".LIB";
  std::vector<std::string> included;
  size_t pos = 0;
  // list is a reference and pos an offset into it, so names appended during an include are reached
  // by a later turn of the loop.
  for (std::string_view next; !(next = NextListName(list, pos)).empty();) {
    const std::string item(next);  // the include may change the list
    char name[source::kFileNameCapacity];
    // A name that cannot be made to fit the buffer is reported, and the rest of the list still
    // gets its turn.
    if (!FileNameWithDefaultExtension(item, extension, name, sizeof(name))) {
      s.reporter.ReportMessage(diag::msg::kCannotOpenSource, item);
      continue;
    }
    // Compared after the default extension is applied, so that a name given with and without it
    // counts as the same file.
    if (std::find(included.begin(), included.end(), name) != included.end()) continue;
    included.emplace_back(name);
    source::IncludeFile(s, name, library);
  }
}

// Cuts the setting at its semicolons and skips empty entries: "C:\LIB\;;D:\inc\" gives two
// directories. The list is rebuilt from nothing on each call.
void SplitLibDirs(Session& s) {
  std::string_view list = s.config.libdir;
  s.source.lib_dir_list.clear();
  while (!list.empty()) {
    const size_t semicolon = list.find(';');
    const std::string_view entry = list.substr(0, semicolon);
    if (!entry.empty()) s.source.lib_dir_list.emplace_back(entry);
    if (semicolon == std::string_view::npos) break;
    list.remove_prefix(semicolon + 1);
  }
}

// Writes the intermediate file that pass 2 reads: the sources with markers for where each file
// opens and closes. Libraries are written into it too, which is why pass 2 of a two-pass run
// includes none.
void RunPass1(Session& s, const CommandLine& command_line) {
  PassBanner(s, "PASS-1");
  // Raw lines still reach the intermediate file while the writer is suppressed, as the ".PACKAGE
  // OFF" below does.
  s.writer.set_suppressed(true);
  s.source.pass_number = 1;
  ResetPass(s);
  if (!s.writer.CreateOutput(s.intermediate_path)) throw RunStop{2};
  // The output stack's bottom, as in pass 2 (no file is opened).
  output::OpenIndirect(s, OutputNameFor(s, command_line.output_argument));
  IncludeList(s, s.config.include, false);
  s.file.name.file_name[0] = '\0';
  source::ProcessSourceFile(s, s.source_name, false);
  s.packages.Clear();
  s.writer.WriteRawLine(".PACKAGE OFF");
  if (!s.options.package_compile) IncludeList(s, s.uses_list, true);
  control::ReportOpenStructures(s);
  framing::CloseHeaders(s);
  s.writer.CloseOutput();
  // Kept for comparison with pass 2: both passes must number generated labels alike.
  s.pass_counters[0] = GeneratedLabelCounters(s);
}

// At the end of the source only the main output may be open, which is depth 1.
void CheckOutputStack(Session& s) {
  // The depth alone is not enough: a "}" too many followed by a "{" brings it back to 1, and then
  // the flag still tells that the main output was closed.
  if (s.outputs.depth() < 1 || s.outputs.main_output_closed) {
    s.reporter.StopRun(diag::msg::kTooManyClosingBraces);
  }
  while (s.outputs.depth() > 1) {
    s.reporter.ReportMessage(diag::msg::kUnclosedIndirect);
    // Each close lowers the depth, so the loop reports every block left open once and stops at the
    // main output.
    output::CloseIndirect(s);
  }
}

// Produces the real output, from the intermediate file or, in a run of one pass, straight from the
// source. The blocks collected in indirect files can be merged only after the source and the
// libraries are done, since either may add to them.
void RunPass2(Session& s, const CommandLine& command_line, PassTimes& times) {
  PassBanner(s, "PASS-2");
  s.writer.set_suppressed(false);
  s.source.pass_number = 2;
  ResetPass(s);
  // This one reading ends the time of pass 1 and starts that of pass 2.
  times.pass2 = s.host.TimeOfDay();
  // Procedures defined in pass 1 count as used, so that a library
  // procedure defined before its first call is emitted now.
  if (s.options.pass_count == 2) labels::ResetDefinedProcedures(s.labels);

  s.output_name = OutputNameFor(s, command_line.output_argument);
  SayLine(s.host, "Creating file \"" + s.output_name + "\"");
  if (SameFileName(s.output_name, s.source_name)) {
    // Creating the output would destroy the source before it is read.
    s.reporter.StopRun(diag::msg::kOutputIsSource, s.output_name);
  }
  if (!output::OpenIndirect(s, s.output_name)) throw RunStop{2};
  // Set here and not in pass 1, so the errors that both passes find stand in the error file once.
  if (!command_line.error_file_argument.empty()) {
    s.reporter.SetErrorFile(s.host.Create(command_line.error_file_argument),
                            command_line.error_file_argument);
  }
  if (s.options.package_compile) s.writer.EndLine(".ASM");
  // With two passes these lines are already in the intermediate file.
  if (s.options.pass_count == 1) IncludeList(s, s.config.include, false);

  s.file.name.file_name[0] = '\0';
  const bool two_pass = s.options.pass_count == 2;
  source::ProcessSourceFile(s, two_pass ? s.intermediate_path : s.source_name, false);
  if (two_pass && s.file.reader.handle != kNoFile) {
    s.host.Close(s.file.reader.handle);
    // Marks the handle as closed, so that nothing uses or closes it again.
    s.file.reader.handle = kNoFile;
  }

  s.packages.Clear();
  CheckOutputStack(s);
  // The tag of the last source line is emptied together with its length and number position, which
  // must agree with each other.
  s.file.name.line_tag[0] = '\0';
  s.file.name.line_tag_length = 0;
  s.file.name.tag_number_pos = 0;
  if (s.source.comment_depth != 0) s.reporter.ReportMessage(diag::msg::kUnclosedComment);

  // Libraries come after the source because the source may add names to uses_list while it is
  // read.
  if (!s.options.package_compile && s.options.pass_count == 1) {
    IncludeList(s, s.uses_list, true);
  }
  control::ReportOpenStructures(s);
  if (!s.options.package_compile) {
    // The order of these calls is the order in the output: the CONST section, the merged blocks,
    // then the END section.
    framing::CopyHeaderSection(s, "CONST");
    source::MergeIndirect(s);
    framing::CopyHeaderSection(s, "END");
    framing::GenerateMakefile(s);
  } else {
    // Starts the second part of a package, after the ".ASM" part begun above: the libraries it
    // uses, its procedures and its packed blocks.
    s.writer.EndLine(".QDX");
    if (!s.uses_list.empty()) s.writer.EndLine("USES " + s.uses_list);
    for (const std::string& line : labels::ProcedureListLines(s.labels)) s.writer.EndLine(line);
    source::PackIndirect(s);
  }

  s.pass_counters[1] = GeneratedLabelCounters(s);
  times.end = s.host.TimeOfDay();
  s.reporter.CloseErrorFile();
  s.writer.CloseOutput();
  framing::CloseHeaders(s);
}

void PrintSummary(Session& s, const PassTimes& times) {
  // Must come before the counts are printed and the exit code is taken, so that what it reports is
  // included in both.
  if (!s.options.package_compile) labels::ReportMissingProcedures(s.labels, s.reporter);
  std::string line = "Total time: " + Duration(times.start, times.end);
  if (s.options.pass_count == 2) {
    line += "  Pass1: " + Duration(times.start, times.pass2);
    line += "  Pass2: " + Duration(times.pass2, times.end);
  }
  SayLine(s.host, line);
  const LabelFigures labels = CurrentLabelFigures(s);
  SayLine(s.host, "Input: " + DecimalText(s.source.input_line_count) +
                      "  Output: " + DecimalText(s.writer.output_line_count()) +
                      " lines.   Labels: " + DecimalText(labels.count) + " (" +
                      DecimalText(labels.used) + " of " + DecimalText(labels.capacity) + " bytes)");
  SayLine(s.host, "Errors: " + DecimalText(s.reporter.error_count()) +
                      "   Warnings: " + DecimalText(s.reporter.warning_count()));
  FinishLabels(s);
}

// Errors outweigh warnings: one error and two warnings give 2.
int ExitCode(const Session& s) {
  if (s.reporter.error_count() != 0) return 2;
  if (s.reporter.warning_count() != 0) return 1;
  return 0;
}

}  // namespace

int RunCompiler(Host& host, const std::vector<std::string>& args) {
  Session s(host);
  return RunCompiler(s, args);
}

int RunCompiler(Session& s, const std::vector<std::string>& args) {
  // Help and version are answered before the configuration is read, so they work without any file.
  switch (FindHostRequest(args)) {
    case HostRequest::kHelp:
      PrintUsage(s.host);
      return 0;
    case HostRequest::kVersion:
      SayLine(s.host, kVersionLine);
      return 0;
    case HostRequest::kNone:
      break;
  }
  try {
    s.host.ConsoleWrite("\r\n\n");
    SayLine(s.host, kVersionLine);
    s.free_memory_at_start_kb = s.host.FreeMemoryKb();
    ReadConfiguration(s);
    SplitLibDirs(s);
    // No separator is added, so the TEMPDIR setting has to end with one: "T\" gives
    // "T\QNDX$OBJ.QX2".
    s.intermediate_path = s.config.tempdir + "QNDX$OBJ.QX2";
    // A copy, because source files add their own names to the list.
    s.uses_list = s.config.uses;

    const CommandLine command_line = ReadOptions(s, args);
    if (command_line.info_requested) return 0;
    SetUpSourceName(s, command_line.source_argument);
    // A run that cannot read its source creates no file and leaves existing
    // ones alone.
    if (!source::SourceCanBeOpened(s, s.source_name)) throw RunStop{2};
    // After the options, since /LMS sets how much room the labels get.
    InitLabels(s);

    PassTimes times;
    times.start = s.host.TimeOfDay();
    if (s.options.pass_count == 2) RunPass1(s, command_line);
    RunPass2(s, command_line, times);
    PrintSummary(s, times);
    return ExitCode(s);
  } catch (const RunStop& stop) {
    return stop.exit_code;
  } catch (const std::bad_alloc&) {
    s.reporter.ReportMessage(diag::msg::kNotEnoughMemory);
    return 8;
  }
}

}  // namespace qndx
